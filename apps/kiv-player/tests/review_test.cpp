/*
 * Checks the logic behind the correction: which questions are listed, how the cursor moves, the
 * mark, the themes, the expected times and the revision sheet. Its inputs are a session, which
 * holds the candidate's order and ticks, and a CopyGrade, which holds the outcomes by question id.
 * Most functions derive a result from these two and the paper; review_step instead changes a
 * ReviewState in place, so the steps of its test build on one another. Texts are compared through
 * the numbered entries of PlayerTexts or written out in full.
 */
#include "review.hpp"

#include <gtest/gtest.h>

#include "kiv/format/reader.hpp"

namespace {

using namespace kiv::player;
using kiv::grade::CopyGrade;
using kiv::grade::QuestionOutcome;
using kiv::grade::QuestionResult;
using kiv::grade::ThemeTally;

const PlayerTexts& en = player_texts(Lang::English);
const PlayerTexts& fr = player_texts(Lang::French);

// Gives each id two options, id-o1 and id-o2, with nothing ticked and no time spent.
kiv::engine::ExamSession session_of(std::initializer_list<const char*> ids) {
    kiv::engine::ExamSession s;
    s.name = "Ana";
    for (const char* id : ids)
        s.questions.push_back({id, {std::string(id) + "-o1", std::string(id) + "-o2"}, {}, 0});
    return s;
}

// Only the outcomes matter to the review list; points stay at 0. A question left out here has no
// result at all.
CopyGrade grade_of(std::initializer_list<std::pair<const char*, QuestionOutcome>> outcomes) {
    CopyGrade g;
    for (auto& [id, o] : outcomes) g.results.push_back({id, 0.0f, 0, o});
    return g;
}

using A = ReviewAction::Kind;

TEST(ReviewSteps, FiltersCursorAndUnderstood) {
    const auto s = session_of({"a", "b", "c", "d"});
    // b is right, d is not graded at all.
    const CopyGrade g = grade_of(
        {{"a", QuestionOutcome::Wrong}, {"b", QuestionOutcome::Right}, {"c", QuestionOutcome::Blank}});
    // Whatever is not right counts as a mistake: a is wrong, c is blank, and d has no result.
    EXPECT_EQ(review_indices(s, g, ReviewFilter::MyMistakes), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(review_indices(s, g, ReviewFilter::MyRightAnswers), (std::vector<std::size_t>{1}));
    EXPECT_EQ(review_indices(s, g, ReviewFilter::All).size(), 4u);

    // A fresh state starts at the top of the mistakes.
    ReviewState r;
    // Previous on the first question stays there and does not wrap round.
    review_step(r, {A::Previous}, s, g);
    EXPECT_EQ(r.cursor, 0u);
    // GoTo names a question, not a place in the list: question 2 has place 1 in {0, 2, 3}. The
    // filter given with the action is not applied.
    review_step(r, {A::GoTo, ReviewFilter::All, 2}, s, g);  // kept by the filter: its place
    EXPECT_EQ(r.cursor, 1u);
    EXPECT_EQ(r.filter, ReviewFilter::MyMistakes);
    // Question 1 was right and is not among the mistakes. Under All, places and question numbers
    // agree, so the cursor is 1 as well.
    review_step(r, {A::GoTo, ReviewFilter::All, 1}, s, g);  // hidden: everything shown
    EXPECT_EQ(r.filter, ReviewFilter::All);
    EXPECT_EQ(r.cursor, 1u);
    // Changing the filter sends the cursor back to the start, since the old place means nothing in
    // another list.
    review_step(r, {A::Filter, ReviewFilter::MyMistakes}, s, g);
    EXPECT_EQ(r.cursor, 0u);
    review_step(r, {A::Next}, s, g);
    review_step(r, {A::Next}, s, g);
    review_step(r, {A::Next}, s, g);  // stays on the last
    EXPECT_EQ(r.cursor, 2u);
    // The set keeps question numbers, not places: place 2 of {0, 2, 3} is question 3.
    review_step(r, {A::GotIt}, s, g);
    review_step(r, {A::GotIt}, s, g);  // twice: once in the set, still on the last
    EXPECT_EQ(r.understood, (std::set<std::size_t>{3}));
    EXPECT_EQ(r.cursor, 2u);
    review_step(r, {A::Filter, ReviewFilter::MyRightAnswers}, s, g);
    // Choosing the filter already in force keeps it on; it does not switch it off.
    review_step(r, {A::Filter, ReviewFilter::MyRightAnswers}, s, g);
    EXPECT_EQ(r.cursor, 0u);
    // A cursor beyond a shorter list shows its last question.
    r.cursor = 9;
    // The pair is the question and then its place: in the list {1}, cursor 9 falls back to place
    // 0, which holds question 1.
    EXPECT_EQ(review_current(r, {1}), (std::pair<std::size_t, std::size_t>{1, 0}));
    EXPECT_EQ(review_current(r, {}), std::nullopt);
    // With four right answers the list of mistakes is empty, so there is no current question to
    // mark as understood.
    ReviewState empty;
    review_step(empty, {A::GotIt}, s,
                grade_of({{"a", QuestionOutcome::Right},
                          {"b", QuestionOutcome::Right},
                          {"c", QuestionOutcome::Right},
                          {"d", QuestionOutcome::Right}}));
    EXPECT_TRUE(empty.understood.empty());
}

// The mark is points / answers * 20, rounded to a tenth: 7 of 9 gives 15.56, shown as 15.6. A
// negative total gives 0, and so does a copy without answers, where the division has no meaning.
TEST(Mark, RoundedThenShownWithTheSeparator) {
    struct Case {
        float points;
        std::uint32_t answers;
        const char* en;
        const char* fr;
        int appreciation;
    } cases[] = {{0, 0, "0.0", "0,0", 133},         {-3, 4, "0.0", "0,0", 133},  {7, 9, "15.6", "15,6", 130},
                 {15.96f, 20, "16.0", "16,0", 129}, {5, 8, "12.5", "12,5", 131}, {3, 10, "6.0", "6,0", 132},
                 {10, 10, "20.0", "20,0", 129}};
    for (const Case& c : cases) {
        CopyGrade g;
        g.points = c.points;
        g.answers_seen = c.answers;
        // The rounded mark feeds both the text and the appreciation, so they cannot disagree:
        // 15.96 shows as 16.0 and gets the same words as 20.0, not those of 15.6.
        const float m = rounded_mark(g);
        EXPECT_EQ(format_mark(m, en), c.en) << c.points;
        EXPECT_EQ(format_mark(m, fr), c.fr) << c.points;
        EXPECT_EQ(appreciation(m, en), en[c.appreciation]) << c.points;
    }
}

TEST(Themes, RowsAndWeakThemes) {
    kiv::format::Paper paper;
    // Id, name and course, in that order; Primes has no course.
    paper.themes = {{"t1", "Fractions", "Chapter 1", ""}, {"t2", "Primes", "", ""}};
    CopyGrade g;
    auto tally = [](const char* id, std::uint32_t n, float sum) {
        ThemeTally t;
        t.theme_id = id;
        t.questions = n;
        t.score_sum = sum;
        return t;
    };
    // A theme's rate is its sum divided by its questions: t1 has 2.98 / 4 = 0.745, w4 has 0.1 / 5
    // = 0.02. Only t1 and t2 are known to the paper.
    g.themes = {tally("t1", 4, 2.98f), tally("t2", 3, 1.5f), tally("gone", 0, 0),  tally("t9", 2, 0.0f),
                tally("w1", 3, 0.0f),  tally("w2", 3, 0.3f), tally("w3", 3, 0.3f), tally("w4", 5, 0.1f)};
    const auto rows = theme_rows(g, paper, en);
    ASSERT_EQ(rows.size(), 7u);                                             // counted 0 times: no row
    EXPECT_EQ(rows[0], (ThemeRow{"Fractions", "fragile", 75, "fragile"}));  // 0.745: 75 % but fragile
    // 1.5 of 3 gives 50 %. In the row above, the level is taken from the rate before rounding,
    // which is why 75 % can still be fragile.
    EXPECT_EQ(rows[1], (ThemeRow{"Primes", "fragile", 50, "fragile"}));
    // A theme that the paper does not list is shown under its id.
    EXPECT_EQ(rows[2].name, "t9");
    EXPECT_EQ(rows[2].level, "relearn");
    // The label follows the language, while the level keeps one spelling.
    EXPECT_EQ(theme_rows(g, paper, fr)[2].label, "à revoir");
    const auto weak = weak_themes(paper, g);
    ASSERT_EQ(weak.size(), 5u);  // t9 has 2 questions: never listed
    // The weakest theme comes first: w1 at 0, w4 at 0.02, w2 and w3 at 0.1, Primes at 0.5. t1 has
    // enough questions but, with the best rate, is not in the list.
    EXPECT_EQ(weak[0].name, "w1");
    EXPECT_EQ(weak[1].name, "w4");
    EXPECT_EQ(weak[2].name, "w2");  // ties keep the tally order
    EXPECT_EQ(weak[3].name, "w3");
    EXPECT_EQ(weak[4].name, "Primes");
    EXPECT_EQ(weak[4].course, "");
}

TEST(ReviewTime, ExpectedSecondsAndTags) {
    kiv::format::Paper paper;
    paper.duration = 30;
    kiv::engine::ExamSession s;
    s.questions.resize(10);
    s.extension = kiv::format::TimeExtension::Third;
    kiv::format::Question q;
    // 30 minutes over 10 questions are 180 seconds each, and the extra third makes 240.
    EXPECT_EQ(expected_seconds(paper, s, q), 240u);
    paper.duration = 0;
    q.level = 4;
    // Without a duration for the paper the question's level decides.
    EXPECT_EQ(expected_seconds(paper, s, q), 30u);
    q.seconds = 50;
    // Seconds set on the question itself go before its level. The extra third is still set on the
    // session but is not added to them.
    EXPECT_EQ(expected_seconds(paper, s, q), 50u);
    // Very short and very long times get a tag: a quarter of the expected time gets one, 401
    // against 200 the other. Exactly double gets none, and neither does 0, where no time was
    // recorded.
    EXPECT_EQ(time_tag(50, 200, en), en[145]);
    EXPECT_EQ(time_tag(401, 200, en), en[146]);
    EXPECT_EQ(time_tag(400, 200, en), std::nullopt);
    EXPECT_EQ(time_tag(0, 200, en), std::nullopt);
}

TEST(RevisionSheet, TheWholeTextOfASmallCopy) {
    // The stray spaces around the question and the explanation must be gone from the sheet, and
    // the blank explanation under 5 must leave no line behind.
    const kiv::format::Paper paper =
        kiv::format::parse_paper(
            "---\ntitle: Quiz\n---\n\n# THEME t1 | Numbers\nCOURSE: Chapter 1\n\n"
            "## Q q1\n  What is 2+2?  \n\n- [x] 4\n  >   Two and two.  \n- [ ] 5\n  >    \n\n"
            "RULE: Count.\nREVIEW: Book 1\n\n## Q q2\nPick.\n\n- [x] a\n- [ ] b\n")
            .paper;
    kiv::engine::ExamSession s;
    s.name = "Éva Noël";
    // The session turns the paper's order round, so q2 is Question 1 on the sheet. Nothing is
    // ticked in q2, and q1 has its wrong option ticked.
    s.questions = {{"q2", {"q2-o2", "q2-o1"}, {}, 0}, {"q1", {"q1-o2", "q1-o1"}, {"q1-o2"}, 0}};
    CopyGrade g;
    g.results = {{"q2", 0, 0, QuestionOutcome::Blank}, {"q1", 0, 0, QuestionOutcome::Wrong}};
    g.answers_seen = 2;
    ThemeTally t;
    t.theme_id = "t1";
    // Three questions are enough for the theme to appear under "Where to start"; 0.5 / 3 is the 17
    // % in the table.
    t.questions = 3;
    t.score_sum = 0.5f;
    g.themes = {t};
    EXPECT_EQ(
        revision_sheet_markdown(paper, s, g, en),
        "# Revision sheet : Quiz\n\n"
        "Éva Noël · 0.0 / 20 · To start again from the beginning\n\n"
        "## Where I stand\n\n| Theme | Success | State |\n|---|---|---|\n| Numbers | 17 % | to relearn |\n"
        "\n## My mistakes (2)\n\n"
        "### Question 1\n\nPick.\n\n**Your answer** No answer.\n\n**The right answer**\n\n- a\n\n"
        "### Question 2\n\nWhat is 2+2?\n\n**Your answer**\n\n- 5\n\n**The right answer**\n\n- 4\n  > Two "
        "and two.\n\n"
        "**To remember** Count.\n\n*Review Book 1*\n\n"
        "## Where to start\n\n1. Numbers (Chapter 1)\n");
    // 1.25 / 2 * 20 = 12.5, written with a comma in French, and the higher mark brings another
    // appreciation.
    g.points = 1.25f;
    g.answers_seen = 2;
    const std::string french = revision_sheet_markdown(paper, s, g, fr);
    EXPECT_TRUE(
        french.starts_with("# Fiche de révision : Quiz\n\nÉva Noël · 12,5 / 20 · Des bases à consolider\n\n"))
        << french;
    // With nothing wrong the section keeps its heading and its count of 0, and a sentence takes
    // the place of the list.
    g.results = {{"q2", 1, 0, QuestionOutcome::Right}, {"q1", 1, 0, QuestionOutcome::Right}};
    EXPECT_NE(revision_sheet_markdown(paper, s, g, en)
                  .find("## My mistakes (0)\n\nNone: nothing to review on this paper.\n\n"),
              std::string::npos);
}

TEST(Grading, AnswersCarryTicksSecondsAndReportsButNotFlags) {
    kiv::engine::ExamSession s;
    s.questions = {{"q1", {"a", "b"}, {"b"}, 12, true, true}, {"q2", {"c"}, {}, 0, false, false}};
    const auto answers = answers_for_grading(s);
    ASSERT_EQ(answers.size(), 2u);
    // The order in which the options were shown is not passed on; the ticks are ids and do not
    // depend on it.
    EXPECT_EQ(answers[0], (kiv::format::CopyAnswer{"q1", {"b"}, 12, true}));
    // A question without ticks still gets its entry, so the answers match the session's questions
    // one for one.
    EXPECT_EQ(answers[1], (kiv::format::CopyAnswer{"q2", {}, 0, false}));
}

}  // namespace
