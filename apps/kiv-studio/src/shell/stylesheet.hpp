#pragma once
// The studio's additions to the player's stylesheet (studio.css, built into
// the program), drawn after it.
#include <string_view>

namespace kiv::studio {

std::string_view studio_stylesheet();

}  // namespace kiv::studio
