// A hand-computed class of eight copies (and one of another package). Every
// expected figure below was worked out on paper from the answer table:
//
//        q1     q2     q3   q4   q5   | total  mark
//  Ana   o1     o3     o2   o1   o1   |  4     15    (q2 is wrong for everyone but q2-o1)
//  Ben   o1     o3     o2   o2   o1   |  3     10
//  Cleo  o1     o1     o2   o2   o2   |  3     10
//  Dan   o1     o1     o2   o2   o2   |  3     10
//  Eva   o2     o1     o2   o2   o1   |  3     10
//  Finn  o1     o1     o2   o3   o2   |  3     10
//  Gus   o2     o1     o2   o2   o2   |  2      5
//  Hal   blank  o2     o2   o2   o1   |  2      5    (+ one answer to an unknown question)
//
// Right options: q1-o1, q2-o1, q3-o2, q4-o1, q5-o1; penalty 0.25 per wrong answer.
// Groups (k = 2): lower Gus, Hal; upper Finn, Ana (ties go to name order).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures.hpp"
#include "kiv/analysis/csv.hpp"
#include "kiv/analysis/sheet.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::Paper;
using kiv::format::TimeExtension;

// The paper behind the table above. In each option string one character stands for one option and
// x marks the right one, so ".x" makes q3-o2 the key. The statements carry awkward text for the
// exports: a semicolon in q2, line breaks and double spaces in q4, a leading = in q5. Changing a
// pattern moves the worked figures in most tests.
Paper class_paper() {
    Paper p;
    p.title = "Fractions and shapes";
    p.duration = 10;
    // 0.25 is exact in binary, which helps the tests compare marks with EXPECT_EQ. Ana gets (4 -
    // 0.25) / 5 x 20 = 15.
    p.penalty = 0.25f;
    p.themes = {{"T1", "Fractions", "Ch. 1", ""}, {"T2", "Geometry", "Ch. 2", ""}};
    p.questions = {make_question("q1", "T1", "x...", "What is 1/2 + 1/4?"),
                   make_question("q2", "T1", "x..", "Pick one; only one"),
                   make_question("q3", "T2", ".x", "Which angle is right?"),
                   make_question("q4", "T2", "x...", "Line one\n\n  line  two"),
                   make_question("q5", "T2", "x.", "=SUM(A1)")};
    p.questions[0].level = 2;
    // A review note of nothing but white space has to count as absent: Hal's sheet then falls back
    // to the theme's "Ch. 1" for q1, while q2 shows its own note.
    p.questions[0].review = " \n ";
    p.questions[1].review = "See p. 12";
    return p;
}

