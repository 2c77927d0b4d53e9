#pragma once
// The list of "Copies to look at closely", drawn a page of lines at a time:
// copies all alike make a pair of every two of them, so 2,000 such copies
// would put two million lines in the page. Only the lines of the page shown
// are written.
#include <kiv/ui/node.hpp>

#include "correct/class_analysis.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct AnomalyListProps {
    SharedAnalysis analysed;  // not empty; held, not copied, by each drawing
    const Texts* texts = nullptr;
    bool operator==(const AnomalyListProps&) const = default;
};

// Keeps the page it shows while the class changes under it.
ui::Node AnomalyList(const AnomalyListProps& props);

}  // namespace kiv::studio
