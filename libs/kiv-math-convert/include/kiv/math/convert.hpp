#pragma once
// LaTeX to sanitised MathML (studio only). Each conversion starts afresh: no
// macro defined by one formula is seen by the next.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/tokens.hpp"
#include "kiv/math/split.hpp"

namespace kiv::math {

// The error text is the converter's own, unchanged, or "links, labels and
// references cannot go in a paper" when its MathML does not pass
// sanitize_mathml (that is how \ref, \label links and the like come out).
[[nodiscard]] std::expected<std::string, std::string> latex_to_mathml(std::string_view source, bool display);

// latex_to_mathml of each formula, in order, with one call of the converter
// for all those it has to convert. An empty list gives an empty list.
[[nodiscard]] std::vector<std::expected<std::string, std::string>> latex_to_mathml_each(
    const std::vector<FormulaRef>& formulas);

// A conversion depends on nothing but its source and display flag, and the
// studio's validator and preview convert the same formulas of the paper at
// every keystroke: the answers of both functions above are kept per thread
// (bounded) and a formula met again is answered without converting it again.
// This empties the calling thread's kept answers, so that the next call meets
// every formula as a first validation or a first publication of a paper does.
void forget_kept_conversions();

// How many formulas the calling thread has handed to the converter itself
// (answers from the kept ones not counted): what a test or a benchmark reads
// to tell converted work from kept answers.
std::size_t formulas_converted();

// The distinct formulas of the texts in order of first appearance, each
// converted once; those that fail are left out. Never fails.
format::FormulaTable render_formulas(const std::vector<std::string>& texts);

}  // namespace kiv::math
