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
    const std::vector<math::FormulaRef> formulas = math::collect_formulas(owned);
    // One call of the converter for all the formulas it has not answered yet.
    const auto converted = math::latex_to_mathml_each(formulas);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (converted[i]) continue;
        const std::string written = as_written(formulas[i]);
        push_same(out, rules::BAD_FORMULA, location, {written, without_final_stops(converted[i].error())});
    }
    if (stray != 0) push_counted(out, rules::STRAY_DOLLAR, location, stray, {std::to_string(stray)});
}

}  // namespace kiv::lint
