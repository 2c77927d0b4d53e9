#pragma once
// The question list of the Write view: one group per theme (and first a "?"
// group for questions outside every theme), each question with its number,
// its summary and a status dot; click to select, drag onto a question or a
// group to move.
#include <optional>
#include <span>
#include <string>

#include "kiv/format/paper.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"
#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// The data type of a question drag.
inline constexpr const char* QUESTION_DRAG_TYPE = "application/x-kiv-question";

// Reads the working state itself; a theme group none of whose rows changed is
// kept without being drawn again, and so is a row whose props are unchanged.
ui::Node QuestionList(ui::Signal<WorkState> work, const Texts& texts);

}  // namespace kiv::studio
