#pragma once
// A small application that exercises every facility of kiv-ui, for the
// unit, browser and real-window tests. Not a program users get.
#include <kiv/ui/runtime.hpp>

namespace kiv::ui_app {

// The root component.
kiv::ui::Node test_app();

// Drawings of the child whose props did not change (shown in the page).
int child_draws();

}  // namespace kiv::ui_app
