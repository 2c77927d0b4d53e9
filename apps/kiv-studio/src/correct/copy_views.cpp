/*
 * Finds one copy by its receipt and turns it into a revision sheet or a printable timeline. The
 * two lookups check that the data is there and leave the computing to the analysis library. The
 * timeline then goes to `timeline_view`, which writes the summary and asks `timeline_rows` for the
 * strip's marks and the list's items, made together in one pass so that they stay in step. Nothing
 * is kept between calls.
 */
#include "correct/copy_views.hpp"

#include <algorithm>
#include <cstdio>

#include <kiv/analysis/decision.hpp>
#include <kiv/grade/grade.hpp>

#include "correct/rich_text.hpp"

namespace kiv::studio {

namespace {

// The pointer leads into `set.copies` and holds only until that vector changes. If two copies
// carried the same receipt, the first would be found.
const crypto::OpenedCopy* copy_by_receipt(const CorrectionSet& set, std::string_view key) {
    const auto it = std::find_if(set.copies.begin(), set.copies.end(),
                                 [&](const crypto::OpenedCopy& c) { return c.receipt == key; });
    return it == set.copies.end() ? nullptr : &*it;
}

// Gives the strip's positions and widths as text. The callers pass percentages of at most 100, so
// 33.333 becomes "33.33" and the buffer has room to spare.
std::string two_decimals(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

// The option labels of a selection as one markup piece, joined by "», «";
// an id the paper lacks is escaped text inside it.
TextPiece selection_label(const format::Paper& paper, const math::FormulaMap& formulas,
                          const analysis::TimelineAnswer& answer) {
    std::string markup;
    for (std::size_t i = 0; i < answer.selection.size(); ++i) {
        // The separator goes between labels only, and the piece has no outer quotes of its own:
        // two options give A», «B, and an empty selection gives an empty piece.
        if (i > 0) markup += ui::SafeMarkup::escaped("», «").markup().str();
        const TextPiece label = option_label(paper, formulas, answer.question_id, answer.selection[i]);
        if (const auto* html = std::get_if<HtmlPiece>(&label)) {
            markup += html->markup.markup().str();
        } else {
            markup += ui::SafeMarkup::escaped(std::get<PlainPiece>(label).text).markup().str();
        }
    }
    // The vouching rests on the loop above, where each part is either the markup of an `HtmlPiece`
    // or text passed through `escaped`. Anything else added to `markup` has to take one of these
    // two ways.
    return HtmlPiece{ui::SafeMarkup::vouched(std::move(markup), ui::MarkupSource::RenderedMarkdown)};
}

// Wrong and blank answers share one word. The switch has no default, so a compiler that checks
// enum switches can point out a new outcome.
std::string_view outcome_word(grade::QuestionOutcome outcome, const CorrectTexts& t) {
    switch (outcome) {
        case grade::QuestionOutcome::Right:
            return t[78];
        case grade::QuestionOutcome::Partial:
            return t[79];
        case grade::QuestionOutcome::Wrong:
        case grade::QuestionOutcome::Blank:
            break;
    }
    return t[80];
}

// Gives the CSS classes used by both the mark and the list item. A change outranks the outcome: a
// right answer that corrects a wrong one is "tl-change good", and the outcome decides only when
// nothing changed. There, a blank answer is classed as bad, like a wrong one.
std::string answer_kind(const analysis::TimelineAnswer& a) {
    switch (a.change) {
        case analysis::AnswerChange::ReplacesRight:
            return "tl-change bad";
        case analysis::AnswerChange::CorrectsWrong:
            return "tl-change good";
        case analysis::AnswerChange::ChangesWrong:
            return "tl-change";
        case analysis::AnswerChange::None:
            break;
    }
    if (a.outcome == grade::QuestionOutcome::Right) return "tl-answer good";
    if (a.outcome == grade::QuestionOutcome::Partial) return "tl-answer";
    return "tl-answer bad";
}

// The separator is part of the returned text, so the caller can append the result as it is and an
// unchanged answer adds nothing.
std::string change_text(analysis::AnswerChange change, const CorrectTexts& t) {
    switch (change) {
        case analysis::AnswerChange::ReplacesRight:
            return " · " + std::string(t[81]);
        case analysis::AnswerChange::CorrectsWrong:
            return " · " + std::string(t[82]);
        case analysis::AnswerChange::ChangesWrong:
            return " · " + std::string(t[83]);
        case analysis::AnswerChange::None:
            break;
    }
    return "";
}

}  // namespace

std::optional<analysis::RevisionSheet> revision_sheet_for(const CorrectionSet& set,
                                                          const analysis::ClassAnalysis& analysis,
                                                          std::string_view key) {
    if (!set.package) return std::nullopt;
    // The receipt is looked up on both sides because the sheet needs the candidate's row from the
    // analysis and the recorded answers from the set.
    const auto row = std::find_if(analysis.rows.begin(), analysis.rows.end(),
                                  [&](const analysis::CandidateRow& r) { return r.receipt == key; });
    if (row == analysis.rows.end()) return std::nullopt;
    const crypto::OpenedCopy* copy = copy_by_receipt(set, key);
    if (copy == nullptr) return std::nullopt;
    return analysis::build_revision_sheet(set.package->paper, analysis, *row, copy->record);
}

std::optional<NamedTimeline> timeline_for(const CorrectionSet& set, const analysis::ClassAnalysis& analysis,
                                          std::string_view key) {
    if (!set.package || set.copies.empty()) return std::nullopt;
    const crypto::OpenedCopy* copy = copy_by_receipt(set, key);
    if (copy == nullptr) return std::nullopt;
    // The decisions have to be applied before the timeline is built, or its right and wrong
    // answers would follow the key as published. The name is copied into the result, which
    // therefore does not depend on the set afterwards.
    const analysis::DecidedPaper decided = analysis::apply_decisions(set.package->paper, analysis.decisions);
    return NamedTimeline{copy->record.name, analysis::answer_timeline(decided.paper, copy->record)};
}

// Minutes are not carried into hours: 3725 seconds give 62:05.
std::string clock_text(std::uint32_t seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u", seconds / 60, seconds % 60);
    return buf;
}

std::string timeline_summary(const analysis::CopyTimeline& t, const Texts& texts) {
    // Widening the first count makes the whole sum 64-bit, so it cannot wrap at the width of a
    // narrower count.
    const std::string changes =
        std::to_string(std::uint64_t{t.right_to_wrong} + t.wrong_to_right + t.wrong_to_wrong);
    const std::string rw = std::to_string(t.right_to_wrong);
    const std::string wr = std::to_string(t.wrong_to_right);
    const std::string ww = std::to_string(t.wrong_to_wrong);
    const std::string away = std::to_string(t.exits);
    const std::string minutes = grade::format_duration(t.seconds_away);
    return fill_text(
        texts.correct()[75],
        {{"changes", changes}, {"rw", rw}, {"wr", wr}, {"ww", ww}, {"away", away}, {"minutes", minutes}});
}

TimelineRows timeline_rows(const analysis::CopyTimeline& timeline, const format::Paper& paper,
                           const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    const math::FormulaMap formulas = option_formula_map(paper);
    // A copy with no elapsed time divides by 1 instead of 0; an entry at second 0 then stands at
    // 0, and a later one is held at 100.
    const double elapsed = timeline.elapsed == 0 ? 1.0 : static_cast<double>(timeline.elapsed);
    TimelineRows rows;
    for (const analysis::TimelineEntry& entry : timeline.entries) {
        // The position is a percentage of the elapsed time: second 90 of 600 gives 15.00.
        const double left = std::min(100.0, entry.second / elapsed * 100.0);
        // Stays zero for entries that mark a moment, namely answers, cleared answers and the
        // hand-in; only time away has a width.
        double width = 0.0;
        TimelineItem item{clock_text(entry.second), {}, {}};
        if (const auto* a = std::get_if<analysis::TimelineAnswer>(&entry.kind)) {
            const std::string question = question_label(paper, a->question_id, texts.lang);
            const HtmlValue options{"options", selection_label(paper, formulas, *a)};
            const TextPair q{"question", question};
            item.line = fill_rich_text(t[77], std::span<const TextPair>(&q, 1),
                                       std::span<const HtmlValue>(&options, 1));
            // The outcome and the change follow as a plain piece, separate from the filled
            // sentence with its markup.
            item.line.push_back(PlainPiece{" (" + std::string(outcome_word(a->outcome, t)) + ")" +
                                           change_text(a->change, t)});
            item.kind = answer_kind(*a);
        } else if (const auto* c = std::get_if<analysis::TimelineCleared>(&entry.kind)) {
            item.line = {PlainPiece{
                fill_text(t[84], {{"question", question_label(paper, c->question_id, texts.lang)}})}};
            item.kind = "tl-answer";
        } else if (const auto* away = std::get_if<analysis::TimelineAway>(&entry.kind)) {
            // An absence with a return is as wide as it lasted: 60 seconds of 600 give 10.00. One
            // without a return runs to the end of the strip, so from 15.00 it is 85.00 wide.
            if (away->came_back) {
                item.line = {
                    PlainPiece{fill_text(t[85], {{"duration", grade::format_duration(away->seconds)}})}};
                width = std::min(100.0, away->seconds / elapsed * 100.0);
            } else {
                item.line = {PlainPiece{std::string(t[86])}};
                width = 100.0 - left;
            }
            item.kind = "tl-away";
        } else {
            item.line = {PlainPiece{std::string(t[87])}};
            item.kind = "tl-submit";
        }
        // The mark copies `item.kind`, so it has to be made before the item is moved into the
        // list.
        rows.marks.push_back(TimelineMark{two_decimals(left), two_decimals(width), item.kind});
        rows.items.push_back(std::move(item));
    }
    return rows;
}

ui::Node timeline_view(const std::string& name, const analysis::CopyTimeline& timeline,
                       const format::Paper& paper, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    ui::Children children{
        ui::h2({}, {ui::text(t[73])}),
        ui::p({}, {ui::strong({}, {name}), ui::text(" · " + clock_text(timeline.elapsed))}),
        ui::p({ui::class_("muted")}, {ui::text(t[74])}),
        ui::p({}, {timeline_summary(timeline, texts)}),
    };
    if (timeline.entries.empty()) {
        children.push_back(ui::p({}, {ui::text(t[76])}));
    } else {
        const TimelineRows rows = timeline_rows(timeline, paper, texts);
        // The strip is hidden from assistive technology, since the list below gives the same
        // entries in words.
        children.push_back(
            ui::div({ui::class_("timeline-strip"), ui::aria("hidden", "true")}, timeline_marks(rows.marks)));
        children.push_back(ui::ol({ui::class_("timeline-list")}, timeline_items(rows.items)));
    }
    return ui::section({ui::class_("card printable timeline")}, std::move(children));
}

}  // namespace kiv::studio
