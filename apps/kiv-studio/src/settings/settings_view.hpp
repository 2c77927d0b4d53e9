#pragma once
// Where the root draws the Settings view. The writing workspace defines
// SettingsPage and removes settings_view_placeholder.cpp.
//
// It is handed the working state signal and the interface texts; every field
// change goes through the working state (`edit_paper`).
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

ui::Node SettingsPage(ui::Signal<WorkState> work, const Texts& texts);

}  // namespace kiv::studio
