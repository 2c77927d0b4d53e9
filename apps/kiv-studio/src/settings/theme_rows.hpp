#pragma once
// The themes of the settings page: one row per theme, and the new-theme button.
#include "kiv/format/paper.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"
#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

ui::Node themes_card(ui::Signal<WorkState> work, const format::Paper& paper, const Texts& texts);

}  // namespace kiv::studio
