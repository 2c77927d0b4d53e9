/*
 * Checks the rules by which an exam session changes: cleaning the name, ticking options, leaving
 * the window, gaps between runs, jumping to flagged questions and finishing. Tests set fields such
 * as elapsed and current directly before a call, because the engine functions take the time and
 * the position from the session itself. Many expectations compare the events list, where both
 * order and time stamps count. Once a session is finished, ticks, window notes and gaps must leave
 * it unchanged. The last two tests need no session, only a paper or a question.
 */
#include "kiv/engine/session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"

namespace kiv::engine {
namespace {

using kiv::format::CopyEvent;
using kiv::format::CopyEventKind;
using kiv::format::Paper;
using testing::four;
using Ids = std::vector<std::string>;

TEST(NormalizeName, WhiteSpaceRuns) {
    // An inner run becomes one plain space even when it mixes characters: the line separator
    // followed by U+205F gives a single space. In "A\xFF B" the space also ends the hex escape,
    // which would otherwise take in the B as a digit.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"  Ann\t  Lee\n", "Ann Lee"},
        {"   \t", ""},
        {"", ""},
        {"Ann\u00A0Lee", "Ann Lee"},                    // no-break space
        {"\u3000Ann\u2028\u205FLee\u0085", "Ann Lee"},  // ideographic space, line separator, NEL
        {"ann LEE", "ann LEE"},                         // case kept
        {"Zoë  Ça", "Zoë Ça"},
        {"A\xFF B", "A\xFF B"},            // bytes that are not UTF-8 are kept, not taken for space
        {"Ann\u200BLee", "Ann\u200BLee"},  // zero-width space is not White_Space
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_name(c.in), c.out) << c.in;
}

// Shuffling is off so that tests can rely on positions: question 0 is "single", question 1 is
// "multi", and options are shown in the order o1 to o4. "multi" has two correct options, which
// makes it accept several ticks.
Paper sample_paper() {
    Paper p;
    p.shuffle_questions = false;
    p.shuffle_options = false;
    p.questions = {four("single"), four("multi", "", {1, 3})};
    return p;
}

// Gives the braced list a type, since EXPECT_EQ cannot compare against a bare one, and its
// parentheses keep the commas from splitting the macro's arguments.
std::vector<CopyEvent> events(std::initializer_list<CopyEvent> e) {
    return e;
}
// Window and Finished events carry no question or option, hence the empty defaults.
CopyEvent ev(std::uint32_t t, CopyEventKind k, std::string q = {}, std::string o = {}) {
    return {t, k, q, o};
}

TEST(StartSession, FreshState) {
    const ExamSession s = start_session(sample_paper(), testing::package_id(3), "  Ann   Lee ");
    EXPECT_EQ(s.package_id, testing::package_id(3));
    EXPECT_EQ(s.name, "Ann Lee");
    ASSERT_EQ(s.questions.size(), 2u);
    EXPECT_EQ(s.questions[0].question_id, "single");
    EXPECT_EQ(s.questions[0].shown, (Ids{"single-o1", "single-o2", "single-o3", "single-o4"}));
    for (const QuestionState& q : s.questions) {
        EXPECT_TRUE(q.ticked.empty());
        EXPECT_EQ(q.seconds, 0u);
        EXPECT_FALSE(q.flagged || q.reported);
    }
    EXPECT_EQ(s.current, 0u);
    EXPECT_EQ(s.elapsed + s.departures + s.away, 0u);
    EXPECT_FALSE(s.finished || s.behind);
    EXPECT_EQ(s.extension, kiv::format::TimeExtension::None);
    EXPECT_TRUE(s.events.empty());
}

TEST(ToggleOption, SingleAnswerKeepsOneTick) {
    const Paper p = sample_paper();
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.elapsed = 12;
    EXPECT_TRUE(toggle_option(s, p, "single-o1"));
    s.elapsed = 20;
    EXPECT_TRUE(toggle_option(s, p, "single-o2"));
    EXPECT_EQ(s.questions[0].ticked, Ids{"single-o2"});
    // Replacing a tick is logged as two events, the Deselect first, both stamped with the elapsed
    // time of the second click, 20.
    EXPECT_EQ(s.events, events({ev(12, CopyEventKind::Select, "single", "single-o1"),
                                ev(20, CopyEventKind::Deselect, "single", "single-o1"),
                                ev(20, CopyEventKind::Select, "single", "single-o2")}));
    EXPECT_EQ(count_answered(s), 1u);

    // Ticking the ticked option again leaves the question blank.
    EXPECT_TRUE(toggle_option(s, p, "single-o2"));
    EXPECT_TRUE(s.questions[0].ticked.empty());
    EXPECT_EQ(s.events.back(), ev(20, CopyEventKind::Deselect, "single", "single-o2"));
    EXPECT_EQ(count_answered(s), 0u);
}

TEST(ToggleOption, MultipleAnswerKeepsTickOrder) {
    const Paper p = sample_paper();
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    // toggle_option looks for the option only in the current question, so the position has to move
    // before "multi" can be ticked.
    s.current = 1;
    EXPECT_TRUE(toggle_option(s, p, "multi-o3"));
    EXPECT_TRUE(toggle_option(s, p, "multi-o1"));
    // Ticks are kept in the order they were made, o3 before o1, not in the order shown.
    EXPECT_EQ(s.questions[1].ticked, (Ids{"multi-o3", "multi-o1"}));
    EXPECT_TRUE(toggle_option(s, p, "multi-o3"));
    EXPECT_EQ(s.questions[1].ticked, Ids{"multi-o1"});
    EXPECT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events.back(), ev(0, CopyEventKind::Deselect, "multi", "multi-o3"));
    EXPECT_EQ(count_answered(s), 1u);
}

