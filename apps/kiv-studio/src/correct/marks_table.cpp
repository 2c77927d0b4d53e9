#include "correct/marks_table.hpp"

#include <algorithm>
#include <string>

#include <kiv/ui/runtime.hpp>

namespace kiv::studio {

namespace {

// At either end the button stays in place and keeps the focus, only saying
// that it does nothing more (a disabled button would drop the focus of the
// keyboard user who just pressed it).
ui::Node page_button(const char* key, std::string_view label, bool enabled, std::function<void()> click) {
    std::vector<ui::Attr> attrs{ui::key(key), ui::type("button"),
                                ui::class_(std::string("small page-") + key)};
    if (enabled) {
        attrs.push_back(ui::on_click(std::move(click)));
    } else {
        attrs.push_back(ui::aria("disabled", "true"));
    }
    return ui::el("button", std::move(attrs), {ui::text(label)});
}

}  // namespace

ui::Node MarksTable(const MarksTableProps& props) {
    const Texts& texts = *props.texts;
    const CorrectTexts& t = texts.correct();
    const auto page = ui::use_signal(std::size_t{0});
    const std::size_t n = props.rows.size();
    const std::size_t pages = std::max<std::size_t>(1, (n + MARKS_PAGE_ROWS - 1) / MARKS_PAGE_ROWS);
    const std::size_t shown = std::min(page.get(), pages - 1);
    const std::size_t from = shown * MARKS_PAGE_ROWS;
    const std::size_t to = std::min(n, from + MARKS_PAGE_ROWS);

    ui::Children heads;
    for (std::size_t i = 64; i <= 70; ++i)
        heads.push_back(
            ui::el("th", {ui::key(std::to_string(i)), ui::attr("scope", "col")}, {ui::text(t[i])}));
    heads.push_back(ui::el("td", {ui::key("actions")}, {}));
    const std::vector<MarksRow> slice(props.rows.begin() + static_cast<std::ptrdiff_t>(from),
                                      props.rows.begin() + static_cast<std::ptrdiff_t>(to));
    ui::Children out{ui::div({ui::key("table"), ui::class_("table-scroll")},
                             {ui::el("table", {ui::class_("marks")},
                                     {ui::el("thead", {}, {ui::el("tr", {}, std::move(heads))}),
                                      ui::el("tbody", {}, marks_rows(slice, texts, props.on_action))})})};
    if (pages > 1) {
        const std::string range = fill_text(
            t[CORRECT_MARKS_PAGE],
            {{"from", std::to_string(from + 1)}, {"to", std::to_string(to)}, {"n", std::to_string(n)}});
        out.push_back(ui::nav({ui::key("pages"), ui::class_("actions marks-pages"), ui::aria("label", range)},
                              {page_button("previous", t[CORRECT_MARKS_PREVIOUS], shown > 0,
                                           [page, shown] { page.set(shown - 1); }),
                               ui::span({ui::key("range"), ui::role("status")}, {ui::text(range)}),
                               page_button("next", t[CORRECT_MARKS_NEXT], shown + 1 < pages,
                                           [page, shown] { page.set(shown + 1); })}));
    }
    return ui::fragment(std::move(out));
}

}  // namespace kiv::studio
