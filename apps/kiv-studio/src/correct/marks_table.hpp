#pragma once
// The marks table of the class report, drawn a page of rows at a time: a
// class of 2,000 candidates would otherwise put some 40,000 elements in the
// page at once. It stays one table (header row, row headers) for screen
// readers, with the range shown and the buttons to the other pages after it.
#include <cstddef>
#include <vector>

#include <kiv/ui/node.hpp>

#include "correct/pager.hpp"
#include "correct/report_rows.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

inline constexpr std::size_t MARKS_PAGE_ROWS = REPORT_PAGE_ITEMS;

struct MarksTableProps {
    std::vector<MarksRow> rows;  // every candidate, in the report's order
    const Texts* texts = nullptr;
    ReportCallback on_action;
    bool operator==(const MarksTableProps&) const = default;
};

// Keeps the page it shows while the class changes under it; a page past the
// end (the class became smaller) shows the last one.
ui::Node MarksTable(const MarksTableProps& props);

}  // namespace kiv::studio
