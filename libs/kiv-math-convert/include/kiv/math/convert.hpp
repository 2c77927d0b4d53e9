#pragma once
// LaTeX to sanitised MathML (studio only). Each conversion starts afresh: no
// macro defined by one formula is seen by the next.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/tokens.hpp"

namespace kiv::math {

// The error text is the converter's own, unchanged, or "links, labels and
// references cannot go in a paper" when its MathML does not pass
// sanitize_mathml (that is how \ref, \label links and the like come out).
[[nodiscard]] std::expected<std::string, std::string> latex_to_mathml(std::string_view source, bool display);

// The distinct formulas of the texts in order of first appearance, each
// converted once; those that fail are left out. Never fails.
format::FormulaTable render_formulas(const std::vector<std::string>& texts);

}  // namespace kiv::math
