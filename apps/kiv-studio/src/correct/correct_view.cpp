/*
 * Draws the Correct view: the identity card, the card that takes files, and below them a revision
 * sheet, a timeline or the class report. CorrectSpace holds the signals and hands them down; the
 * file pickers start a task, while closing a sheet or starting again writes the signals that the
 * drawing reads. Two open keys decide what the report area shows, and it stays empty until there
 * is both an analysis and a package.
 */
#include "correct/correct_view.hpp"

#include <algorithm>

#include <kiv/analysis/analysis.hpp>
#include <kiv/player/icon.hpp>
#include <kiv/ui/eval.hpp>
#include <kiv/ui/runtime.hpp>
#include <kiv/ui/task.hpp>

#include "correct/batch_intake.hpp"
#include "correct/class_report.hpp"
#include "correct/copy_views.hpp"
#include "correct/correct_tasks.hpp"
#include "correct/report_actions.hpp"
#include "correct/revision_sheet_view.hpp"
#include "correct/sheet_rows.hpp"
#include "publish/identity_card.hpp"

namespace kiv::studio {

namespace {

ui::Node file_input(std::string_view label, const char* accept, bool multiple, const IntakeSignals& s) {
    // The input sits inside its label, so a click on the label's text opens the file picker
    // although the input itself carries a class that hides it.
    std::vector<ui::Attr> attrs{
        ui::type("file"), ui::attr("accept", accept), ui::class_("sr-only"),
        ui::on_change([s](const ui::Event& e) { ui::spawn(&chosen_files_task, s, e.files); })};
    // In HTML the mere presence of this attribute turns it on, so it is added only when several
    // files may be picked.
    if (multiple) attrs.push_back(ui::attr("multiple", ""));
    return ui::label({ui::class_("file")}, {ui::text(label), ui::el("input", std::move(attrs), {})});
}

// Copies of another paper are opened but left out of the marks: the line
// says how many, so that it agrees with the rows below.
std::string copies_line(const CorrectionSet& set, const CorrectTexts& t) {
    const std::string n = std::to_string(set.copies.size());
    // Without a package there is no paper to compare with, so the plain count is given.
    if (!set.package) return fill_text(t[7], {{"n", n}});
    const auto other = std::count_if(set.copies.begin(), set.copies.end(), [&](const crypto::OpenedCopy& c) {
        return c.record.package_id != set.package->package_id;
    });
    if (other == 0) return fill_text(t[7], {{"n", n}});
    // With 30 copies of which 2 name another package, n is 30 and left is 2: n counts every opened
    // copy, not the marked ones.
    return fill_text(t[CORRECT_COPIES_LEFT_OUT], {{"n", n}, {"left", std::to_string(other)}});
}

ui::Node intake_card(const CorrectionSet& set, const IntakeSignals& s, ui::Signal<HeldRecord> held,
                     const OpenKeys& keys, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    const HeldRecord& record = held.get();
    ui::Children actions{file_input(t[1], ".kivpack", false, s)};
    if (offers_record(set, record)) {
        actions.push_back(ui::button({ui::type("button"), ui::on_click([s, r = record.record] {
                                          add_chosen_file(s, r->name, r->bytes);
                                      })},
                                     {ui::text(t[2])}));
    }
    actions.push_back(file_input(t[3], ".kivres", true, s));
    // Starting again replaces the whole set and closes both the sheet and the timeline, since
    // their keys were chosen in the set that goes away.
    actions.push_back(ui::button({ui::type("button"), ui::on_click([s, held, keys] {
                                      s.correction.set(start_again(held.peek(), s.identity.peek().get()));
                                      keys.sheet.set(std::nullopt);
                                      keys.timeline.set(std::nullopt);
                                  })},
                                 {ui::text(t[13])}));

    ui::Children children{ui::p({}, {ui::text(t[0])}), ui::div({ui::class_("actions")}, std::move(actions)),
                          ui::p({ui::class_("muted")}, {ui::text(t[4])})};
    if (const auto title = paper_title_line(set, record))
        children.push_back(ui::p({}, {ui::strong({}, {fill_text(t[6], {{"title", *title}})})}));
    // Drawn even with no copy in, when the count reads 0; the waiting and refused parts below
    // appear only when they have something to say.
    children.push_back(ui::p({ui::class_("copies-line")}, {copies_line(set, t)}));
    if (!set.waiting.empty()) {
        children.push_back(ui::p({ui::class_("notice warn")},
                                 {fill_text(t[5], {{"n", std::to_string(set.waiting.size())}})}));
    }
    if (!set.refused.empty()) {
        children.push_back(ui::h3({}, {ui::text(t[8])}));
        children.push_back(ui::ul({ui::class_("refused")}, refused_file_items(set.refused, texts)));
    }
    return ui::section({ui::class_("card intake")}, std::move(children));
}

// Takes the key that opened the page shown, so one pair of buttons serves both the sheet and the
// timeline: closing empties that key alone.
ui::Node sheet_buttons(const Texts& texts, ui::Signal<std::optional<std::string>> key) {
    const CorrectTexts& t = texts.correct();
    return ui::div(
        {ui::class_("actions")},
        {player::IconButton({.label = std::string(t[112]),
                             .icon = player::Icon::Printer,
                             .tip = std::string(t[106]),
                             .onclick = [] { ui::run_script("window.print();"); },
                             .attributes = {{"class", "primary"}}}),
         player::IconButton({.label = std::string(t[113]), .icon = player::Icon::Close, .onclick = [key] {
                                 key.set(std::nullopt);
                             }})});
}

// Tries the sheet first, then the timeline, then the class report. A key that finds nothing in the
// present set is no error: the code falls through to the next choice. With both keys set the sheet
// wins, and closing it brings up the timeline.
ui::Node report_area(const CorrectionSet& set, const SharedAnalysis& analysed, const OpenKeys& keys,
                     const ReportCallback& on_action, const Texts& texts) {
    // The timeline below reads the package's paper, so this check must stay ahead of it.
    if (!analysed || !set.package) return ui::empty();
    const analysis::ClassAnalysis& a = analysed->analysis;
    if (const auto& key = keys.sheet.get()) {
        if (auto sheet = revision_sheet_for(set, a, *key))
            return ui::fragment({sheet_buttons(texts, keys.sheet), revision_sheet_view(*sheet, texts)});
    }
    if (const auto& key = keys.timeline.get()) {
        if (auto timeline = timeline_for(set, a, *key)) {
            return ui::fragment(
                {sheet_buttons(texts, keys.timeline),
                 timeline_view(timeline->name, timeline->timeline, set.package->paper, texts)});
        }
    }
    return ui::fragment({ui::div({ui::class_("actions")}, {export_menu(analysed, texts)}),
                         class_report(analysed, texts, on_action)});
}

}  // namespace

ui::Node CorrectSpace(const CorrectSpaceProps& props) {
    // The props default this pointer to null, so the caller must set it before drawing.
    const Texts& texts = *props.texts;
    const IntakeSignals s{props.correction, props.unlocked_identity, props.notice, props.lang};
    const OpenKeys keys{ui::use_signal(std::optional<std::string>{}),
                        ui::use_signal(std::optional<std::string>{})};
    auto held = ui::use_signal(HeldRecord{});
    ui::use_task(&correction_start_task, s, props.last_published, held);
    // Opens the files that came in before the identity. It needs both an identity and a waiting
    // file, so it serves either order of arrival, and an empty waiting list ends it without
    // starting a task.
    ui::use_effect([s] {
        if (!s.identity.get() || s.correction.get().waiting.empty()) return;
        ui::spawn(&open_waiting_files_task,
                  IntakeTargets{s.correction, s.identity, s.notice, std::nullopt, s.lang});
    });
    const ReportCallback on_action = ui::use_callback<const ReportAction&>(
        [keys, c = props.correction](const ReportAction& action) { run_report_action(action, keys, c); });

    const CorrectionSet& set = props.correction.get();
    const SharedAnalysis& analysis = props.analysis.get();
    return ui::div(
        {ui::class_("correct")},
        {ui::component(&IdentityCard, IdentityCardProps{props.unlocked_identity, props.texts}),
         intake_card(set, s, held, keys, texts), report_area(set, analysis, keys, on_action, texts)});
}

}  // namespace kiv::studio
