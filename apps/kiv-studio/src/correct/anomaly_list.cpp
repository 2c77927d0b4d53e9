/*
 * Draws one page of the copy anomalies. The pager receives the full count and returns a half-open
 * range, and just those entries are written as lines, so the cost of a drawing follows the page
 * size and not the class.
 */
#include "correct/anomaly_list.hpp"

#include <string>
#include <vector>

#include "correct/class_report.hpp"
#include "correct/pager.hpp"
#include "correct/report_rows.hpp"

namespace kiv::studio {

ui::Node AnomalyList(const AnomalyListProps& props) {
    const Texts& texts = *props.texts;
    const std::vector<analysis::CopyAnomaly>& anomalies = props.analysed->analysis.anomalies;
    const ShownPage shown =
        use_pager(anomalies.size(), "anomaly-pages",
                  {CORRECT_ANOMALIES_PAGE, CORRECT_ANOMALIES_PREVIOUS, CORRECT_ANOMALIES_NEXT}, texts);
    std::vector<std::string> lines;
    lines.reserve(shown.to - shown.from);
    for (std::size_t i = shown.from; i < shown.to; ++i) lines.push_back(anomaly_line(anomalies[i], texts));
    ui::Children out{ui::ul({ui::key("list")}, anomaly_items(lines))};
    // The navigation is optional; without it the list stands alone.
    if (shown.nav) out.push_back(*shown.nav);
    return ui::fragment(std::move(out));
}

}  // namespace kiv::studio
