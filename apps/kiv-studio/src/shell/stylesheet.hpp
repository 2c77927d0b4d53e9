#pragma once
// The two stylesheets the root draws, in this order: the player's, then the
// studio's additions (studio.css), both built into the program.
#include <string_view>

namespace kiv::studio {

std::string_view player_stylesheet();
std::string_view studio_stylesheet();

}  // namespace kiv::studio
