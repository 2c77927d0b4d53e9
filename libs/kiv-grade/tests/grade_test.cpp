/*
 * Checks scoring, grading, look-up and display on small papers built in memory. Two helpers give
 * questions and answers the same option ids, numbered from 1, so that a test can write a pick as a
 * bare number. Tables cover the pure functions with their limits; the later tests grade whole
 * copies, and some compare two ways to the same grade or check the look-up against a plain search.
 * Most floating-point results are compared exactly, which works because the expected values are
 * written as the same single-precision steps.
 */
#include "kiv/grade/grade.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/testing/growth.hpp"

namespace {

using kiv::format::AnswerOption;
using kiv::format::CopyAnswer;
using kiv::format::Paper;
using kiv::format::Question;
using kiv::format::Theme;
using kiv::format::TimeExtension;
using namespace kiv::grade;

// A question with options "<id>-o1".."<id>-oN"; `key` says which are correct.
Question question(const std::string& id, const std::string& theme, const std::string& key) {
    Question q;
    q.id = id;
    q.theme_id = theme;
    // Ids count from 1 but bit positions from 0: option "-o3" is bit 2 of a `PickedOptions`.
    for (std::size_t i = 0; i < key.size(); ++i) {
        AnswerOption o;
        o.id = id + "-o" + std::to_string(i + 1);
        o.text = "option " + std::to_string(i + 1);
        // A character other than 'x' makes a wrong option: "x.x." has options 1 and 3 correct.
        o.correct = key[i] == 'x';
        q.options.push_back(o);
    }
    return q;
}

CopyAnswer answer(const std::string& qid, std::vector<std::string> picks, std::uint32_t seconds = 0) {
    CopyAnswer a;
    a.question_id = qid;
    // An empty pick stays an empty id and does not become "<qid>-o".
    for (const std::string& p : picks) a.option_ids.push_back(p.empty() ? p : qid + "-o" + p);
    a.seconds = seconds;
    return a;
}

TEST(AllowedTime, ExtensionsAndSaturation) {
    // 71582788 minutes is the longest duration whose seconds fit, 4294967280; one minute more
    // would give 4294967340 and is clamped. The widened value is clamped too: 50000000 minutes
    // with Half would be 4500000000, while 40000000 with Third is 2400000000 + 800000000 and still
    // fits.
    struct Case {
        std::uint32_t minutes;
        TimeExtension ext;
        std::uint32_t allowed;
    } cases[] = {
        {10, TimeExtension::None, 600},
        {10, TimeExtension::Third, 800},
        {10, TimeExtension::Half, 900},
        {10, TimeExtension::Double, 1200},
        {10, TimeExtension::Unlimited, 0},
        {7, TimeExtension::Third, 560},
        {0, TimeExtension::None, 0},
        {0, TimeExtension::Double, 0},
        {1, TimeExtension::Third, 80},
        {71582788, TimeExtension::None, 4294967280u},
        {71582789, TimeExtension::None, 4294967295u},
        {71582788, TimeExtension::Double, 4294967295u},
        {50000000, TimeExtension::Half, 4294967295u},
        {40000000, TimeExtension::Third, 3200000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allowed_seconds(c.minutes, c.ext), c.allowed) << c.minutes << " " << int(c.ext);
}

TEST(AllowedTime, OvertimeInGrade) {
    Paper p;
    p.duration = 10;
    // The limit itself is on time; the next second is the first one over.
    EXPECT_EQ(grade_copy(p, {}, 600, TimeExtension::None).overtime, 0u);
    EXPECT_EQ(grade_copy(p, {}, 601, TimeExtension::None).overtime, 1u);
    EXPECT_EQ(grade_copy(p, {}, 601, TimeExtension::None).allowed, 600u);
    // Unlimited gives an `allowed` of 0, which must read as no limit and not as a limit of zero
    // seconds. A paper without a duration takes the same path below.
    EXPECT_EQ(grade_copy(p, {}, 100000, TimeExtension::Unlimited).overtime, 0u);
    p.duration = 0;
    EXPECT_EQ(grade_copy(p, {}, 4294967295u, TimeExtension::None).overtime, 0u);
}

TEST(ScoreQuestion, Table) {
    const Question three = question("q", "", "xxx.");  // three right, one wrong
    const Question none = question("n", "", "..");
    // A bad pick cancels a good one under partial scoring: options 1, 2 and 4 give (2 - 1) / 3,
    // and all four give (3 - 1) / 3. Without it the same picks score 0, as one bad pick is enough
    // to fail.
    struct Case {
        const Question* q;
        std::vector<std::string> chosen;
        bool partial;
        QuestionOutcome outcome;
        float score;
    } cases[] = {
        {&three, {}, true, QuestionOutcome::Blank, 0.0f},
        {&three, {"q-o1", "q-o2", "q-o4"}, true, QuestionOutcome::Partial, 1.0f / 3.0f},
        {&three, {"q-o1", "q-o2", "q-o4"}, false, QuestionOutcome::Wrong, 0.0f},
        {&three, {"q-o1", "q-o2", "q-o3", "q-o4"}, true, QuestionOutcome::Partial, 2.0f / 3.0f},
        {&three, {"q-o1", "q-o2", "q-o3", "q-o4"}, false, QuestionOutcome::Wrong, 0.0f},
        {&three, {"q-o1", "q-o2", "q-o3"}, false, QuestionOutcome::Right, 1.0f},
        {&three, {"q-o3", "q-o1", "q-o2"}, true, QuestionOutcome::Right, 1.0f},
        // A repeated id counts once: still two of three, not three.
        {&three, {"q-o1", "q-o1", "q-o2"}, true, QuestionOutcome::Partial, 2.0f / 3.0f},
        {&three, {"q-o1", "q-o1", "q-o2"}, false, QuestionOutcome::Wrong, 0.0f},
        // Unknown ids are bad picks.
        {&three, {"q-o1", "zzz"}, true, QuestionOutcome::Wrong, 0.0f},
        {&three, {"q-o4", "q-o4"}, true, QuestionOutcome::Wrong, 0.0f},
        {&none, {"n-o1"}, true, QuestionOutcome::Wrong, 0.0f},
        {&none, {"n-o1"}, false, QuestionOutcome::Wrong, 0.0f},
        // Byte equality: no case folding.
        {&three, {"Q-O1", "Q-O2", "Q-O3"}, false, QuestionOutcome::Wrong, 0.0f},
    };
    for (const Case& c : cases) {
        const QuestionScore s = score_question(*c.q, c.chosen, c.partial);
        EXPECT_EQ(s.outcome, c.outcome) << c.chosen.size();
        // Exact comparison holds because the expected value is the same single division of small
        // whole numbers.
        EXPECT_EQ(s.score, c.score) << c.chosen.size();
    }
}

// A copy is outside input: a forged answer listing a great many option ids is
// scored in linear time, with its repeats still counted once.
TEST(ScoreQuestion, LongListsOfChosenIds) {
    const Question three = question("q", "", "xxx.");
    // The one correct id comes last, so the whole list has to be walked before it counts.
    const auto forged = [](std::size_t n) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < n; ++i) ids.push_back("forged-" + std::to_string(i));
        ids.push_back("q-o1");
        return ids;
    };
    const auto score = [&](const std::vector<std::string>& ids) { return score_question(three, ids, true); };
    // The list grows 64 times, from 2000 to 128000 ids; checking pairs would grow about 64 x 64 =
    // 4096 times. Both sizes are far above 32, so the hash set is what gets measured.
    EXPECT_LT(kiv::testing::growth(forged, score, 2000, 128000), kiv::testing::linear_growth_bound(64));
    // One good pick against 150000 bad ones: the score stops at 0 and does not go negative.
    EXPECT_EQ(score(forged(150000)), (QuestionScore{QuestionOutcome::Wrong, 0.0f}));

