/*
 * Turns an item count into a half-open index range and, when one page is not enough, a nav holding
 * two buttons and a status text. The page asked for is kept in a signal and clamped on each render
 * to the pages that exist. A button writes the neighbour of the clamped page back to the signal,
 * from which the next render computes its range.
 */
#include "correct/pager.hpp"

#include <algorithm>
#include <functional>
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

ShownPage use_pager(std::size_t items, const char* nav_class, PagerTexts which, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    const auto page = ui::use_signal(std::size_t{0});
    // Rounds up with a floor of one page: 0 and 100 items give 1, 101 give 2. Without the floor,
    // `pages - 1` would wrap around on an empty list.
    const std::size_t pages = std::max<std::size_t>(1, (items + REPORT_PAGE_ITEMS - 1) / REPORT_PAGE_ITEMS);
    // The signal itself is not corrected: with 4 stored and 250 items, page 2 is shown and items
    // 200 to 249 are drawn.
    const std::size_t shown = std::min(page.get(), pages - 1);
    ShownPage out{shown * REPORT_PAGE_ITEMS, std::min(items, (shown + 1) * REPORT_PAGE_ITEMS), std::nullopt};
    if (pages == 1) return out;
    const std::string range = fill_text(t[which.range], {{"from", std::to_string(out.from + 1)},
                                                         {"to", std::to_string(out.to)},
                                                         {"n", std::to_string(items)}});
    // `shown - 1` cannot wrap, because page_button attaches no handler when `shown` is 0.
    out.nav = ui::nav(
        {ui::key("pages"), ui::class_(std::string("actions report-pages ") + nav_class),
         ui::aria("label", range)},
        {page_button("previous", t[which.previous], shown > 0, [page, shown] { page.set(shown - 1); }),
         ui::span({ui::key("range"), ui::role("status")}, {ui::text(range)}),
         page_button("next", t[which.next], shown + 1 < pages, [page, shown] { page.set(shown + 1); })});
    return out;
}

}  // namespace kiv::studio
