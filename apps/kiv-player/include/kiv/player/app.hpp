#pragma once
// The player's root component and how its window and test hosts show it.
#include "kiv/ui/desktop_host.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/page.hpp"
#include "kiv/ui/test_host.hpp"

namespace kiv::player {

// The whole program: its state as signals made once, the page frame
// (stylesheet, header with the preferences, main area) and the screen.
ui::Node PlayerApp();
// Drawn instead while another running player holds the data folder.
ui::Node PlayerAlreadyOpen();

// Window title "Kivalde", the interface mounted in the element "main".
ui::PageOptions player_page();
ui::DesktopHost::Options player_window();
ui::TestProgram player_test_program();

}  // namespace kiv::player