    // A thousand entries but two distinct ids, so 2 of 3 correct options are found. This repeats
    // the duplicate check of the table on the hash set branch.
    std::vector<std::string> repeats;
    for (int i = 0; i < 1000; ++i) repeats.push_back(i % 2 ? "q-o1" : "q-o2");
    EXPECT_EQ(score_question(three, repeats, true), (QuestionScore{QuestionOutcome::Partial, 2.0f / 3.0f}));
    repeats.push_back("q-o3");
    EXPECT_EQ(score_question(three, repeats, false), (QuestionScore{QuestionOutcome::Right, 1.0f}));
    // Adds the single wrong option: (3 - 1) / 3 brings the score back to two thirds.
    repeats.push_back("q-o4");
    EXPECT_EQ(score_question(three, repeats, true), (QuestionScore{QuestionOutcome::Partial, 2.0f / 3.0f}));
}

TEST(GradeCopy, CountsThemesAndPoints) {
    Paper p;
    p.themes = {Theme{"A", "Alpha", "", ""}, Theme{"B", "Beta", "", ""}};
    p.questions = {question("a1", "A", "x."), question("b1", "B", "x."), question("b2", "B", ".x"),
                   question("free", "", "x.")};
    p.penalty = 0.25f;
    p.unanswered_penalty = 0.5f;
    // Out of paper order, with one question the paper lacks, and "a1" left out: that one must be
    // neither graded nor counted as blank.
    const std::vector<CopyAnswer> answers = {
        answer("b1", {"1"}, 30),
        answer("ghost", {"1"}, 99),
        answer("free", {"2"}, 10),
        answer("b2", {}, 5),
    };
    const CopyGrade g = grade_copy(p, answers, 0, TimeExtension::None);
    EXPECT_EQ(g.answers_seen, 4u);
    EXPECT_EQ(g.right, 1u);
    EXPECT_EQ(g.wrong, 1u);
    EXPECT_EQ(g.blank, 2u);  // b2 and the unknown question
    EXPECT_EQ(g.partial, 0u);
    // 1 - 0.25 x 1 wrong - 0.5 x 1 blank (the unknown question costs nothing).
    EXPECT_EQ(g.points, 0.25f);
    // Three results for four answers, as the unknown question leaves none; the others keep the
    // copy's order.
    ASSERT_EQ(g.results.size(), 3u);
    EXPECT_EQ(g.results[0], (QuestionResult{"b1", 1.0f, 30, QuestionOutcome::Right}));
    EXPECT_EQ(g.results[1], (QuestionResult{"free", 0.0f, 10, QuestionOutcome::Wrong}));
    EXPECT_EQ(g.results[2], (QuestionResult{"b2", 0.0f, 5, QuestionOutcome::Blank}));
    // Theme "A" keeps its row of zeros though no answer fell in it. "B" adds up 30 + 5 = 35
    // seconds, and the 99 seconds of the unknown question reach no tally. The empty theme id gets
    // an appended row of its own.
    ASSERT_EQ(g.themes.size(), 3u);
    EXPECT_EQ(g.themes[0], (ThemeTally{"A", 0, 0, 0, 0, 0, 0.0f, 0}));
    EXPECT_EQ(g.themes[1], (ThemeTally{"B", 1, 0, 0, 1, 2, 1.0f, 35}));
    EXPECT_EQ(g.themes[2], (ThemeTally{"", 0, 0, 1, 0, 1, 0.0f, 10}));
}

