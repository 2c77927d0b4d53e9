/*
 * Feeds short lists of events to answer_timeline and compares the entries and counters that come
 * back. The small builders make the events, and timeline() places them in a record that is
 * otherwise empty, judged against the two questions of paper(). Together the tests fix how steps
 * within one second merge, how a new answer is classed against the previous one, how departures
 * pair with returns, and how entries are ordered.
 */
#include "kiv/analysis/timeline.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::CopyEvent;
using kiv::format::CopyEventKind;
using kiv::format::CopyRecord;
using kiv::grade::QuestionOutcome;

// q1 has one right option, o1; q2 needs both o1 and o2.
kiv::format::Paper paper() {
    kiv::format::Paper p;
    p.questions = {make_question("q1", "", "x..", "single"), make_question("q2", "", "xx.", "multiple")};
    return p;
}

CopyEvent sel(std::uint32_t t, const std::string& q, const std::string& o) {
    return {t, CopyEventKind::Select, q, q + "-o" + o};
}
CopyEvent desel(std::uint32_t t, const std::string& q, const std::string& o) {
    return {t, CopyEventKind::Deselect, q, q + "-o" + o};
}
// Window and hand-in events belong to no question, so both ids stay empty.
CopyEvent win(std::uint32_t t, CopyEventKind k) {
    return {t, k, "", ""};
}

// The record's answers stay empty, so whatever the timeline shows comes from the events alone.
CopyTimeline timeline(std::vector<CopyEvent> events, std::uint32_t elapsed = 500) {
    CopyRecord c;
    c.elapsed = elapsed;
    c.events = std::move(events);
    return answer_timeline(paper(), c);
}

TEST(Timeline, NoEvents) {
    const CopyTimeline t = timeline({}, 42);
    // Only the elapsed time is carried over; there are no entries and all five counters are 0.
    EXPECT_EQ(t, (CopyTimeline{{}, 42, 0, 0, 0, 0, 0}));
}

TEST(Timeline, StepsInOneSecondMerge) {
    // Ticked and unticked in one second: nothing. In two seconds: an answer, then cleared.
    EXPECT_TRUE(timeline({sel(5, "q1", "2"), desel(5, "q1", "2")}).entries.empty());
    // What counts is the selection left at the end of each second. At 5 it is o2 and at 6 it is
    // empty, which gives two entries; with both steps at 5 nothing has changed.
    const CopyTimeline t = timeline({sel(5, "q1", "2"), desel(6, "q1", "2")});
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(
        t.entries[0],
        (TimelineEntry{5, TimelineAnswer{"q1", {"q1-o2"}, 1, QuestionOutcome::Wrong, AnswerChange::None}}));
    EXPECT_EQ(t.entries[1], (TimelineEntry{6, TimelineCleared{"q1", 1}}));
}

TEST(Timeline, Changes) {
    // Right A replaced by B in one second; then corrected; then wrong to wrong.
    const CopyTimeline t = timeline({sel(10, "q1", "1"), desel(20, "q1", "1"), sel(20, "q1", "2"),
                                     desel(30, "q1", "2"), sel(30, "q1", "1"), desel(40, "q1", "1"),
                                     sel(40, "q1", "3"), desel(50, "q1", "3"), sel(50, "q1", "2")});
    // Nine events in five different seconds. At 20, unticking o1 and ticking o2 merge into one
    // answer, with no cleared entry in between.
    ASSERT_EQ(t.entries.size(), 5u);
    const auto change = [&](std::size_t i) { return std::get<TimelineAnswer>(t.entries[i].kind).change; };
    EXPECT_EQ(change(0), AnswerChange::None);
    EXPECT_EQ(change(1), AnswerChange::ReplacesRight);
    EXPECT_EQ(change(2), AnswerChange::CorrectsWrong);
    EXPECT_EQ(change(3), AnswerChange::ReplacesRight);
    EXPECT_EQ(change(4), AnswerChange::ChangesWrong);
    EXPECT_EQ(std::get<TimelineAnswer>(t.entries[1].kind).selection, std::vector<std::string>{"q1-o2"});
    // Option 1 is given up at 20 and again at 40; it is regained once, at 30, and the step from 3
    // to 2 at 50 is wrong on both sides.
    EXPECT_EQ(t.right_to_wrong, 2u);
    EXPECT_EQ(t.wrong_to_right, 1u);
    EXPECT_EQ(t.wrong_to_wrong, 1u);
}

TEST(Timeline, ClearedThenAnsweredAgainHasNoChange) {
    const CopyTimeline t = timeline({sel(1, "q1", "1"), desel(2, "q1", "1"), sel(3, "q1", "2")});
    ASSERT_EQ(t.entries.size(), 3u);
    // Clearing ends the comparison: the answer at 3 follows an empty selection, so it is not
    // counted as right turned wrong although o1 was ticked before.
    EXPECT_EQ(std::get<TimelineAnswer>(t.entries[2].kind).change, AnswerChange::None);
    EXPECT_EQ(t.right_to_wrong + t.wrong_to_right + t.wrong_to_wrong, 0u);
}

