#pragma once
// What the correction screen does with a report's request, and the export
// menu above the report.
#include <optional>
#include <string>
#include <vector>

#include <kiv/analysis/analysis.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "correct/class_analysis.hpp"
#include "correct/intake.hpp"
#include "correct/report_rows.hpp"

namespace kiv::studio {

// At most one decision per question: a new one replaces the earlier and goes
// last; Undo removes it (nothing when there is none). Sheet and timeline
// requests leave the list alone.
void apply_report_action(std::vector<analysis::TeacherDecision>& decisions, const ReportAction& action);

struct OpenKeys {
    ui::Signal<std::optional<std::string>> sheet;
    ui::Signal<std::optional<std::string>> timeline;
    bool operator==(const OpenKeys&) const = default;
};

void run_report_action(const ReportAction& action, const OpenKeys& keys,
                       ui::Signal<CorrectionSet> correction);

// The Export menu: notes.csv, themes.csv and questions.csv of the analysis
// and paper shown, in the words of the interface language. `analysed` must
// not be empty.
ui::Node export_menu(const SharedAnalysis& analysed, const Texts& texts);

}  // namespace kiv::studio