TEST(GradeCopy, ThemeOfUnknownIdIsAppendedAtFirstAnswer) {
    Paper p;
    p.themes = {Theme{"A", "", "", ""}};
    p.questions = {question("x", "lost", "x"), question("y", "", "x"), question("a", "A", "x")};
    // "y" is answered before "x" although it comes later in the paper, which tells the order of
    // first answers from the order of questions.
    const CopyGrade g = grade_copy(p, std::vector{answer("y", {"1"}), answer("x", {"1"}), answer("a", {"1"})},
                                   0, TimeExtension::None);
    ASSERT_EQ(g.themes.size(), 3u);
    EXPECT_EQ(g.themes[0].theme_id, "A");
    EXPECT_EQ(g.themes[1].theme_id, "");
    EXPECT_EQ(g.themes[2].theme_id, "lost");
}

TEST(GradeCopy, PenaltyMakesNegativePointsAndRepeatsAreGradedTwice) {
    Paper p;
    p.penalty = 0.5f;
    p.questions = {question("q1", "", "x."), question("q2", "", "x."), question("q3", "", "x.")};
    // Three wrong answers at 0.5 each: 0 - 1.5, with no floor at zero in `points`.
    const std::vector<CopyAnswer> wrong3 = {answer("q1", {"2"}), answer("q2", {"2"}), answer("q3", {"2"})};
    EXPECT_EQ(grade_copy(p, wrong3, 0, TimeExtension::None).points, -1.5f);

    // Answers are not merged by question: the same one given twice earns its point twice and
    // leaves two results.
    const std::vector<CopyAnswer> twice = {answer("q1", {"1"}), answer("q1", {"1"})};
    const CopyGrade g = grade_copy(p, twice, 0, TimeExtension::None);
    EXPECT_EQ(g.right, 2u);
    EXPECT_EQ(g.points, 2.0f);
    EXPECT_EQ(g.results.size(), 2u);
}

