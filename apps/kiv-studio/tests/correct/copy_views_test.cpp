// One copy seen closely: the lookups by receipt and the timeline card.
#include <gtest/gtest.h>

#include <kiv/analysis/analysis.hpp>
#include <kiv/format/reader.hpp>

#include "correct/copy_views.hpp"
#include "intake_fixture.hpp"
#include "node_walk.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio::testing;
using analysis::AnswerChange;
using analysis::TimelineEntry;
using grade::QuestionOutcome;

const studio::Texts& en() {
    return studio::texts_for(studio::Lang::En);
}

// Two single-answer questions whose first option is the right one. The tests name options by
// position, so "q1-o1" is the emphasised a, "q1-o2" is b and "q2-o1" is c.
format::Paper paper() {
    return format::parse_paper(
               "---\ntitle: T\n---\n# THEME t\n## Q q1\nOne?\n- [x] *a*\n- [ ] b\n## Q q2\nTwo?\n- [x] c\n- "
               "[ ] d\n")
        .paper;
}

// The outcome and the change are stated by the test and not graded from the paper, so an entry can
// name a question or an option the paper does not have.
TimelineEntry answer(std::uint32_t second, std::string q, std::vector<std::string> chosen,
                     QuestionOutcome outcome, AnswerChange change = AnswerChange::None) {
    return {second, analysis::TimelineAnswer{std::move(q), std::move(chosen), 1, outcome, change}};
}

// Goes through the real HTML rendering, so the expected strings check the escaping and the quoted
// spans as well as the words.
std::string line_html(const studio::TimelineItem& item) {
    return ui::to_html(studio::render_text_pieces(item.line));
}

// Minutes are not folded into hours: 187 is 3 × 60 + 7, and 6000 seconds read as 100 minutes.
TEST(ClockText, MinutesAndSeconds) {
    EXPECT_EQ(studio::clock_text(0), "00:00");
    EXPECT_EQ(studio::clock_text(75), "01:15");
    EXPECT_EQ(studio::clock_text(187), "03:07");
    EXPECT_EQ(studio::clock_text(6000), "100:00");
}

// The order of the entries matters, since the checks below pick rows and marks by index. The
// hand-in at 900 lies past the 800 seconds elapsed on purpose, to reach the cap on the strip.
TEST(TimelineRows, EveryKindOfEntry) {
    analysis::CopyTimeline t;
    t.elapsed = 800;
    t.entries = {
        answer(100, "q1", {"q1-o1"}, QuestionOutcome::Right),
        answer(200, "q1", {"q1-o2"}, QuestionOutcome::Wrong, AnswerChange::ReplacesRight),
        answer(250, "q2", {"q2-o2", "<img src=x>"}, QuestionOutcome::Wrong, AnswerChange::None),
        {300, analysis::TimelineCleared{"q2", 2}},
        answer(310, "q2", {"q2-o1"}, QuestionOutcome::Right, AnswerChange::CorrectsWrong),
        answer(320, "gone", {"x"}, QuestionOutcome::Blank, AnswerChange::ChangesWrong),
        {400, analysis::TimelineAway{80, true}},
        {720, analysis::TimelineAway{0, false}},
        {900, analysis::TimelineHandIn{}},
    };
    const auto rows = studio::timeline_rows(t, paper(), en());
    ASSERT_EQ(rows.items.size(), 9u);
    std::vector<std::string> kinds;
    for (const auto& i : rows.items) kinds.push_back(i.kind);
    // In these rows a first or cleared answer is a "tl-answer" and a changed one a "tl-change".
    // Right adds "good" and Wrong adds "bad"; the cleared entry and the Blank one get neither.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"tl-answer good", "tl-change bad", "tl-answer bad", "tl-answer",
                                        "tl-change good", "tl-change", "tl-away", "tl-away", "tl-submit"}));
    EXPECT_EQ(rows.items[0].time, "01:40");
    EXPECT_EQ(line_html(rows.items[0]),
              "Q1 \u201cOne?\u201d: «<span class=\"quoted\"><em>a</em></span>» (right)");
    EXPECT_EQ(line_html(rows.items[1]),
              "Q1 \u201cOne?\u201d: «<span class=\"quoted\">b</span>» (wrong) · replaces a right answer");
    // An option the paper lacks is escaped text, never markup.
    EXPECT_EQ(line_html(rows.items[2]),
              "Q2 \u201cTwo?\u201d: «<span class=\"quoted\">d», «&lt;img src=x&gt;</span>» (wrong)");
    EXPECT_EQ(line_html(rows.items[3]), "Q2 \u201cTwo?\u201d: answer cleared");
    EXPECT_EQ(line_html(rows.items[5]),
              "gone: «<span class=\"quoted\">x</span>» (wrong) · changes a wrong answer");
    // 80 seconds away are written as 1 min 20 s. In the next entry the flag is false, so its 0
    // seconds are not printed and the text says the student was not back.
    EXPECT_EQ(line_html(rows.items[6]), "leaves the exam window (1 min 20 s)");
    EXPECT_EQ(line_html(rows.items[7]), "leaves the exam window (not back before hand-in)");
    EXPECT_EQ(line_html(rows.items[8]), "hands in the copy");

    // Marks are percentages of the elapsed time, as left edge and width. 100 of 800 seconds is
    // 12.50, and an answer has no width. The exit at 400 starts at 50.00 and its 80 seconds make
    // 10.00. The one at 720 starts at 90.00 and, with no return, takes the 10.00 that remain. The
    // hand-in would fall at 112.50.
    EXPECT_EQ(rows.marks[0], (studio::TimelineMark{"12.50", "0.00", "tl-answer good"}));
    EXPECT_EQ(rows.marks[6], (studio::TimelineMark{"50.00", "10.00", "tl-away"}));
    EXPECT_EQ(rows.marks[7], (studio::TimelineMark{"90.00", "10.00", "tl-away"}))
        << "to the end of the strip";
    EXPECT_EQ(rows.marks[8], (studio::TimelineMark{"100.00", "0.00", "tl-submit"})) << "capped at 100";
}

