#include "kiv/lint/formulas.hpp"

#include <algorithm>
#include <string>

#include "kiv/math/convert.hpp"
#include "kiv/math/split.hpp"
#include "messages.hpp"

namespace kiv::lint {

namespace {

// The formula as the teacher wrote it, between its delimiters.
std::string as_written(const math::FormulaRef& formula) {
    const std::string_view fence = formula.display ? "$$" : "$";
    std::string out(fence);
    out += formula.source;
    out += fence;
    return out;
}

std::string_view without_final_stops(std::string_view text) {
    while (text.ends_with('.')) text.remove_suffix(1);
    return text;
}

}  // namespace

void check_formulas(const std::vector<std::string_view>& texts, const format::DiagnosticLocation& location,
                    std::vector<format::Diagnostic>& out) {
    // Without a dollar sign there is neither a formula nor a stray dollar.
    if (std::none_of(texts.begin(), texts.end(), [](std::string_view t) { return t.find('$') != t.npos; }))
        return;

    std::size_t stray = 0;
    for (std::string_view text : texts) stray += math::split_math(text).stray_dollars;

    const std::vector<std::string> owned(texts.begin(), texts.end());
    for (const math::FormulaRef& formula : math::collect_formulas(owned)) {
        const auto converted = math::latex_to_mathml(formula.source, formula.display);
        if (converted) continue;
        const std::string written = as_written(formula);
        push_same(out, rules::BAD_FORMULA, location, {written, without_final_stops(converted.error())});
    }
    if (stray != 0) push_counted(out, rules::STRAY_DOLLAR, location, stray, {std::to_string(stray)});
}

}  // namespace kiv::lint
