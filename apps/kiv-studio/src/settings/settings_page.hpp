#pragma once
// The Settings view: what belongs to the whole paper, its themes and the
// findings about the whole paper.
#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"
#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

ui::Node SettingsPage(ui::Signal<WorkState> work, const Texts& texts);

}  // namespace kiv::studio
