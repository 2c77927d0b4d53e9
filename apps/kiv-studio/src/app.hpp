#pragma once
// The studio's entry and root component: the window, the program-wide
// signals, the tool bar with its tabs and the current view.
#include <optional>

#include <kiv/ui/node.hpp>
#include <kiv/ui/test_host.hpp>

#include "correct/class_analysis.hpp"

namespace kiv::studio {

// Opens the one window of the studio and runs it until it closes; returns
// the exit status.
int run_studio();

// The root component: owns every program-wide signal of the studio.
ui::Node StudioApp();
// Drawn instead while another running studio holds the data folder.
ui::Node StudioAlreadyOpen();

// The same root for the test executable (test host and real window).
ui::TestProgram studio_test_program();

}  // namespace kiv::studio