TEST(Timeline, PartialOutcomeAndSelectionOrder) {
    const CopyTimeline t = timeline({sel(1, "q2", "2"), sel(1, "q2", "2"), sel(2, "q2", "1")});
    // The repeated tick of o2 adds nothing, so second 1 gives one entry with a single option.
    ASSERT_EQ(t.entries.size(), 2u);
    const auto& second = std::get<TimelineAnswer>(t.entries[1].kind);
    EXPECT_EQ(std::get<TimelineAnswer>(t.entries[0].kind).outcome, QuestionOutcome::Wrong);  // all or nothing
    // Options are listed in the order they were ticked, not in paper order.
    EXPECT_EQ(second.selection, (std::vector<std::string>{"q2-o2", "q2-o1"}));
    EXPECT_EQ(second.outcome, QuestionOutcome::Right);
    // Completing a half-right selection counts as correcting a wrong one, since the half was
    // judged Wrong.
    EXPECT_EQ(second.change, AnswerChange::CorrectsWrong);
}

TEST(Timeline, Departures) {
    // A departure makes an entry once a return or the hand-in closes it. A second departure while
    // away is ignored, so the time runs from the first: 130 - 100 = 30. The hand-in closes with no
    // duration, and a departure nothing closes is neither listed nor counted. A return dated
    // before its departure gives 0, where unsigned 80 - 90 would wrap.
    struct Case {
        const char* what;
        std::vector<CopyEvent> events;
        std::vector<TimelineEntry> entries;
        std::uint32_t exits, away;
    } cases[] = {
        {"back after 30",
         {win(100, CopyEventKind::WindowLeft), win(130, CopyEventKind::WindowBack)},
         {{100, TimelineAway{30, true}}},
         1,
         30},
        {"left twice",
         {win(100, CopyEventKind::WindowLeft), win(110, CopyEventKind::WindowLeft),
          win(130, CopyEventKind::WindowBack)},
         {{100, TimelineAway{30, true}}},
         1,
         30},
        {"never back",
         {win(200, CopyEventKind::WindowLeft), win(260, CopyEventKind::Finished)},
         {{200, TimelineAway{0, false}}, {260, TimelineHandIn{}}},
         1,
         0},
        {"back in the same second",
         {win(200, CopyEventKind::WindowLeft), win(200, CopyEventKind::WindowBack),
          win(260, CopyEventKind::Finished)},
         {{200, TimelineAway{0, true}}, {260, TimelineHandIn{}}},
         1,
         0},
        {"back without leaving", {win(50, CopyEventKind::WindowBack)}, {}, 0, 0},
        {"back before leaving",
         {win(90, CopyEventKind::WindowLeft), win(80, CopyEventKind::WindowBack)},
         {{90, TimelineAway{0, true}}},
         1,
         0},
        {"still away at the end", {win(90, CopyEventKind::WindowLeft)}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const CopyTimeline t = timeline(c.events);
        // The case's label is printed on failure, as the loop alone would not tell which one
        // broke.
        EXPECT_EQ(t.entries, c.entries) << c.what;
        EXPECT_EQ(t.exits, c.exits) << c.what;
        EXPECT_EQ(t.seconds_away, c.away) << c.what;
    }
}

TEST(Timeline, SortedBySecondStably) {
    const CopyTimeline t =
        timeline({sel(40, "q1", "1"), win(40, CopyEventKind::WindowLeft), sel(12, "q2", "3"),
                  win(41, CopyEventKind::WindowBack), sel(40, "zz", "x")});
    // Five events give four entries, because leaving and coming back share one. The input is out
    // of order: the entry at 12 moves to the front, and the three at 40 keep the order in which
    // they were made.
    ASSERT_EQ(t.entries.size(), 4u);
    EXPECT_EQ(t.entries[0].second, 12u);
    EXPECT_TRUE(std::holds_alternative<TimelineAnswer>(t.entries[1].kind));
    EXPECT_TRUE(std::holds_alternative<TimelineAway>(t.entries[2].kind));  // made at 41, sorted at 40
    const auto& unknown = std::get<TimelineAnswer>(t.entries[3].kind);
    // Question numbers start at 1, so 0 marks an id the paper does not have. Its answer is kept
    // and judged Wrong.
    EXPECT_EQ(unknown.question_number, 0u);
    EXPECT_EQ(unknown.outcome, QuestionOutcome::Wrong);
    EXPECT_EQ(std::get<TimelineAnswer>(t.entries[0].kind).question_number, 2u);
}

TEST(Timeline, UnknownQuestionChangesCountWrongToWrong) {
    const CopyTimeline t = timeline({sel(1, "zz", "1"), desel(2, "zz", "1"), sel(2, "zz", "2")});
    // No option of an unknown question can be right, so going from one to another is wrong to
    // wrong.
    EXPECT_EQ(t.wrong_to_wrong, 1u);
}

}  // namespace