TEST(GradeCopy, DuplicateQuestionIdsUseTheFirstQuestion) {
    Paper p;
    // The two questions have opposite keys, so option 1 is right for the first and wrong for the
    // second: the outcome shows which one was used.
    p.questions = {question("d", "", "x."), question("d", "", ".x")};
    const CopyGrade g =
        grade_copy(p, std::vector{answer("x", {"1"}), answer("d", {"1"})}, 0, TimeExtension::None);
    EXPECT_EQ(g.right, 1u);
    const QuestionLookup lookup(p);
    EXPECT_EQ(lookup.find("d"), &p.questions[0]);
    EXPECT_EQ(lookup.position("d"), 0u);
    EXPECT_EQ(lookup.position("d", 1), 0u);  // a hint never skips the first question
    EXPECT_EQ(lookup.position("d", 0), 0u);
    // A hint beyond the paper falls back to the table.
    EXPECT_EQ(lookup.position("d", 99), 0u);
    EXPECT_EQ(lookup.find("e"), nullptr);
    EXPECT_EQ(lookup.position(""), QuestionLookup::npos);
}

// Whatever the paper's size and the hint given, a look-up
// gives the first question of the id, as a search through the paper does:
// ids repeated, ids that are prefixes of others, the empty id, unknown ids.
TEST(GradeCopy, LookupFindsTheFirstQuestionOfEveryIdAtEverySize) {
    // The sizes straddle a step of the table: 64 questions use 128 slots, 65 use 256. Zero has no
    // table at all.
    for (const std::size_t n : {0u, 1u, 2u, 3u, 17u, 64u, 65u, 300u}) {
        SCOPED_TRACE(n);
        Paper p;
        for (std::size_t i = 0; i < n; ++i) {
            // Every seventh question repeats an earlier id, every fifth has the
            // empty id; "q1" is a prefix of "q10".
            const std::string id = i % 7 == 6 ? "q" + std::to_string(i / 2) : "q" + std::to_string(i);
            // The empty id wins where both rules apply: question 34 is a seventh and a fifth at
            // once.
            p.questions.push_back(question(i % 5 == 4 ? "" : id, "", "x."));
        }
        // The reference result: a plain search in paper order, which stops at the first match.
        const auto first = [&](std::string_view id) {
            for (std::size_t i = 0; i < p.questions.size(); ++i)
                if (p.questions[i].id == id) return i;
            return QuestionLookup::npos;
        };
        // Ids to miss: a bare prefix, a number past the largest paper, another letter case. The
        // empty id is absent too up to size 3, since question 4 is the first to have it.
        std::vector<std::string> ids = {"", "q", "zz", "q1000", "Q1"};
        for (const auto& q : p.questions) ids.push_back(q.id);
        const QuestionLookup lookup(p);
        for (const std::string& id : ids) {
            const std::size_t want = first(id);
            EXPECT_EQ(lookup.position(id), want) << id;
            EXPECT_EQ(lookup.find(id), want == QuestionLookup::npos ? nullptr : &p.questions[want]) << id;
            // For an absent id `want` is npos and `want + 1` wraps to 0, so both ends of the range
            // are tried as hints; `n + 3` is past the paper.
            for (const std::size_t hint : {std::size_t{0}, want, want + 1, n / 2, n + 3})
                EXPECT_EQ(lookup.position(id, hint), want) << id << " hint " << hint;
        }
    }
}

TEST(GradeCopy, BorrowedAnswersGradeAlike) {
    Paper p;
    p.themes = {Theme{"A", "", "", ""}};
    // Theme "B" is not in the paper and "zz" below is no question, so appended rows and skipped
    // answers are compared as well.
    p.questions = {question("q1", "A", "x."), question("q2", "B", ".x")};
    const std::vector<CopyAnswer> answers = {answer("q2", {"2"}), answer("zz", {}), answer("q1", {"2"})};
    const std::vector<const CopyAnswer*> borrowed = {&answers[0], &answers[1], &answers[2]};
    const QuestionLookup lookup(p);
    // The defaulted equality compares the whole grade, with its results, tallies and times.
    EXPECT_EQ(grade_copy(p, lookup, borrowed, 5, TimeExtension::None),
              grade_copy(p, answers, 5, TimeExtension::None));
}

