/*
 * Draws one page of the marks table: the pager gives the range of rows, marks_rows draws that
 * slice, and the page navigation follows when there is one.
 */
#include "correct/marks_table.hpp"

#include <string>

#include "correct/pager.hpp"

namespace kiv::studio {

ui::Node MarksTable(const MarksTableProps& props) {
    const Texts& texts = *props.texts;
    const CorrectTexts& t = texts.correct();
    const ShownPage shown =
        use_pager(props.rows.size(), "marks-pages",
                  {CORRECT_MARKS_PAGE, CORRECT_MARKS_PREVIOUS, CORRECT_MARKS_NEXT}, texts);

    ui::Children heads;
    // Texts 64 to 70 are the seven column headings; the text number serves as a key that does not
    // change with the language.
    for (std::size_t i = 64; i <= 70; ++i)
        heads.push_back(
            ui::el("th", {ui::key(std::to_string(i)), ui::attr("scope", "col")}, {ui::text(t[i])}));
    heads.push_back(ui::el("td", {ui::key("actions")}, {}));
    // The end is exclusive: from 50 to 100 takes rows 50 to 99.
    const std::vector<MarksRow> slice(props.rows.begin() + static_cast<std::ptrdiff_t>(shown.from),
                                      props.rows.begin() + static_cast<std::ptrdiff_t>(shown.to));
    ui::Children out{ui::div({ui::key("table"), ui::class_("table-scroll")},
                             {ui::el("table", {ui::class_("marks")},
                                     {ui::el("thead", {}, {ui::el("tr", {}, std::move(heads))}),
                                      ui::el("tbody", {}, marks_rows(slice, texts, props.on_action))})})};
    if (shown.nav) out.push_back(*shown.nav);
    return ui::fragment(std::move(out));
}

}  // namespace kiv::studio
