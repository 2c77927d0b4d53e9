#pragma once
// The player's stylesheet: the two themes as custom properties on `.app`
// (data-theme "light" / "dark"), buttons and icon buttons with their tips,
// icon menus, the question, options and code, the exam bar, the review and
// results. The studio draws the same text as its first style element and adds
// its own after it.
#include <string_view>

#include "kiv/ui/node.hpp"

namespace kiv::player {

// One static text, shared by every drawing (compared by pointer).
const ui::SharedText& player_stylesheet();

}  // namespace kiv::player
