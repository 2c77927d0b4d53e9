#pragma once
// What the student preview hands to the player's question view, worked out
// afresh at each drawing: the question's code highlighted and its formulas
// converted, as the package will carry them.
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/tokens.hpp"
#include "kiv/math/formula_map.hpp"

namespace kiv::studio {

struct PreviewInputs {
    std::vector<format::CodeTokensBlock> code;  // one per code block, ordinals from 0
    math::FormulaMap formulas;                  // of the text blocks, then the options
};

PreviewInputs preview_inputs(const format::Question& question);

}  // namespace kiv::studio
