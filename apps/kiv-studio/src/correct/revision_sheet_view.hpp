#pragma once
// One candidate's revision sheet as the teacher prints it for the student:
// the mark, the level per theme, each mistake with the right answer and its
// explanation (unless its key is being checked), and where to start.
#include <kiv/analysis/sheet.hpp>
#include <kiv/ui/node.hpp>

#include "texts/texts.hpp"

namespace kiv::studio {

ui::Node revision_sheet_view(const analysis::RevisionSheet& sheet, const Texts& texts);

}  // namespace kiv::studio
