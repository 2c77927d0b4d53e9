/*
 * Carries out the requests sent by the report's buttons and builds the export menu. A request
 * either sets one of the two open keys or edits the decision list inside the correction signal.
 * The exports take no part in that: a click builds the bytes from the analysis held by the menu
 * and hands them to a spawned task that offers the file.
 */
#include "correct/report_actions.hpp"

#include <algorithm>
#include <memory>

#include <kiv/analysis/csv.hpp>
#include <kiv/player/icon.hpp>
#include <kiv/ui/task.hpp>

#include "files/save.hpp"

namespace kiv::studio {

namespace {

void drop_decision(std::vector<analysis::TeacherDecision>& decisions, const std::string& question_id) {
    std::erase_if(decisions,
                  [&](const analysis::TeacherDecision& d) { return d.question_id == question_id; });
}

// Both parameters are taken by value so that they live in the coroutine's frame; references could
// dangle while the task is suspended.
ui::Task<void> save_export(std::string name, std::vector<std::uint8_t> bytes) {
    (void)co_await offer_file(std::move(name), std::move(bytes));
}

}  // namespace

void apply_report_action(std::vector<analysis::TeacherDecision>& decisions, const ReportAction& action) {
    if (const auto* d = std::get_if<Decide>(&action)) {
        // Removing first keeps one decision per question: with decisions on A and B, a new one on
        // A leaves B, then A.
        drop_decision(decisions, d->decision.question_id);
        decisions.push_back(d->decision);
    } else if (const auto* u = std::get_if<Undo>(&action)) {
        drop_decision(decisions, u->question_id);
    }
}

// Opening a sheet or timeline returns early, so the correction signal is updated for Decide and
// Undo only.
void run_report_action(const ReportAction& action, const OpenKeys& keys,
                       ui::Signal<CorrectionSet> correction) {
    if (const auto* s = std::get_if<OpenSheet>(&action)) {
        keys.sheet.set(s->receipt);
        return;
    }
    if (const auto* t = std::get_if<OpenTimeline>(&action)) {
        keys.timeline.set(t->receipt);
        return;
    }
    correction.update([&](CorrectionSet& set) { apply_report_action(set.decisions, action); });
}

ui::Node export_menu(const SharedAnalysis& analysed, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    // The result shown, shared rather than copied (a class of copies all
    // alike holds millions of pairs): an export writes the report as it is on
    // screen.
    const SharedAnalysis held = analysed;
    // The click handlers keep this pointer, so it has to point at the namespace constants and not
    // at a local copy.
    const analysis::CsvLabels* labels = texts.french() ? &analysis::CSV_LABELS_FR : &analysis::CSV_LABELS_EN;
    // `make` gives the three exporters one call shape, since their own parameters differ. It runs
    // on the click, so drawing the menu exports nothing.
    auto item = [&](std::size_t text, const char* name, auto make) {
        return ui::button({ui::key(name), ui::type("button"), ui::on_click([held, labels, name, make] {
                               ui::spawn(&save_export, std::string(name),
                                         make(held->analysis, held->paper, *labels));
                           })},
                          {ui::text(t[text])});
    };
    ui::Node items = ui::fragment({
        item(88, "notes.csv",
             [](const auto& a, const auto& p, const auto& l) { return analysis::export_notes_csv(p, a, l); }),
        item(89, "themes.csv",
             [](const auto& a, const auto&, const auto& l) { return analysis::export_themes_csv(a, l); }),
        item(90, "questions.csv",
             [](const auto& a, const auto& p, const auto& l) {
                 return analysis::export_questions_csv(p, a, l);
             }),
    });
    return player::IconMenu({.children = std::move(items),
                             .label = std::string(t[107]),
                             .tip = std::string(t[108]),
                             .icon = player::Icon::Download});
}

}  // namespace kiv::studio
