#pragma once
// The seven screens, each drawn from the root's state and handlers.
#include <string>

#include "kiv/ui/node.hpp"
#include "state.hpp"

namespace kiv::player {

ui::Node welcome_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node open_form_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node intro_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node exam_screen(const PlayerState& s, const PlayerTexts& t, bool confirm);
ui::Node copy_finished_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node review_screen(const PlayerState& s, const PlayerTexts& t);

// Three decimals, trailing zeros and point dropped, the table's separator: 0,25; 1; 0.667.
std::string format_cost(float value, std::string_view separator);

}  // namespace kiv::player
