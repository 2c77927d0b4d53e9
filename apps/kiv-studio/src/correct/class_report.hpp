#pragma once
// The class report: the head with the class figures, then the five
// sections (to teach again, shared confusions, questions to review with the
// decisions on the key, copies to look at closely, marks). Every figure
// comes from the analysis; the report picks texts, formats numbers and sends
// what the teacher asks for back through `on_action`.
#include <string>
#include <vector>

#include <kiv/analysis/analysis.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/ui/node.hpp>

#include "correct/class_analysis.hpp"
#include "correct/report_rows.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// Fixed decimals, nearest with ties to even, a decimal comma in French.
std::string format_decimal(double value, int decimals, Lang lang);

// Whole percent of a share (0.125 gives "12"), ties to even.
std::string percent_of(double share);

// The rows of the questions to review, one per finding that is neither a
// theme to teach again nor a shared confusion, in the analysis's order.
std::vector<AlertItem> review_rows(const analysis::ClassAnalysis& analysis, const format::Paper& paper,
                                   const math::FormulaMap& formulas, const Texts& texts);

// One line per decision the analysis applied, in its order.
std::vector<DecisionItem> decision_lines(const analysis::ClassAnalysis& analysis, const format::Paper& paper,
                                         const math::FormulaMap& formulas, const Texts& texts);

// The text of one anomaly.
std::string anomaly_line(const analysis::CopyAnomaly& anomaly, const Texts& texts);

// The report of `analysed` (not empty) against its package's paper as
// published.
ui::Node class_report(const SharedAnalysis& analysed, const Texts& texts, const ReportCallback& on_action);

}  // namespace kiv::studio