// The tests reach records by the order of the add calls but analysed rows by name, so Hal is
// records[0] and rows[7]. Put a new copy after the others, or the fixed indices below point at
// someone else.
Class eight_copies() {
    Class c;
    auto add = [&](const std::string& name, std::vector<kiv::format::CopyAnswer> answers,
                   std::uint32_t elapsed, const std::string& receipt, std::uint8_t package = 7) {
        // The two lists run in parallel: receipts[i] belongs to records[i], so both must grow
        // together.
        c.records.push_back(make_copy(name, std::move(answers), elapsed, package));
        c.receipts.push_back(receipt);
    };
    // Input order differs from name order on purpose.
    add("Hal",
        {pick("q1", "", 0, true), pick("q2", "2"), pick("q3", "2"), pick("q4", "2"), pick("q5", "1"),
         pick("ghost", "1")},
        59, "R8");
    // Zed holds package 9 while the analysis is run for package 7, so he yields an anomaly and no
    // row. If his 100 s were counted, the mean time would be 2872 / 9, about 319.1, instead of
    // 346.5.
    add("Zed", {pick("q1", "1")}, 100, "R9", 9);
    add("Cleo", {pick("q1", "1"), pick("q2", "1"), pick("q3", "2"), pick("q4", "2"), pick("q5", "2")}, 360,
        "R3");
    // Six others answered q1 in the default 20 seconds, so Ana's 30 makes its mean (30 + 6 x 20) /
    // 7 = 150 / 7. Hal's blank with 0 seconds stays out of that mean.
    add("Ana", {pick("q1", "1", 30), pick("q2", "3"), pick("q3", "2"), pick("q4", "1"), pick("q5", "1")}, 8,
        "R1");
    // The last argument of pick reports the question as unclear. Ben and Gus both do so for q4,
    // and Hal does for q1, hence the counts 2 and 1.
    add("Ben",
        {pick("q1", "1"), pick("q2", "3"), pick("q3", "2"), pick("q4", "2", 20, true), pick("q5", "1")}, 300,
        "R2");
    add("Dan", {pick("q1", "1"), pick("q2", "1"), pick("q3", "2"), pick("q4", "2"), pick("q5", "2")}, 420,
        "R4");
    add("Eva", {pick("q1", "2"), pick("q2", "1"), pick("q3", "2"), pick("q4", "2"), pick("q5", "1")}, 700,
        "R5");
    add("Finn", {pick("q1", "1"), pick("q2", "1"), pick("q3", "2"), pick("q4", "3"), pick("q5", "2")}, 725,
        "R6");
    add("Gus",
        {pick("q1", "2"), pick("q2", "1"), pick("q3", "2"), pick("q4", "2", 20, true), pick("q5", "2")}, 200,
        "R7");
    c.records[5].departures = 5;  // Dan
    c.records[5].away = 100;
    // The paper lasts 600 s and a third more gives 800. Without the extension her 700 s would run
    // past the limit.
    c.records[6].extension = TimeExtension::Third;  // Eva: 800 s allowed, 700 used
    return c;
}

// googletest builds a fresh fixture for each test, so no test sees another's changes. Members are
// initialised in the order they are declared: views needs copies, and a needs both paper and
// views, so this order must stay.
class HandClass : public ::testing::Test {
  protected:
    Paper paper = class_paper();
    Class copies = eight_copies();
    std::vector<CopyView> views = copies.views();
    ClassAnalysis a = analyse_class(paper, package(7), views, {});
};

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The receipts R1 to R8 were given out in name order, so matching them row by row shows that each
// receipt travelled with its copy when the rows were sorted.
TEST_F(HandClass, RowsMarksAndClassFigures) {
    ASSERT_EQ(a.rows.size(), 8u);
    const char* names[] = {"Ana", "Ben", "Cleo", "Dan", "Eva", "Finn", "Gus", "Hal"};
    const float marks[] = {15, 10, 10, 10, 10, 10, 5, 5};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(a.rows[i].name, names[i]);
        EXPECT_EQ(a.rows[i].receipt, "R" + std::to_string(i + 1));
        EXPECT_EQ(a.rows[i].mark, marks[i]) << names[i];
    }
    // Hal's answer to "ghost" counts as a sixth answer and as a second blank. It costs no penalty
    // but enlarges the divisor: (2 - 2 x 0.25) / 6 x 20 = 5, where dividing by five would give 6.
    EXPECT_EQ(a.rows[7].grade.answers_seen, 6u);
    EXPECT_EQ(a.rows[7].grade.blank, 2u);
    EXPECT_EQ(a.mean_mark, 9.375);
    EXPECT_EQ(a.median_mark, 10.0);
    // The eight times add up to 2772 s, and 2772 / 8 = 346.5.
    EXPECT_EQ(a.mean_elapsed_seconds, 346.5);
    EXPECT_TRUE(a.small_class);
    EXPECT_TRUE(a.has_groups);
    // KR-20 = 5/4 x (1 - (53/64) / (23/64)) = -37.5 / 23.
    ASSERT_TRUE(a.reliability.has_value());
    // The totals sum to 23 and their squares to 69, so the variance, divided by 8 and not 7, is
    // 69/8 - (23/8)^2 = 23/64. The products p(1 - p) of q1 to q5 are 15, 15, 0, 7 and 16
    // sixty-fourths, together 53/64.
    EXPECT_NEAR(*a.reliability, -37.5 / 23.0, 1e-12);
}