// A plain division by the elapsed time would have no valid result here. The entry at second 0 is
// expected at the left edge and the one at second 3 at the right, where no width is left for the
// exit.
TEST(TimelineRows, ElapsedZeroStillDrawsMarks) {
    analysis::CopyTimeline t;
    t.entries = {answer(0, "q1", {"q1-o1"}, QuestionOutcome::Right), {3, analysis::TimelineAway{0, false}}};
    const auto rows = studio::timeline_rows(t, paper(), en());
    EXPECT_EQ(rows.marks[0].left, "0.00");
    EXPECT_EQ(rows.marks[1].left, "100.00");
    EXPECT_EQ(rows.marks[1].width, "0.00");
}

TEST(TimelineView, CardWithSummaryOrNothingRecorded) {
    analysis::CopyTimeline empty;
    const std::string none = ui::to_html(studio::timeline_view("Ana", empty, paper(), en()));
    // The whole card is compared, so any change to its markup or wording shows here. Zero takes
    // the plural: "0 answer changes", "0 exits".
    EXPECT_EQ(
        none,
        "<section class=\"card printable timeline\"><h2>Timeline of the copy</h2><p><strong>Ana</strong> · "
        "00:00</p><p class=\"muted\">Facts to talk about with the student, never a verdict.</p><p>0 answer "
        "changes: 0 from right to wrong, 0 from wrong to right, 0 from wrong to wrong. 0 exits from the exam "
        "window, 0 s away.</p><p>Nothing was recorded for this copy.</p></section>");

    // The summary figures come from the totals set here and not from a count of the entries: the
    // list below holds no exit, yet the card reports one.
    analysis::CopyTimeline t;
    t.elapsed = 100;
    t.right_to_wrong = 1;
    t.exits = 1;
    t.seconds_away = 65;
    t.entries = {answer(50, "q1", {"q1-o1"}, QuestionOutcome::Right), {100, analysis::TimelineHandIn{}}};
    const std::string card = ui::to_html(studio::timeline_view("<Bo>", t, paper(), en()));
    EXPECT_NE(card.find("<strong>&lt;Bo&gt;</strong> · 01:40"), std::string::npos);
    // A count of one takes the singular, and the seconds after a minute are padded: 65 becomes "1
    // min 05 s".
    EXPECT_NE(
        card.find("1 answer change: 1 from right to wrong, 0 from wrong to right, 0 from wrong to wrong. 1 "
                  "exit from the exam window, 1 min 05 s away."),
        std::string::npos);
    EXPECT_NE(
        card.find("<div class=\"timeline-strip\" aria-hidden=\"true\"><span class=\"mark tl-answer good\""),
        std::string::npos);
    EXPECT_NE(card.find("<ol class=\"timeline-list\"><li class=\"tl-answer good\">"), std::string::npos);
    EXPECT_EQ(card.find("Nothing was recorded"), std::string::npos);
}

// Builds the set up in stages, a copy alone, then its package, then an analysis, and checks at
// each stage which of the two lookups has enough to answer.
TEST(CopyLookups, ByReceiptInTheSetAndTheAnalysis) {
    const Bytes package = package_of(teacher());
    const Bytes ana = copy_of(package, "Ana");
    studio::CorrectionSet set;
    const analysis::ClassAnalysis nothing;
    studio::add_correction_file(set, "a.kivres", ana, &teacher());
    // The receipt is computed from the copy's own bytes, apart from the set, so the lookups only
    // succeed if the set filed the copy under the same receipt.
    const std::string key = crypto::copy_receipt(ana);
    EXPECT_FALSE(studio::timeline_for(set, nothing, key)) << "no package";
    EXPECT_FALSE(studio::revision_sheet_for(set, nothing, key));

    studio::add_correction_file(set, "p.kivpack", package, &teacher());
    EXPECT_FALSE(studio::timeline_for(set, nothing, "ZZZZZ-ZZZZZ"));
    const auto timeline = studio::timeline_for(set, nothing, key);
    ASSERT_TRUE(timeline.has_value()) << "in the copies, not in the rows";
    EXPECT_EQ(timeline->name, "Ana");
    // The timeline needs only the package and the copy, but the revision sheet is looked up in the
    // analysis, and this one is empty.
    EXPECT_FALSE(studio::revision_sheet_for(set, nothing, key));

    std::vector<analysis::CopyView> views;
    // Each view points at a record inside set.copies, so no copy may be added to the set while the
    // views are in use; only the decisions change below.
    for (const auto& c : set.copies) views.push_back({&c.record, c.receipt});
    set.decisions.push_back(analysis::neutralise_decision("q1"));
    const auto analysed =
        analysis::analyse_class(set.package->paper, set.package->package_id, views, set.decisions);
    const auto sheet = studio::revision_sheet_for(set, analysed, key);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->name, "Ana");
    EXPECT_EQ(sheet->paper_title, "Small");

    // The timeline is graded against the paper after the decisions.
    const auto decided = studio::timeline_for(set, analysed, key);
    ASSERT_TRUE(decided.has_value());
    // The expected timeline is computed afresh from the paper with q1 neutralised, so a lookup
    // that graded against the package's untouched paper would be held to a different one.
    EXPECT_EQ(decided->timeline, analysis::answer_timeline(
                                     analysis::apply_decisions(set.package->paper, analysed.decisions).paper,
                                     set.copies[0].record));
}

}  // namespace
