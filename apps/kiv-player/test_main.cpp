// The player's test executable:
//   kiv-player-test --test-host <save folder> [<files folder>]   serves it to a browser; prints its address
//   kiv-player-test --desktop [--automation]                      the real window (for WebKitWebDriver)
#include "kiv/player/app.hpp"

int main(int argc, char** argv) {
    return kiv::ui::run_test_program(&kiv::player::PlayerApp, kiv::player::player_test_program(), argc, argv);
}