// Discrimination is the success rate of the upper group less that of the lower: on q4 Ana is
// right, Finn, Gus and Hal are wrong, so 1/2 - 0 = 0.5. The correlation sets each question against
// the total without that question. For q1 those remainders are 3 for Ana and Eva and 2 for the
// other six, which gives the 1.5 under the root; 1.875 is 8 x 5/8 x 3/8.
TEST_F(HandClass, QuestionRows) {
    ASSERT_EQ(a.questions.size(), 5u);
    struct Expect {
        double success, d;
        std::optional<double> r;
        std::uint32_t blank, reports;
        double mean_seconds;
    } want[] = {
        {0.625, 1.0, -0.25 / std::sqrt(1.875 * 1.5), 1, 1, 150.0 / 7.0},
        {0.625, 0.0, -2.25 / std::sqrt(1.875 * 5.5), 0, 0, 20.0},
        {1.0, 0.0, std::nullopt, 0, 0, 20.0},  // all right: no correlation
        {0.125, 0.5, 0.25 / std::sqrt(0.875 * 1.5), 0, 2, 20.0},
        {0.5, 0.0, -1.5 / std::sqrt(2.0 * 3.875), 0, 0, 20.0},
    };
    for (std::size_t q = 0; q < 5; ++q) {
        const QuestionStats& row = a.questions[q];
        EXPECT_EQ(row.asked, 8u);
        EXPECT_EQ(row.success_rate, want[q].success) << q;
        EXPECT_EQ(row.discrimination, want[q].d) << q;
        EXPECT_EQ(row.blank, want[q].blank) << q;
        EXPECT_EQ(row.reports, want[q].reports) << q;
        EXPECT_DOUBLE_EQ(row.mean_seconds, want[q].mean_seconds) << q;
        // The ASSERT ends the test before an empty optional could be dereferenced below. q3 has no
        // value because its scores do not vary, which would make the divisor zero.
        ASSERT_EQ(row.item_rest_correlation.has_value(), want[q].r.has_value()) << q;
        if (want[q].r) {
            EXPECT_NEAR(*row.item_rest_correlation, *want[q].r, 1e-12) << q;
        }
    }
    // Option picks and shares of q1 (7 answered) and q2 (upper group Finn and Ana).
    const auto& q1 = a.questions[0].options;
    ASSERT_EQ(q1.size(), 4u);
    // The first share is over those who answered, 5 of 7, since Hal left q1 blank. The next two
    // are the shares in the upper and lower groups, where a blank still counts: Gus alone picked
    // q1-o2, giving 1/2 and not 1.
    EXPECT_EQ(q1[0], (OptionStats{"q1-o1", 5.0 / 7.0, 1.0, 0.0, 5, true}));
    EXPECT_EQ(q1[1], (OptionStats{"q1-o2", 2.0 / 7.0, 0.0, 0.5, 2, false}));
    EXPECT_EQ(q1[3], (OptionStats{"q1-o4", 0.0, 0.0, 0.0, 0, false}));
    const auto& q2 = a.questions[1].options;
    EXPECT_EQ(q2[1], (OptionStats{"q2-o2", 1.0 / 8.0, 0.0, 0.5, 1, false}));
    EXPECT_EQ(q2[2], (OptionStats{"q2-o3", 2.0 / 8.0, 0.5, 0.0, 2, false}));
}

// Each student has a success rate per theme, and the last three figures count them by level. In T1
// the three at 1 are acquired, the four at 1/2 fragile, and Hal at 0 is to relearn.
TEST_F(HandClass, ThemeRows) {
    ASSERT_EQ(a.themes.size(), 2u);
    EXPECT_EQ(a.themes[0], (ThemeStats{"T1", "Fractions", "Ch. 1", 2, 0.625, 3, 4, 1}));
    const ThemeStats& t2 = a.themes[1];
    EXPECT_EQ(t2.counted_questions, 3u);
    EXPECT_EQ(t2.acquired, 1u);
    EXPECT_EQ(t2.fragile, 3u);
    EXPECT_EQ(t2.to_relearn, 4u);
    // One rate of 1, three of 2/3 and four of 1/3, each in single precision.
    EXPECT_EQ(t2.mean_rate, (1.0 + 3 * double(2.0f / 3.0f) + 4 * double(1.0f / 3.0f)) / 8.0);
}