TEST(ToggleOption, QuestionMissingFromThePaperIsSingleAnswer) {
    const Paper p = sample_paper();
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.current = 1;
    // The session still holds "multi" with its shown options, but the paper can no longer say that
    // it takes several answers. The second tick therefore replaces the first, where the full paper
    // would have kept both.
    Paper without_multi = p;
    without_multi.questions.pop_back();
    EXPECT_TRUE(toggle_option(s, without_multi, "multi-o1"));
    EXPECT_TRUE(toggle_option(s, without_multi, "multi-o3"));
    EXPECT_EQ(s.questions[1].ticked, Ids{"multi-o3"});
}

TEST(ToggleOption, Refusals) {
    const Paper p = sample_paper();
    const ExamSession fresh = start_session(p, testing::package_id(), "Ann");
    struct Case {
        const char* what;
        void (*prepare)(ExamSession&);
        const char* option;
    };
    // The sample paper has two questions, so current 2 is the first index out of range. "single-o"
    // matches only the start of the shown ids and must not be taken for one of them.
    const Case cases[] = {
        {"option of another question", [](ExamSession&) {}, "multi-o1"},
        {"unknown option", [](ExamSession&) {}, "single-o9"},
        {"prefix of a shown id", [](ExamSession&) {}, "single-o"},
        {"current out of range", [](ExamSession& s) { s.current = 2; }, "single-o1"},
        {"finished", [](ExamSession& s) { finish_session(s); }, "single-o1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExamSession s = fresh;
        c.prepare(s);
        // Taken after prepare, because finishing changes the session itself; only the refused
        // toggle is being measured.
        const ExamSession before = s;
        EXPECT_FALSE(toggle_option(s, p, c.option));
        EXPECT_EQ(s, before);
    }

    ExamSession empty = start_session(Paper{}, testing::package_id(), "Ann");
    EXPECT_TRUE(empty.questions.empty());
    EXPECT_EQ(empty.current, 0u);
    EXPECT_FALSE(toggle_option(empty, Paper{}, "x"));
}

TEST(WindowEvents, DeparturesAndReturns) {
    ExamSession s = start_session(sample_paper(), testing::package_id(), "Ann");
    s.elapsed = 30;
    note_window_left(s);
    s.elapsed = 37;
    // The length of the absence is passed in and added to away. Elapsed stays at the 37 set above,
    // so the caller has to advance it.
    note_window_back(s, 7);
    EXPECT_EQ(s.departures, 1u);
    EXPECT_EQ(s.away, 7u);
    EXPECT_EQ(s.elapsed, 37u);
    EXPECT_EQ(s.events, events({ev(30, CopyEventKind::WindowLeft), ev(37, CopyEventKind::WindowBack)}));

    // 10 more seconds would pass the limit by 8; away stops at kMaxSeconds instead of wrapping
    // round.
    s.away = kMaxSeconds - 2;
    note_window_back(s, 10);
    EXPECT_EQ(s.away, kMaxSeconds);

    finish_session(s);
    const ExamSession done = s;
    note_window_left(s);
    note_window_back(s, 5);
    EXPECT_EQ(s, done);
}

TEST(AccountGap, Cases) {
    const ExamSession base = start_session(sample_paper(), testing::package_id(), "Ann");

    // With elapsed still 0 the exam has not begun, so even a gap of 120 leaves no trace.
    ExamSession never_started = base;
    account_gap(never_started, 120);
    EXPECT_EQ(never_started, base);

    ExamSession s = base;
    s.elapsed = 50;
    ExamSession zero_gap = s;
    account_gap(zero_gap, 0);
    EXPECT_EQ(zero_gap, s);

    // The gap is recorded as if the window had been left at 50 and regained at 50 + 120 = 170,
    // which also counts as one departure.
    account_gap(s, 120);
    EXPECT_EQ(s.departures, 1u);
    EXPECT_EQ(s.elapsed, 170u);
    EXPECT_EQ(s.away, 120u);
    EXPECT_EQ(s.events, events({ev(50, CopyEventKind::WindowLeft), ev(170, CopyEventKind::WindowBack)}));

    // Closed while away: only the return is added.
    ExamSession left = base;
    left.elapsed = 40;
    note_window_left(left);
    toggle_option(left, sample_paper(), "single-o1");  // a later non-window event does not matter
    // The last window event is the departure at 40, so a second one must not be counted. The three
    // events are WindowLeft, Select and WindowBack, the last at 40 + 10 = 50.
    account_gap(left, 10);
    EXPECT_EQ(left.departures, 1u);
    EXPECT_EQ(left.elapsed, 50u);
    EXPECT_EQ(left.away, 10u);
    EXPECT_EQ(left.events.back(), ev(50, CopyEventKind::WindowBack));
    EXPECT_EQ(left.events.size(), 3u);

    // Elapsed and away have different room left, 5 and 1, and each stops at the limit on its own.
    // The return event is stamped with the limited time.
    ExamSession full = base;
    full.elapsed = kMaxSeconds - 5;
    full.away = kMaxSeconds - 1;
    account_gap(full, 100);
    EXPECT_EQ(full.elapsed, kMaxSeconds);
    EXPECT_EQ(full.away, kMaxSeconds);
    EXPECT_EQ(full.events.back(), ev(kMaxSeconds, CopyEventKind::WindowBack));

    ExamSession done = s;
    finish_session(done);
    const ExamSession before = done;
    account_gap(done, 30);
    EXPECT_EQ(done, before);
}

TEST(NextFlagged, SearchesCyclicallyCurrentLast) {
    Paper p;
    for (const char* id : {"a", "b", "c", "d"}) p.questions.push_back(four(id));
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.current = 2;
    EXPECT_FALSE(next_flagged(s));
    EXPECT_EQ(s.current, 2u);
    EXPECT_EQ(count_flagged(s), 0u);

    // The current question is searched last but not left out, so when it is the only flagged one
    // the call succeeds without moving.
    s.questions[2].flagged = true;
    EXPECT_TRUE(next_flagged(s));
    EXPECT_EQ(s.current, 2u);

    // From 2 the search visits 3, 0 and then 1, where it stops. From 1 the next flagged question
    // is 2.
    s.questions[1].flagged = true;
    EXPECT_TRUE(next_flagged(s));  // wraps past the end
    EXPECT_EQ(s.current, 1u);
    EXPECT_TRUE(next_flagged(s));
    EXPECT_EQ(s.current, 2u);
    EXPECT_EQ(count_flagged(s), 2u);

    ExamSession empty = start_session(Paper{}, testing::package_id(), "Ann");
    EXPECT_FALSE(next_flagged(empty));
}

TEST(FinishSession, TwiceGivesEqualRecords) {
    const Paper p = sample_paper();
    ExamSession s = start_session(p, testing::package_id(9), "Ann Lee");
    s.elapsed = 61;
    toggle_option(s, p, "single-o4");
    s.questions[0].seconds = 40;
    s.questions[1].reported = true;
    s.questions[1].flagged = true;
    s.extension = kiv::format::TimeExtension::Half;
    note_window_left(s);
    // A return after zero seconds adds an event but no time away.
    note_window_back(s, 0);

    const auto first = finish_session(s);
    EXPECT_TRUE(s.finished);
    // The first call changes the session by adding the Finished event. The second must build the
    // same record without adding another, so asking for the result again does no harm.
    const auto second = finish_session(s);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::count_if(s.events.begin(), s.events.end(),
                            [](const CopyEvent& e) { return e.kind == CopyEventKind::Finished; }),
              1);

    EXPECT_EQ(first.package_id, testing::package_id(9));
    EXPECT_EQ(first.name, "Ann Lee");
    EXPECT_EQ(first.elapsed, 61u);
    EXPECT_EQ(first.departures, 1u);
    EXPECT_EQ(first.extension, kiv::format::TimeExtension::Half);
    ASSERT_EQ(first.answers.size(), 2u);
    EXPECT_EQ(first.answers[0], (kiv::format::CopyAnswer{"single", {"single-o4"}, 40, false}));
    // A question left blank still gets its entry, with no ticks and 0 seconds, so answers line up
    // with the session's questions.
    EXPECT_EQ(first.answers[1], (kiv::format::CopyAnswer{"multi", {}, 0, true}));
    EXPECT_EQ(first.events.back(), ev(61, CopyEventKind::Finished));
    EXPECT_EQ(first.events, s.events);
}

