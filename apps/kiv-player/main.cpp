// The player: one window titled "Kivalde"; closing it ends the program.
#include "kiv/player/app.hpp"

int main() {
    return kiv::ui::run_in_window(&kiv::player::PlayerApp, kiv::player::player_window());
}