// The vectors are compared element by element, so the order is part of the expectation. q2 and q5
// both have discrimination 0 but get different findings: q2-o3 draws Ana from the upper group and
// nobody from the lower, while q5-o2 draws one from each (Finn and Gus).
TEST_F(HandClass, FindingsInTheirOrder) {
    const double t2_rate = a.themes[1].mean_rate;
    const std::vector<ClassFinding> want = {
        ReteachTheme{t2_rate, "T2", {"q4"}},
        SharedConfusion{0.75, "q4", "q4-o2"},
        Reported{2, "q4"},
        Reported{1, "q1"},
        KeyToCheck{0.0, "q2-o3", "q2"},
        MissedByMost{0.125, 0.0, "q4"},
        UnchosenOptions{2, "q1"},
        UnchosenOptions{1, "q3"},
        UnchosenOptions{1, "q4"},
        SucceededByAll{1.0, "q3"},
        PoorSeparation{0.0, "q5"},
    };
    EXPECT_EQ(a.findings, want);
}

// Anomalies come grouped by kind, not by name or input order: Hal's unknown question precedes
// Ana's speed. Finn's overtime is 725 - 600 = 125 s. Ana's 8 s is flagged as fast, Hal's 59 s is
// not.
TEST_F(HandClass, Anomalies) {
    const std::vector<CopyAnomaly> want = {
        AnotherPaper{"Zed", "R9"},
        UnknownQuestions{"Hal", 1, "R8"},
        UnusuallyFast{"Ana", 8, "R1"},
        WindowExits{"Dan", 5, 100, "R4"},
        ExtraTime{"Eva", TimeExtension::Third, "R5"},
        Overtime{"Finn", 125, "R6"},
    };
    EXPECT_EQ(a.anomalies, want);
}

// Minutes are cut, not rounded: Eva's 700 s show as 11, and Finn's 125 s of overtime as 2. The
// three leading bytes are the UTF-8 byte order mark, which tells spreadsheet programs the
// encoding.
TEST_F(HandClass, NotesCsv) {
    const std::string want =
        "\xEF\xBB\xBF"
        "Name;Mark /20;Correct;Wrong;Blank;Minutes;Overtime (min);Window exits;Anomalies;Fractions "
        "%;Geometry %\n"
        "Ana;15.0;4;1;0;0;0;0;unusually fast;50.0;100.0\n"
        "Ben;10.0;3;2;0;5;0;0;;50.0;66.7\n"
        "Cleo;10.0;3;2;0;6;0;0;;100.0;33.3\n"
        "Dan;10.0;3;2;0;7;0;5;left the window (5);100.0;33.3\n"
        "Eva;10.0;3;2;0;11;0;0;extra time +1/3;50.0;66.7\n"
        "Finn;10.0;3;2;0;12;2;0;overtime;100.0;33.3\n"
        "Gus;5.0;2;3;0;3;0;0;;50.0;33.3\n"
        "Hal;5.0;2;2;2;0;0;0;unknown questions (1);0.0;66.7\n";
    EXPECT_EQ(text_of(export_notes_csv(paper, a, CSV_LABELS_EN)), want);
}

// Language changes the words and the decimal sign, while the semicolon between cells stays; with a
// decimal comma, a comma could not separate cells. Not acquired counts fragile and to relearn
// together: (3 + 4) / 8 = 87.5 for Geometry.
TEST_F(HandClass, ThemesCsvInBothLanguages) {
    EXPECT_EQ(text_of(export_themes_csv(a, CSV_LABELS_EN)),
              "\xEF\xBB\xBF"
              "Theme;Questions;Students;Mean success %;Acquired;Fragile;To relearn;Not acquired %;Reteach;"
              "Where to revise\n"
              "Fractions;2;8;62.5;3;4;1;62.5;;Ch. 1\n"
              "Geometry;3;8;54.2;1;3;4;87.5;YES;Ch. 2\n");
    EXPECT_EQ(
        text_of(export_themes_csv(a, CSV_LABELS_FR)),
        "\xEF\xBB\xBF"
        "Thème;Questions;Candidats;Réussite moyenne %;Acquis;Fragile;À reprendre;Non acquis %;À réenseigner;"
        "Où réviser\n"
        "Fractions;2;8;62,5;3;4;1;62,5;;Ch. 1\n"
        "Geometry;3;8;54,2;1;3;4;87,5;OUI;Ch. 2\n");
}