TEST(ScoringAdvice, Classes) {
    // With one point for a right answer, a blind guess among four at penalty 1 averages 0.25 -
    // 0.75 = -0.5. That is worse than a blank costing 0.25 (advice 2) but better than one costing
    // 0.6 (advice 1). With free blanks the break-even penalty for four options is 1/3; 0.335 is
    // still treated as even, while 0.34 gives advice 3.
    const struct {
        float penalty;
        float blank;
        int options;
        int advice;
    } cases[] = {
        {0.0f, 0.0f, 4, 0},  {0.0f, 0.5f, 4, 1},  {0.25f, 0.0f, 4, 1}, {0.335f, 0.0f, 4, 1},
        {0.34f, 0.0f, 4, 3}, {1.0f, 0.25f, 4, 2}, {1.0f, 0.0f, 4, 3},  {1.0f, 0.6f, 4, 1},
        {1.0f, 0.0f, 2, 1},  {1.0f, 0.0f, 1, 1},  // fewer than two options counts as two
    };
    for (const auto& c : cases) {
        Paper p;
        p.penalty = c.penalty;
        p.unanswered_penalty = c.blank;
        // Only the number of options matters here, so they all share the same text.
        std::vector<std::string> texts(static_cast<std::size_t>(c.options), "x");
        p.questions = {testing::question("q", "", texts)};
        EXPECT_EQ(scoring_advice(p), c.advice) << c.penalty << " " << c.blank << " " << c.options;
    }
}

TEST(IncompleteAnswer, ExpectedCounts) {
    // The announced number, 3, takes precedence over the single correct option. No tick at all is
    // a blank answer, not an incomplete one.
    auto announced = four("q", "", {1});
    announced.answers = 3;
    EXPECT_FALSE(is_incomplete_answer(announced, 0));
    EXPECT_TRUE(is_incomplete_answer(announced, 1));
    EXPECT_TRUE(is_incomplete_answer(announced, 2));
    EXPECT_FALSE(is_incomplete_answer(announced, 3));

    // Precedence works downwards too: two options are correct, but one tick is enough because one
    // answer is announced.
    auto one = four("q", "", {1, 2});
    one.answers = 1;
    EXPECT_FALSE(is_incomplete_answer(one, 1));

    // Without an announced number, the count of correct options sets how many ticks are expected.
    const auto two_correct = four("q", "", {1, 2});
    EXPECT_TRUE(is_incomplete_answer(two_correct, 1));
    EXPECT_FALSE(is_incomplete_answer(two_correct, 2));
}

}  // namespace
}  // namespace kiv::engine
