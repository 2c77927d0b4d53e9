/*
 * Fills the map only with MathML that passed the sanitiser, so lookups return stored text without
 * checking it again.
 */
#include "kiv/math/formula_map.hpp"

#include "kiv/math/sanitize.hpp"

namespace kiv::math {

void extend_formula_map(FormulaMap& map, std::span<const format::RenderedFormula> formulas) {
    for (const auto& f : formulas) {
        auto safe = sanitize_mathml(f.mathml);
        // A refused duplicate leaves the entry an earlier formula stored under its key.
        if (!safe) continue;
        map.insert_or_assign(FormulaKey{f.display, f.source}, std::move(*safe));
    }
}

FormulaMap formula_map(std::span<const format::RenderedFormula> formulas) {
    FormulaMap map;
    extend_formula_map(map, formulas);
    return map;
}

std::optional<std::string_view> lookup_formula(const FormulaMap& map, std::string_view source, bool display) {
    const auto it = map.find(std::pair<bool, std::string_view>(display, source));
    if (it == map.end()) return std::nullopt;
    // Borrowed from the map: invalid once that entry is replaced or erased.
    return std::string_view(it->second);
}

}  // namespace kiv::math
