#include "write/preview_inputs.hpp"

#include "kiv/highlight/highlighter.hpp"
#include "kiv/math/convert.hpp"

namespace kiv::studio {

PreviewInputs preview_inputs(const format::Question& question) {
    PreviewInputs in;
    std::vector<std::string> texts;
    std::uint32_t ordinal = 0;
    for (const auto& b : question.blocks) {
        if (const auto* t = std::get_if<format::TextBlock>(&b)) texts.push_back(t->text);
        const auto* c = std::get_if<format::CodeBlock>(&b);
        if (!c) continue;
        // The highlighter is built once per thread and shared.
        in.code.push_back({question.id, ordinal++,
                           highlight::highlight_code(highlight::load_highlighter(), c->language, c->code)});
    }
    // Explanations, rule and review are not shown to candidates.
    for (const auto& o : question.options) texts.push_back(o.text);
    in.formulas = math::formula_map(math::render_formulas(texts));
    return in;
}

}  // namespace kiv::studio