// Answers whose questions the caller found already grade exactly as answers
// looked up here, and each result comes with the options its answer picked:
// bit j for option j; not exact when an id is unknown or given twice, or the
// question has more than 64 options (even for a blank there).
TEST(GradeCopy, GivenPositionsGradeAlikeAndTellThePicks) {
    Paper p;
    p.partial = true;
    p.themes = {Theme{"A", "", "", ""}};
    // The second "q1" cannot be reached by its id. "wide" has 66 options with the correct one
    // last, beyond the bits of the mask.
    p.questions = {question("q1", "A", "x.x."), question("q2", "B", ".x"), question("q1", "A", "x"),
                   question("wide", "A", std::string(65, '.') + "x")};
    const PickedOptions none{0, true};
    // Each expected mask adds up the picked positions: picks 4, 1 and 3 are bits 3, 0 and 2, so 8
    // + 1 + 4 = 13. An unknown or repeated id clears `exact` but keeps the bits that were found.
    struct Case {
        const char* what;
        std::vector<CopyAnswer> answers;
        std::vector<PickedOptions> picked;  // one per result
    } cases[] = {
        {"no answer", {}, {}},
        {"one pick each, in paper order", {answer("q1", {"3"}), answer("q2", {"1"})}, {{4, true}, {1, true}}},
        {"several picks in any order", {answer("q1", {"4", "1", "3"})}, {{13, true}}},
        {"blank", {answer("q2", {})}, {none}},
        {"unknown option", {answer("q1", {"1", "9"})}, {{1, false}}},
        {"id given twice", {answer("q2", {"2", "2"})}, {{2, false}}},
        {"unknown question, then a repeat",
         {answer("zz", {"1"}), answer("q2", {"2"}), answer("q2", {})},
         {{2, true}, none}},
        {"an id of two questions is the first one", {answer("q1", {"2"})}, {{2, true}}},
        {"more than 64 options", {answer("wide", {"66"}), answer("wide", {})}, {{0, false}, {0, false}}},
    };
    const QuestionLookup lookup(p);
    for (const Case& c : cases) {
        std::vector<const CopyAnswer*> borrowed;
        std::vector<std::size_t> positions;
        for (const CopyAnswer& a : c.answers) {
            // Points into the case's own answers, so the loop must bind them by reference; a copy
            // would be gone after each turn.
            borrowed.push_back(&a);
            positions.push_back(lookup.position(a.question_id));
        }
        std::vector<PickedOptions> picked = {{7, false}};  // replaced, not added to
        EXPECT_EQ(grade_copy(p, lookup, borrowed, positions, 70, TimeExtension::Third, picked),
                  grade_copy(p, c.answers, 70, TimeExtension::Third))
            << c.what;
        EXPECT_EQ(picked, c.picked) << c.what;
    }
}

TEST(GradeCopy, PartialScoringSumsInSinglePrecision) {
    Paper p;
    p.partial = true;
    // Both questions name a theme the paper does not list, so their scores meet in one appended
    // row.
    p.questions = {question("m", "T", "xxx."), question("s", "T", "x..")};
    const CopyGrade g =
        grade_copy(p, std::vector{answer("m", {"1", "2"}), answer("s", {"1"})}, 0, TimeExtension::None);
    EXPECT_EQ(g.partial, 1u);
    EXPECT_EQ(g.right, 1u);
    // Written in the order of the loop, 2/3 first and then 1, so that the rounding is the same.
    EXPECT_EQ(g.points, 2.0f / 3.0f + 1.0f);
    ASSERT_EQ(g.themes.size(), 1u);
    EXPECT_EQ(g.themes[0].score_sum, 2.0f / 3.0f + 1.0f);
    EXPECT_EQ(g.themes[0].partial, 1u);
}

TEST(FormatDuration, Table) {
    // The longest value splits into 71582788 x 60 + 15. The rows 59 and 60 sit on either side of
    // the change of form.
    struct Case {
        std::uint32_t s;
        const char* text;
    } cases[] = {{0, "0 s"},
                 {45, "45 s"},
                 {59, "59 s"},
                 {60, "1 min 00 s"},
                 {185, "3 min 05 s"},
                 {3600, "60 min 00 s"},
                 {3671, "61 min 11 s"},
                 {4294967295u, "71582788 min 15 s"}};
    for (const Case& c : cases) EXPECT_EQ(format_duration(c.s), c.text);
}

TEST(MarkOutOf20, PointsOverAnswersNeverBelowZero) {
    // Rows without answers give 0 whatever the points, and negative or NaN points give 0 as well.
    // Seven points over nine answers give about 15.56, unrounded.
    struct Case {
        float points;
        std::uint32_t answers;
        float mark;
    } cases[] = {{0.0f, 0, 0.0f},   {5.0f, 0, 0.0f},  {7.0f, 9, 7.0f / 9.0f * 20.0f}, {10.0f, 10, 20.0f},
                 {-3.0f, 10, 0.0f}, {0.0f, 10, 0.0f}, {__builtin_nanf(""), 4, 0.0f}};
    for (const Case& c : cases) {
        // The mark depends on these two fields alone, so the rest of the grade keeps its defaults.
        CopyGrade g;
        g.points = c.points;
        g.answers_seen = c.answers;
        EXPECT_FLOAT_EQ(mark_out_of_20(g), c.mark) << c.points << "/" << c.answers;
    }
}

}  // namespace
