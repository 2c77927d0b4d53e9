#pragma once
// Formula checks of one group of texts (a question's, or the description).
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::lint {

// Appends one BAD_FORMULA per distinct formula (source and display flag) that
// the LaTeX converter refuses, in order of first appearance, then at most one
// STRAY_DOLLAR with the stray dollar signs of all texts together. A group with
// neither appends nothing. Never fails.
void check_formulas(const std::vector<std::string_view>& texts, const format::DiagnosticLocation& location,
                    std::vector<format::Diagnostic>& out);

}  // namespace kiv::lint
