#pragma once
// A long list of the class report drawn a page at a time: the range shown
// and the buttons to the other pages come after the list, in a `nav` named
// by that range. A class of 2,000 candidates, or of copies all alike (whose
// pairs grow as its square), would otherwise put its whole list in the page
// at once.
#include <cstddef>
#include <optional>

#include <kiv/ui/node.hpp>

#include "texts/texts.hpp"

namespace kiv::studio {

inline constexpr std::size_t REPORT_PAGE_ITEMS = 100;

// The correction texts of one pager: its range ("{from}", "{to}", "{n}")
// and its two buttons.
struct PagerTexts {
    std::size_t range = 0;
    std::size_t previous = 0;
    std::size_t next = 0;
};

struct ShownPage {
    std::size_t from = 0;         // the first item shown, from 0
    std::size_t to = 0;           // one past the last
    std::optional<ui::Node> nav;  // none while the list fits on one page
};

// A hook of the component that draws the list: it keeps the page shown
// while the list changes under it (a page past the end shows the last one).
// `nav_class` tells this pager from the report's others.
ShownPage use_pager(std::size_t items, const char* nav_class, PagerTexts which, const Texts& texts);

}  // namespace kiv::studio
