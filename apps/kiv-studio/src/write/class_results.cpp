// The class's results of the edited question, at the foot of the editor card.
#include "kiv/math/convert.hpp"
#include "kiv/math/formula_map.hpp"
#include "kiv/player/render.hpp"
#include "write/editor.hpp"

namespace kiv::studio {

using namespace kiv::ui;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

}  // namespace

// The share reaches the style sheet as a custom property: 40 percent becomes "--share: 40%". An
// option without a figure gets a note and no bar, so it cannot be taken for one that nobody
// picked, which shows a bar of 0%.
Node class_answer_row(std::string_view letter, const SafeMarkup& text, const OptionFigure& figure,
                      std::size_t position, const Texts& t) {
    Children row{span({class_("class-letter")}, {str(letter)}),
                 span({class_("class-text quoted"), inner_html(text)}, {})};
    if (figure.state == FigureState::NoFigure) {
        row.push_back(span({class_("class-figure muted")}, {str(t[155])}));
    } else {
        const bool right = figure.state == FigureState::Right;
        row.push_back(span({class_(right ? "class-bar correct" : "class-bar"),
                            style("--share: " + std::to_string(figure.percent) + "%")},
                           {}));
        row.push_back(
            span({class_("class-figure")}, {fill_text(t[153], {{"percent", std::to_string(figure.percent)},
                                                               {"picked", std::to_string(figure.picks)}})}));
        // The bar marks a right option by its class alone, so the same fact is added as text for
        // screen readers.
        if (right) row.push_back(span({class_("sr-only")}, {str(t[154])}));
    }
    return li({key(std::to_string(position))}, std::move(row));
}

// Nothing is drawn without an open class, nor when question_stats finds no counted row or no
// analysed question. Both are ordinary cases, for instance a question added after the class was
// analysed.
Node class_results_section(const EditorContext& c, const format::Question& q) {
    if (!c.analysis) return empty();
    const auto figures = question_stats(*c.analysis, q);
    if (!figures) return empty();
    const Texts& t = c.texts;
    // The formulas of all the options are rendered in one batch, and each row then takes its own
    // from the shared map. The texts are those of the edited question, while the figures come from
    // the analysis.
    std::vector<std::string> texts;
    for (const auto& o : q.options) texts.push_back(o.text);
    const auto formulas = math::formula_map(math::render_formulas(texts));
    Children rows;
    // question_stats gives one figure for each option, so the two sizes agree; the smaller one
    // keeps both indexes below in range even so.
    const std::size_t n = std::min(q.options.size(), figures->options.size());
    for (std::size_t k = 0; k < n; ++k) {
        // The letters start again after Z: position 25 gives "Z" and 26 gives "A". Rows are keyed
        // by position, so a repeated letter does not make two keys equal.
        const std::string letter(1, static_cast<char>('A' + k % 26));
        rows.push_back(class_answer_row(letter, player::rich_inline(q.options[k].text, formulas),
                                        figures->options[k], k, t));
    }
    Children body{
        h2({id("class-results-title")}, {str(t[150])}),
        p({class_("muted")}, {fill_text(t[151], {{"percent", std::to_string(figures->percent_right)},
                                                 {"asked", std::to_string(figures->asked)},
                                                 {"blank", std::to_string(figures->blank)},
                                                 {"seconds", std::to_string(figures->mean_seconds)}})}),
    };
    if (figures->small_class) body.push_back(p({class_("muted")}, {str(t[152])}));
    body.push_back(ul({class_("class-answers")}, std::move(rows)));
    return section({class_("class-results"), aria("labelledby", "class-results-title")}, std::move(body));
}

}  // namespace kiv::studio