// Each question row is followed by its option rows, which fill only the share, alert and text
// columns. q1's two unchosen options appear in its own alert too, while q3 and q4, with one each,
// show it on the option row alone. Negative numbers such as -0.70 get no apostrophe, unlike the
// statement of q5.
TEST_F(HandClass, QuestionsCsv) {
    const std::string want =
        "\xEF\xBB\xBF"
        "Type;Question;Theme;Level;Success %;Blank;Mean seconds;Discrimination;Point-biserial;Alert;Text\n"
        "QUESTION;q1;T1;2;62.5;1;21.4;1.00;-0.15;REPORTED AS UNCLEAR by 1 \u00B7 dead distractor(s): 2;"
        "What is 1/2 + 1/4?\n"
        "  RIGHT;q1;;;71.4;;;;;;opt 1\n"
        "  distractor;q1;;;28.6;;;;;;opt 2\n"
        "  distractor;q1;;;0.0;;;;;never chosen;opt 3\n"
        "  distractor;q1;;;0.0;;;;;never chosen;opt 4\n"
        "QUESTION;q2;T1;0;62.5;0;20.0;0.00;-0.70;KEY TO CHECK: the strongest students avoid it;"
        "\"Pick one; only one\"\n"
        "  RIGHT;q2;;;62.5;;;;;;opt 1\n"
        "  distractor;q2;;;12.5;;;;;;opt 2\n"
        "  distractor;q2;;;25.0;;;;;;opt 3\n"
        "QUESTION;q3;T2;0;100.0;0;20.0;0.00;;succeeded by everyone;Which angle is right?\n"
        "  distractor;q3;;;0.0;;;;;never chosen;opt 1\n"
        "  RIGHT;q3;;;100.0;;;;;;opt 2\n"
        "QUESTION;q4;T2;0;12.5;0;20.0;0.50;0.22;REPORTED AS UNCLEAR by 2 \u00B7 missed by almost everyone;"
        "Line one line two\n"
        "  RIGHT;q4;;;12.5;;;;;;opt 1\n"
        "  distractor;q4;;;75.0;;;;;SHARED CONFUSION;opt 2\n"
        "  distractor;q4;;;12.5;;;;;;opt 3\n"
        "  distractor;q4;;;0.0;;;;;never chosen;opt 4\n"
        "QUESTION;q5;T2;0;50.0;0;20.0;0.00;-0.54;;'=SUM(A1)\n"
        "  RIGHT;q5;;;50.0;;;;;;opt 1\n"
        "  distractor;q5;;;50.0;;;;;;opt 2\n";
    EXPECT_EQ(text_of(export_questions_csv(paper, a, CSV_LABELS_EN)), want);
}

