/*
 * Checks budget, remaining time, warning, pace and the behind latch on small papers with a fixed
 * question order. The tests set `elapsed` by hand instead of ticking, and answer questions through
 * toggle_option so that the answered count stays right. clock_state takes the latch as an argument
 * and leaves the session alone, while refresh_clock stores the new latch in it. Tests of the latch
 * therefore depend on the order of their steps.
 */
#include "kiv/engine/clock.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace kiv::engine {
namespace {

using kiv::format::Paper;
using kiv::format::TimeExtension;

// With both shuffles off, question i of the session is "q" plus i, and its first shown option is
// the correct one.
Paper paper_of(std::uint32_t minutes, int questions) {
    Paper p;
    p.duration = minutes;
    p.shuffle_questions = false;
    p.shuffle_options = false;
    for (int i = 0; i < questions; ++i) p.questions.push_back(testing::four("q" + std::to_string(i)));
    return p;
}

// The budget is the minutes in seconds, enlarged by the extension: 30 min is 1800 s, and a third
// more makes 2400. Unlimited gives 0, the same as a paper without a duration. Results too large
// for 32 bits stop at kMaxSeconds instead of wrapping.
TEST(ClockState, BudgetUnderEveryExtension) {
    const struct {
        std::uint32_t minutes;
        TimeExtension ext;
        std::uint32_t budget;
    } cases[] = {
        {30, TimeExtension::None, 1800},
        {30, TimeExtension::Third, 2400},
        {30, TimeExtension::Half, 2700},
        {30, TimeExtension::Double, 3600},
        {30, TimeExtension::Unlimited, 0},
        {1, TimeExtension::Third, 80},
        {1, TimeExtension::Half, 90},
        {1, TimeExtension::Double, 120},
        {0, TimeExtension::None, 0},
        {0, TimeExtension::Third, 0},
        {0, TimeExtension::Half, 0},
        {0, TimeExtension::Double, 0},
        {0, TimeExtension::Unlimited, 0},
        // 71582788 min is 4294967280 s, the last that fits.
        {71582788, TimeExtension::None, 4294967280u},
        {71582789, TimeExtension::None, kMaxSeconds},
        {71582788, TimeExtension::Third, kMaxSeconds},
        {35791394, TimeExtension::Double, 4294967280u},  // 2147483640 s doubled
        {35791395, TimeExtension::Double, kMaxSeconds},  // 2147483700 s doubled
    };
    for (const auto& c : cases) {
        const Paper p = paper_of(c.minutes, 1);
        ExamSession s = start_session(p, testing::package_id(), "Ann");
        // Set after the start, because start_session takes no extension and leaves the field at
        // its default.
        s.extension = c.ext;
        EXPECT_EQ(clock_state(p, s, false).budget, c.budget) << c.minutes << " min, extension " << int(c.ext);
    }
}

// Ticks the first option of the first `n` questions.
void answer(ExamSession& s, const Paper& p, std::size_t n) {
    // toggle_option works on the current question only, so the position is moved along and put
    // back at the end.
    const std::size_t keep = s.current;
    for (std::size_t i = 0; i < n; ++i) {
        s.current = i;
        // A second toggle would untick the option. Skipping answered questions lets a test call
        // this again with a larger n: 2 and then 3 adds one answer.
        if (s.questions[i].ticked.empty()) toggle_option(s, p, s.questions[i].shown[0]);
    }
    s.current = keep;
}

TEST(ClockState, NoDurationGivesZeroesAndNoPace) {
    for (TimeExtension ext : {TimeExtension::None, TimeExtension::Third, TimeExtension::Half,
                              TimeExtension::Double, TimeExtension::Unlimited}) {
        const Paper p = paper_of(0, 3);
        ExamSession s = start_session(p, testing::package_id(), "Ann");
        s.extension = ext;
        // A large elapsed time shows that no overtime is counted when there is no budget.
        s.elapsed = 5000;
        for (bool latch : {false, true}) {
            const ClockState c = clock_state(p, s, latch);
            // A budget of 0 makes clock_state return early, so the latch comes back as it was
            // passed in.
            EXPECT_EQ(c, (ClockState{0, 0, 0, 0, false, false, latch}));
        }
        EXPECT_FALSE(pace_status(s, p).has_value());
    }
}

TEST(ClockState, UnlimitedAndEmptyPaperHaveNoClock) {
    Paper p = paper_of(10, 3);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.elapsed = 100;
    s.extension = TimeExtension::Unlimited;
    // Elapsed time leaves no trace here: the result equals a default ClockState.
    EXPECT_EQ(clock_state(p, s, false), ClockState{});
    EXPECT_FALSE(pace_status(s, p).has_value());

    const Paper empty = paper_of(10, 0);
    ExamSession e = start_session(empty, testing::package_id(), "Ann");
    e.elapsed = 100;
    const ClockState c = clock_state(empty, e, false);
    // The budget is filled in before the early return for an empty paper, so it still reads 10
    // times 60.
    EXPECT_EQ(c.budget, 600u);
    // 100 s have elapsed, yet neither field is filled in, because the return for an empty paper
    // comes first.
    EXPECT_EQ(c.remaining + c.over, 0u);
    EXPECT_FALSE(pace_status(e, empty).has_value());
}

// The warning needs a budget above 300 s, so a five-minute exam never shows it. With six minutes
// it starts at 60 s, when exactly 300 remain, lasts through 359 and ends at 360, when the time is
// used up.
TEST(ClockState, FiveMinuteWarning) {
    const struct {
        std::uint32_t minutes;
        std::uint32_t elapsed;
        bool warn;
    } cases[] = {
        {5, 0, false}, {5, 1, false},  {5, 299, false}, {5, 300, false},  {5, 400, false},   {6, 59, false},
        {6, 60, true}, {6, 359, true}, {6, 360, false}, {6, 1000, false}, {30, 1499, false}, {30, 1500, true},
    };
    for (const auto& c : cases) {
        const Paper p = paper_of(c.minutes, 2);
        ExamSession s = start_session(p, testing::package_id(), "Ann");
        s.elapsed = c.elapsed;
        EXPECT_EQ(clock_state(p, s, false).warn, c.warn) << c.minutes << " min at " << c.elapsed;
    }
}

// Steps over the end of a 600 s budget: one second left, exactly spent, then overtime.
TEST(ClockState, RemainingAndOver) {
    const Paper p = paper_of(10, 4);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.elapsed = 599;
    ClockState c = clock_state(p, s, false);
    EXPECT_EQ(c.remaining, 1u);
    EXPECT_EQ(c.over, 0u);

    s.elapsed = 600;  // budget spent: no pace any more
    c = clock_state(p, s, false);
    EXPECT_EQ(c.remaining, 0u);
    EXPECT_EQ(c.over, 0u);
    // No question is answered, so a pace still being computed would give -600 here; 0 shows that
    // it has stopped.
    EXPECT_EQ(c.lead, 0);
    EXPECT_FALSE(pace_status(s, p).has_value());

    s.elapsed = 725;
    c = clock_state(p, s, true);
    EXPECT_EQ(c.remaining, 0u);
    EXPECT_EQ(c.over, 125u);
    EXPECT_TRUE(c.behind);  // kept as given while the clock is not running

    s.elapsed = kMaxSeconds;
    // The largest elapsed value must give plain overtime without wrapping.
    EXPECT_EQ(clock_state(p, s, false).over, kMaxSeconds - 600);
}

// Follows one session through setting, holding and clearing the latch. Each step starts from the
// latch stored by the refresh before it, so the steps cannot be reordered.
TEST(ClockState, PaceLatchWithHysteresis) {
    // 600 s, 10 questions: one question's share is 60 s.
    const Paper p = paper_of(10, 10);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    answer(s, p, 2);

    s.elapsed = 200;
    ClockState c = refresh_clock(s, p);
    // Two answers earn 120 s against 200 used. That is more than one share behind but less than
    // three, so an unset latch stays unset.
    EXPECT_EQ(c.lead, -80);
    EXPECT_FALSE(c.behind);
    EXPECT_FALSE(s.behind);

    s.elapsed = 299;  // 179 s behind: under three shares
    c = refresh_clock(s, p);
    EXPECT_FALSE(c.behind);

    s.elapsed = 300;  // exactly three shares behind
    c = refresh_clock(s, p);
    EXPECT_EQ(c.lead, -180);
    EXPECT_TRUE(c.behind);
    EXPECT_TRUE(c.newly_behind);
    EXPECT_TRUE(s.behind);

    s.elapsed = 301;
    c = refresh_clock(s, p);
    EXPECT_TRUE(c.behind);
    // The stored latch now sends clock_state down its clearing branch, where newly_behind is not
    // set.
    EXPECT_FALSE(c.newly_behind);

    answer(s, p, 3);  // 121 s behind: still latched
    c = refresh_clock(s, p);
    EXPECT_TRUE(c.behind);

    // The clock is put back by one second to land on the boundary: four answers earn 240 s, and
    // 240 - 300 is exactly one share behind. The comparison includes equality, so the latch
    // clears.
    s.elapsed = 300;
    answer(s, p, 4);  // 60 s behind: within one share, cleared
    c = refresh_clock(s, p);
    EXPECT_EQ(c.lead, -60);
    EXPECT_FALSE(c.behind);
    EXPECT_FALSE(c.newly_behind);
    EXPECT_FALSE(s.behind);
}

// A finished session returns before the latch is evaluated. At 10 s elapsed the lead would be -10,
// well within the 60 s share that clears it.
TEST(ClockState, LatchSurvivesWhileTheClockIsStopped) {
    const Paper p = paper_of(10, 10);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.behind = true;
    s.elapsed = 10;  // would clear the latch if the clock were running
    finish_session(s);
    ClockState c = refresh_clock(s, p);
    EXPECT_TRUE(c.behind);
    EXPECT_EQ(c.lead, 0);
    EXPECT_TRUE(s.behind);
    EXPECT_FALSE(pace_status(s, p).has_value());
}

// 7.5 has an exact binary form, so these are true halves and not values close to them. All elapsed
// times lie below the 60 s budget, past which the lead would be 0.
TEST(ClockState, LeadRoundsHalvesAwayFromZero) {
    // 60 s over 8 questions: 7.5 s per question, one answered.
    const Paper p = paper_of(1, 8);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    answer(s, p, 1);
    const struct {
        std::uint32_t elapsed;
        std::int64_t lead;
    } cases[] = {{5, 3}, {10, -3}, {0, 8}, {7, 1}, {8, -1}, {6, 2}};  // 2.5, -2.5, 7.5, 0.5, -0.5, 1.5
    for (const auto& c : cases) {
        s.elapsed = c.elapsed;
        EXPECT_EQ(clock_state(p, s, false).lead, c.lead) << c.elapsed;
    }
}

// The budget of 80 s makes the expected values easy to follow: 20 of 80 is 0.25, and a share is
// 26.67 s, cut to 26 for display but kept whole for the lead.
TEST(PaceStatus, Fields) {
    // Third of 1 min is 80 s; 3 questions.
    const Paper p = paper_of(1, 3);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.extension = TimeExtension::Third;
    s.elapsed = 20;
    s.current = 1;
    // Written directly, since no call in this test counts seconds per question. The helper below
    // restores `current`, so question 1 is still the one reported.
    s.questions[1].seconds = 14;
    answer(s, p, 1);
    const auto pace = pace_status(s, p);
    ASSERT_TRUE(pace.has_value());
    EXPECT_EQ(pace->per_question, 26u);  // 80 / 3 rounded down
    EXPECT_DOUBLE_EQ(pace->used, 0.25);
    EXPECT_EQ(pace->on_current, 14u);
    EXPECT_EQ(pace->lead, 7);  // 26.67 - 20 = 6.67
    // Both functions use the same helpers for the lead and must agree on it.
    EXPECT_EQ(pace->lead, clock_state(p, s, false).lead);

    s.current = 7;  // out of range
    EXPECT_EQ(pace_status(s, p)->on_current, 0u);

    // The last second inside the budget still has a pace; the next one, equal to the budget, has
    // none.
    s.elapsed = 79;
    EXPECT_TRUE(pace_status(s, p).has_value());
    s.elapsed = 80;
    EXPECT_FALSE(pace_status(s, p).has_value());

    const Paper seven = paper_of(5, 7);  // 300 / 7 = 42.86
    const ExamSession q = start_session(seven, testing::package_id(), "Ann");
    EXPECT_EQ(pace_status(q, seven)->per_question, 42u);
}

// Compares whole sessions, so any other field touched by refresh_clock would fail the test.
// Nothing is answered after 400 s, which is beyond three shares of 60 s, so the latch must be set.
TEST(RefreshClock, OnlyWritesTheLatch) {
    const Paper p = paper_of(10, 10);
    ExamSession s = start_session(p, testing::package_id(), "Ann");
    s.elapsed = 400;
    // Copied after `elapsed` is set, which leaves the latch as the one expected difference.
    ExamSession expected = s;
    expected.behind = true;
    refresh_clock(s, p);
    EXPECT_EQ(s, expected);
}

}  // namespace
}  // namespace kiv::engine
