#pragma once
// Formula maps: sanitised MathML by (display flag, LaTeX source), built from
// rendered formulas or from a package's formula table, read while rendering.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kiv/format/tokens.hpp"

namespace kiv::math {

struct FormulaKey {
    bool display = false;
    std::string source;
    bool operator==(const FormulaKey&) const = default;
};

// Inline before display, then by source bytes.
struct FormulaKeyLess {
    using is_transparent = void;
    static std::pair<bool, std::string_view> view(const FormulaKey& k) { return {k.display, k.source}; }
    static std::pair<bool, std::string_view> view(const std::pair<bool, std::string_view>& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return view(a) < view(b);
    }
};

using FormulaMap = std::map<FormulaKey, std::string, FormulaKeyLess>;

// Each formula's MathML passes sanitize_mathml again (what a package carries is
// not trusted); a refused one is left out, an accepted one replaces what its
// key held. Order of the list decides between duplicates: the last one wins.
void extend_formula_map(FormulaMap& map, std::span<const format::RenderedFormula> formulas);
FormulaMap formula_map(std::span<const format::RenderedFormula> formulas);

// The MathML stored under exactly that flag and those source bytes.
std::optional<std::string_view> lookup_formula(const FormulaMap& map, std::string_view source, bool display);

}  // namespace kiv::math