TEST_F(HandClass, RevisionSheetOfHal) {
    // The row and the record must belong to the same student: rows are in name order, records in
    // input order.
    const RevisionSheet s = build_revision_sheet(paper, a, a.rows[7], copies.records[0]);
    EXPECT_EQ(s.name, "Hal");
    EXPECT_EQ(s.paper_title, "Fractions and shapes");
    EXPECT_EQ(s.mark, 5.0f);
    ASSERT_EQ(s.themes.size(), 2u);
    EXPECT_EQ(s.themes[0], (SheetTheme{"Fractions", "Ch. 1", 0.0f, true, ThemeLevel::ToRelearn}));
    EXPECT_EQ(s.themes[1], (SheetTheme{"Geometry", "Ch. 2", 2.0f / 3.0f, false, ThemeLevel::Fragile}));
    // Both themes are below acquired and already run from weakest to strongest, so the starting
    // list equals the full one.
    EXPECT_EQ(s.where_to_start, s.themes);
    ASSERT_EQ(s.mistakes.size(), 3u);
    EXPECT_EQ(s.mistakes[0].question.id, "q1");
    EXPECT_TRUE(s.mistakes[0].chosen.empty());
    EXPECT_EQ(s.mistakes[0].where_to_revise, "Ch. 1");  // review is only white space
    EXPECT_FALSE(s.mistakes[0].key_being_checked);
    EXPECT_EQ(s.mistakes[1].question.id, "q2");
    EXPECT_EQ(s.mistakes[1].chosen, std::vector<std::string>{"q2-o2"});
    EXPECT_EQ(s.mistakes[1].where_to_revise, "See p. 12");
    EXPECT_TRUE(s.mistakes[1].key_being_checked);
    EXPECT_EQ(s.mistakes[2].question.id, "q4");
    EXPECT_EQ(s.mistakes[2].where_to_revise, "Ch. 2");
}

// A neutralised question leaves the marks, the theme's question count and the mistakes. The
// divisor shrinks with it: Hal goes from six answers to five, so 1.75 / 5 x 20 = 7.
TEST_F(HandClass, NeutralisingTheDoubtfulKeyMarksEveryoneAgain) {
    const std::vector<TeacherDecision> decisions = {neutralise_decision("q2")};
    const ClassAnalysis n = analyse_class(paper, package(7), views, decisions);
    ASSERT_EQ(n.decisions, decisions);
    // Ana: 4 right of 4; Ben: 3 right, 1 wrong -> 2.75 / 4 x 20; Hal: q1 blank, q4 wrong, 2 right, ghost.
    EXPECT_EQ(n.rows[0].mark, 20.0f);
    EXPECT_EQ(n.rows[1].mark, 13.75f);
    EXPECT_EQ(n.rows[7].mark, 1.75f / 5.0f * 20.0f);
    // The row stays with its statistics; its alerts go.
    EXPECT_EQ(n.questions[1].success_rate, 0.625);
    for (const ClassFinding& f : n.findings)
        if (const auto* k = std::get_if<KeyToCheck>(&f)) {
            EXPECT_NE(k->question_id, "q2");
        }
    EXPECT_EQ(n.themes[0].counted_questions, 1u);
    const std::string csv = text_of(export_questions_csv(paper, n, CSV_LABELS_EN));
    EXPECT_NE(csv.find(";NEUTRALIZED: out of the marks;\"Pick one; only one\"\n"), std::string::npos);
    // Hal's sheet no longer lists q2 among his mistakes.
    const RevisionSheet s = build_revision_sheet(paper, n, n.rows[7], copies.records[0]);
    for (const SheetMistake& m : s.mistakes) EXPECT_NE(m.question.id, "q2");
}

// Accept replaces the key instead of adding to it: q2-o1 stops being right. Only Ana and Ben chose
// q2-o3, so the success rate drops from 5/8 to 2/8.
TEST_F(HandClass, AcceptingTheRivalCorrectsTheKey) {
    const ClassAnalysis c =
        analyse_class(paper, package(7), views, {TeacherDecision{"q2", Accept{{"q2-o3"}}}});
    ASSERT_EQ(c.decisions.size(), 1u);
    EXPECT_FALSE(c.questions[1].options[0].correct);
    EXPECT_TRUE(c.questions[1].options[2].correct);
    EXPECT_EQ(c.questions[1].success_rate, 0.25);
    EXPECT_EQ(c.rows[0].mark, 20.0f);  // Ana now right everywhere
    const std::string csv = text_of(export_questions_csv(paper, c, CSV_LABELS_EN));
    EXPECT_NE(csv.find("KEY CORRECTED: marked with the right rows below"), std::string::npos);
    EXPECT_NE(csv.find("  RIGHT;q2;;;25.0;"), std::string::npos);
}

}  // namespace
