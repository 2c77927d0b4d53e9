// Edge cases of the class analysis: degenerate classes, odd copies, anomalies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anomalies.hpp"
#include "choices.hpp"
#include "fixtures.hpp"
#include "kiv/analysis/csv.hpp"
#include "kiv/testing/growth.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::CopyEvent;
using kiv::format::CopyEventKind;
using kiv::format::Paper;
using kiv::format::TimeExtension;

// Both questions belong to theme A and have three options; option 1 is right for q1 and option 2
// for q2. Picking 1 on both therefore gives one right and one wrong answer.
Paper two_questions() {
    Paper p;
    p.title = "Two";
    p.themes = {{"A", "Alpha", "", ""}};
    p.questions = {make_question("q1", "A", "x..", "first"), make_question("q2", "A", ".x.", "second")};
    return p;
}

// The views point at the records held by c, so c must stay alive for the whole call. A temporary
// from class_of does, because it lasts to the end of the caller's full expression; the analysis
// comes back by value and is read after that.
ClassAnalysis analyse(const Paper& p, const Class& c, const std::vector<TeacherDecision>& d = {}) {
    const std::vector<CopyView> v = c.views();
    return analyse_class(p, package(7), v, d);
}

Class class_of(std::vector<kiv::format::CopyRecord> records) {
    Class c;
    // Receipts follow the input order (R0, R1, ...), which lets a test tell where a row came from
    // once the analysis has sorted by name. The loop reads records.size(), so it has to run before
    // the records are moved away.
    for (std::size_t i = 0; i < records.size(); ++i) c.receipts.push_back("R" + std::to_string(i));
    c.records = std::move(records);
    return c;
}

// Joins the three tables into one string so that a single search covers them all.
std::string all_csv(const Paper& p, const ClassAnalysis& a, const CsvLabels& l) {
    const auto n = export_notes_csv(p, a, l), t = export_themes_csv(a, l), q = export_questions_csv(p, a, l);
    return std::string(n.begin(), n.end()) + std::string(t.begin(), t.end()) +
           std::string(q.begin(), q.end());
}

TEST(Degenerate, EveryCopyOfAnotherPackage) {
    const Paper p = two_questions();
    // The last argument gives these copies packages 1 and 2, while analyse works on package 7.
    // Neither copy may enter the figures; each leaves only an AnotherPaper anomaly.
    const Class c = class_of({make_copy("A", {pick("q1", "1")}, 10, 1), make_copy("B", {}, 10, 2)});
    const ClassAnalysis a = analyse(p, c);
    EXPECT_TRUE(a.rows.empty());
    // Figures that need at least one row are optionals and stay unset, whereas the plain rates
    // further down have to hold 0.0 rather than the result of 0 / 0.
    EXPECT_FALSE(a.reliability || a.mean_mark || a.median_mark || a.mean_elapsed_seconds);
    EXPECT_TRUE(a.small_class);
    EXPECT_FALSE(a.has_groups);
    ASSERT_EQ(a.questions.size(), 2u);
    EXPECT_EQ(a.questions[0].asked, 0u);
    EXPECT_EQ(a.questions[0].success_rate, 0.0);
    ASSERT_EQ(a.themes.size(), 1u);
    EXPECT_EQ(a.themes[0].mean_rate, 0.0);
    EXPECT_EQ(a.anomalies, (std::vector<CopyAnomaly>{AnotherPaper{"A", "R0"}, AnotherPaper{"B", "R1"}}));
    EXPECT_TRUE(a.findings.empty());
    const auto notes = export_notes_csv(p, a, CSV_LABELS_EN);
    EXPECT_EQ(std::string(notes.begin(), notes.end()),
              "\xEF\xBB\xBFName;Mark /20;Correct;Wrong;Blank;Minutes;Overtime (min);Window "
              "exits;Anomalies;Alpha %\n");
    const auto questions = export_questions_csv(p, a, CSV_LABELS_EN);
    // One header line, one line for each of the two questions and one for each of their three
    // options: 9 in all, even when nobody was counted.
    EXPECT_EQ(std::count(questions.begin(), questions.end(), '\n'), 1 + 2 + 6);
}

// Every figure stays defined: no NaN, no infinity, in the records or the tables.
TEST(BadInput, EveryFigureDefined) {
    const Paper p = two_questions();
    Paper empty;
    struct Case {
        const char* what;
        const Paper* paper;
        std::vector<kiv::format::CopyRecord> copies;
    };
    // The cases point at p and empty instead of copying them, so both papers must outlive this
    // list.
    std::vector<Case> cases;
    cases.push_back(
        {"unknown question and option ids",
         &p,
         {make_copy("A", {pick("zz", "1"), pick("q1", "9")}), make_copy("B", {pick("q2", "7,8")})}});
    cases.push_back({"empty answer lists", &p, {make_copy("A", {}), make_copy("B", {})}});
    cases.push_back({"zero elapsed", &p, {make_copy("A", {pick("q1", "1")}, 0), make_copy("B", {}, 0)}});
    cases.push_back({"one candidate", &p, {make_copy("A", {pick("q1", "1"), pick("q2", "2")})}});
    // Nine copies are enough for upper and lower groups, and equal totals leave no spread, so this
    // case reaches the divisions by a variance of zero.
    std::vector<kiv::format::CopyRecord> equal;
    for (int i = 0; i < 9; ++i)
        equal.push_back(make_copy("S" + std::to_string(i), {pick("q1", "1"), pick("q2", "1")}));
    cases.push_back({"all candidates equal", &p, equal});
    cases.push_back({"paper without questions", &empty, {make_copy("A", {pick("q1", "1")})}});
    for (const Case& k : cases) {
        const Class c = class_of(k.copies);
        const ClassAnalysis a = analyse(*k.paper, c);
        const auto finite = [&](double v) { EXPECT_TRUE(std::isfinite(v)) << k.what; };
        // An unset optional is an accepted answer here; only a value that is present has to be
        // finite.
        for (const auto* o : {&a.reliability, &a.mean_mark, &a.median_mark, &a.mean_elapsed_seconds})
            if (*o) finite(**o);
        for (const CandidateRow& r : a.rows) finite(r.mark);
        for (const QuestionStats& q : a.questions) {
            finite(q.success_rate);
            finite(q.mean_seconds);
            if (q.discrimination) finite(*q.discrimination);
            if (q.item_rest_correlation) finite(*q.item_rest_correlation);
            for (const OptionStats& o : q.options) {
                finite(o.share);
                finite(o.upper_share);
                finite(o.lower_share);
            }
        }
        for (const ThemeStats& t : a.themes) finite(t.mean_rate);
        // The tables are searched as text because a quotient worked out during export would not
        // show in the records. The search covers names and labels too, so a case whose names
        // contain "nan" or "inf" would fail for the wrong reason.
        for (const CsvLabels* l : {&CSV_LABELS_EN, &CSV_LABELS_FR}) {
            const std::string csv = all_csv(*k.paper, a, *l);
            EXPECT_EQ(csv.find("nan"), std::string::npos) << k.what;
            EXPECT_EQ(csv.find("inf"), std::string::npos) << k.what;
        }
    }
}

// Each of the nine copies has q1 right and q2 wrong, so each total is 1.
TEST(BadInput, ZeroVarianceClassHasNoReliabilityNorCorrelation) {
    std::vector<kiv::format::CopyRecord> equal;
    for (int i = 0; i < 9; ++i)
        equal.push_back(make_copy("S" + std::to_string(i), {pick("q1", "1"), pick("q2", "1")}));
    const ClassAnalysis a = analyse(two_questions(), class_of(equal));
    EXPECT_TRUE(a.has_groups);
    EXPECT_FALSE(a.reliability.has_value());
    // Groups exist, so D is defined: both groups have the same success on q1 and the difference is
    // 0. Reliability and correlation would divide by a spread of zero, so they have to be absent
    // rather than 0.
    EXPECT_EQ(a.questions[0].discrimination, 0.0);
    EXPECT_FALSE(a.questions[0].item_rest_correlation.has_value());
}

// Seven copies are one short of the eight with which the Unanswered test below gets groups. S0 to
// S2 miss q1 and total 1, S3 to S6 total 2.
TEST(Groups, SevenCopiesHaveSharesButNoD) {
    std::vector<kiv::format::CopyRecord> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(make_copy("S" + std::to_string(i), {pick("q1", i < 3 ? "2" : "1"), pick("q2", "2")}));
    const ClassAnalysis a = analyse(two_questions(), class_of(seven));
    // has_groups governs D, the correlation and the reliability, but not the upper and lower
    // shares, which are still filled in from one copy on each side.
    EXPECT_FALSE(a.has_groups);
    EXPECT_FALSE(a.reliability.has_value());
    EXPECT_FALSE(a.questions[0].discrimination.has_value());
    EXPECT_FALSE(a.questions[0].item_rest_correlation.has_value());
    // Lower group (k = 1): S0 (total 1); upper: S6 (total 2, last in name order).
    EXPECT_EQ(a.questions[0].options[1].lower_share, 1.0);
    EXPECT_EQ(a.questions[0].options[0].upper_share, 1.0);

    // A single copy cannot stand on both sides, so the group shares stay 0 while the share over
    // the whole class is 1.
    const ClassAnalysis one = analyse(two_questions(), class_of({make_copy("A", {pick("q1", "1")})}));
    EXPECT_EQ(one.questions[0].options[0].upper_share, 0.0);
    EXPECT_EQ(one.questions[0].options[0].lower_share, 0.0);
    EXPECT_EQ(one.questions[0].options[0].share, 1.0);
}

TEST(Entries, FirstAnswerCountsAndUnknownPicksAreAnswered) {
    const Paper p = two_questions();
    // Two answers to q1: the row uses the first; all-unknown ids count as answered.
    const ClassAnalysis a = analyse(p, class_of({make_copy("A", {pick("q1", "1", 0), pick("q1", "2", 40)}),
                                                 make_copy("B", {pick("q1", "9", 40), pick("q2", "2")})}));
    // Both copies count as asked. A's second answer, option 2, leaves no pick, and B's unknown
    // option 9 is neither blank nor a pick of a listed option.
    const QuestionStats& q1 = a.questions[0];
    EXPECT_EQ(q1.asked, 2u);
    EXPECT_EQ(q1.blank, 0u);
    EXPECT_EQ(q1.options[0].picks, 1u);
    EXPECT_EQ(q1.options[1].picks, 0u);
    EXPECT_EQ(q1.options[0].share, 0.5);  // shares add up to less than 1
    // The times kept are A's first answer with 0 seconds and B's with 40; averaging over both
    // would give 20. The 40 seconds of A's second answer play no part.
    EXPECT_EQ(q1.mean_seconds, 40.0);     // 0 seconds left out
    EXPECT_EQ(q1.success_rate, 0.5);
}

// A copy that leaves out the questions it would miss, or answers one twice,
// is marked as if it had left them blank and answered once.
TEST(ClassMarks, OmittedQuestionsCountBlankAndRepeatsOnce) {
    Paper p = two_questions();
    p.unanswered_penalty = 0.5f;
    // Rows come out in name order, so Ghost, given last, is rows[1] and Twice is rows[2].
    const ClassAnalysis a =
        analyse(p, class_of({make_copy("Crafty", {pick("q1", "1")}),
                             make_copy("Twice", {pick("q1", "1"), pick("q1", "1"), pick("q2", "2")}),
                             make_copy("Ghost", {pick("q1", "1"), pick("q2", "2"), pick("zz", "1")})}));
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.rows[0].name, "Crafty");
    EXPECT_EQ(a.rows[0].grade.answers_seen, 2u);
    EXPECT_EQ(a.rows[0].grade.blank, 1u);
    EXPECT_EQ(a.rows[0].mark, 5.0f);  // (1 - 0.5) / 2 x 20, not 20
    EXPECT_EQ(a.rows[2].name, "Twice");
    // The repeated right answer to q1 is dropped: Twice has 2 right out of 2. Counted again it
    // would make three answers seen.
    EXPECT_EQ(a.rows[2].grade.answers_seen, 2u);
    EXPECT_EQ(a.rows[2].mark, 20.0f);
    // Answers to questions the paper lacks still count.
    EXPECT_EQ(a.rows[1].grade.answers_seen, 3u);
    // The answer to zz earns nothing but still enlarges the divisor: 2 right out of 3 give about
    // 13.3, not 20.
    EXPECT_FLOAT_EQ(a.rows[1].mark, 2.0f / 3.0f * 20.0f);
}

TEST(ClassMarks, NeutralisedAnswersLeaveTheMark) {
    Paper p;
    p.penalty = 1.0f;
    for (int i = 0; i < 10; ++i) p.questions.push_back(make_question("q" + std::to_string(i), "", "x."));
    std::vector<kiv::format::CopyAnswer> answers;
    // A is right on q0 to q8 and wrong on q9 alone. With a penalty of 1, keeping q9 would give (9
    // - 1) / 10 x 20 = 16; neutralising it leaves 9 out of 9.
    for (int i = 0; i < 10; ++i) answers.push_back(pick("q" + std::to_string(i), i == 9 ? "2" : "1"));
    const Class c = class_of({make_copy("A", answers), make_copy("B", {pick("q0", "2"), pick("q1", "2")})});
    const ClassAnalysis a = analyse(p, c, {neutralise_decision("q9")});
    EXPECT_EQ(a.rows[0].mark, 20.0f);
    EXPECT_EQ(a.rows[0].grade.answers_seen, 9u);
    // B's two wrong answers cost one point each and nothing is earned, so the points stand at -2
    // before the floor applies.
    EXPECT_EQ(a.rows[1].mark, 0.0f);  // negative points give 0
    const ClassAnalysis all_out =
        analyse(p, class_of({make_copy("A", {pick("q9", "1")})}), {neutralise_decision("q9")});
    // q0 to q8 were left out, so they count blank; q9 does not count.
    EXPECT_EQ(all_out.rows[0].grade.answers_seen, 9u);
    EXPECT_EQ(all_out.rows[0].mark, 0.0f);
    // A default grade holds no answers, so there is nothing to divide by; the mark must still be a
    // defined 0.
    EXPECT_EQ(mark_out_of_20(kiv::grade::CopyGrade{}), 0.0f);
}

TEST(NameOrder, ReceiptsBreakTies) {
    Class c;
    c.records = {make_copy("ana", {}), make_copy("Ana", {}), make_copy("Émile", {}), make_copy("Zoé", {})};
    c.receipts = {"R2", "R1", "R0", "R3"};
    const ClassAnalysis a = analyse(two_questions(), c);
    std::vector<std::string> order;
    for (const CandidateRow& r : a.rows) order.push_back(r.name + "/" + r.receipt);
    // Plain byte order would put Zoé before ana, so ASCII case is set aside. É is not folded to E:
    // its first UTF-8 byte, 0xC3, is above the ASCII letters, which leaves Émile last in spite of
    // the lowest receipt.
    EXPECT_EQ(order, (std::vector<std::string>{"Ana/R1", "ana/R2", "Zoé/R3", "Émile/R0"}));
}

TEST(Anomalies, SameNameNormalised) {
    // Normalising trims the ends, turns a run of blanks into one space and lowers case, beyond
    // ASCII as well: É becomes é, and a no-break space counts as a blank. Names are grouped on
    // this form, while rows are sorted and labelled on the name as written.
    EXPECT_EQ(normalised_name("  Anne \t Martin "), "anne martin");
    EXPECT_EQ(normalised_name("ÉLISE\u00A0DURAND"), "élise durand");
    // Three of the four names normalise to "anne martin", so they form one group of 3; Bob stays
    // out of it.
    const Class c = class_of({make_copy("anne martin", {}), make_copy("Anne  Martin", {}),
                              make_copy("Bob", {}), make_copy("ANNE MARTIN", {})});
    const ClassAnalysis a = analyse(two_questions(), c);
    // "Anne  Martin" sorts first (a space before a letter) and names the group.
    EXPECT_EQ(a.anomalies, (std::vector<CopyAnomaly>{SameName{"Anne  Martin", 3}}));
    // Its CSV label goes to names equal but for ASCII case, not to the doubled space.
    const auto bytes = export_notes_csv(two_questions(), a, CSV_LABELS_EN);
    const std::string csv(bytes.begin(), bytes.end());
    // After the name come the mark, right, wrong, blank, minutes, overtime and window exits; only
    // then the anomalies. Both copies are blank on two questions, so the two rows differ only in
    // the name and the label.
    EXPECT_NE(csv.find("\nAnne  Martin;0.0;0;0;2;5;0;0;same name;0.0\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\nanne martin;0.0;0;0;2;5;0;0;;0.0\n"), std::string::npos) << csv;
}

// The position in the list chooses the question: picks[0] answers q0, picks[1] answers q1. Each
// string lists option numbers, so "1,2" picks two options and "" gives an answer without any.
std::vector<kiv::format::CopyAnswer> answers_for(const std::vector<std::string>& picks) {
    std::vector<kiv::format::CopyAnswer> out;
    for (std::size_t i = 0; i < picks.size(); ++i) out.push_back(pick("q" + std::to_string(i), picks[i]));
    return out;
}

// Options 1 and 2 are both right in each question, so "1,2" is fully right, "1" alone is partial,
// and "3" or "4" is wrong.
Paper six_partial_questions() {
    Paper p;
    p.partial = true;
    for (int i = 0; i < 6; ++i) p.questions.push_back(make_question("q" + std::to_string(i), "", "xx.."));
    return p;
}

// Several groups and pairs at once come in the order of their first copies
// (name order), then of the second; a copy alike but with too few wrong
// answers pairs with no one, and names alike make one group each.
TEST(Anomalies, GroupsAndPairsInClassOrder) {
    const std::vector<std::string> same = {"3", "3", "3", "1", "1,2", "1,2"};       // four wrong
    const std::vector<std::string> other = {"3", "3", "4", "4", "4", "4"};          // six wrong
    const std::vector<std::string> right = {"1,2", "1,2", "1,2", "1,2", "3", "3"};  // two wrong only
    // Bea and bea give both a name group and a pair, since they share a name and six wrong
    // answers. The name group comes before the pairs, even though Al sorts before Bea. Eve and Fay
    // answer alike but share only two wrong answers, so they give nothing.
    const ClassAnalysis a =
        analyse(six_partial_questions(),
                class_of({make_copy("Dan", answers_for(same)), make_copy("Bea", answers_for(other)),
                          make_copy("Cy", answers_for(same)), make_copy("Al", answers_for(same)),
                          make_copy("bea", answers_for(other)), make_copy("Eve", answers_for(right)),
                          make_copy("Fay", answers_for(right))}));
    // Name order: Al, Bea, bea, Cy, Dan, Eve, Fay (receipts R3, R1, R4, R2, R0, R5, R6).
    EXPECT_EQ(a.anomalies, (std::vector<CopyAnomaly>{
                               SameName{"Bea", 2},
                               IdenticalAnswers{"Al", "Cy", 4, "R3", "R2"},
                               IdenticalAnswers{"Al", "Dan", 4, "R3", "R0"},
                               IdenticalAnswers{"Bea", "bea", 6, "R1", "R4"},
                               IdenticalAnswers{"Cy", "Dan", 4, "R2", "R0"},
                           }));
}

// In notes.csv each candidate lists the anomalies that concern it, in the
// order of the anomaly list: a shared name (ASCII case aside) and both sides
// of every pair.
TEST(Anomalies, NotesListEachCandidatesOwnInListOrder) {
    const std::vector<std::string> same = {"3", "3", "3", "1", "1,2", "1,2"};
    const std::vector<std::string> other = {"3", "3", "4", "4", "4", "4"};
    const Paper p = six_partial_questions();
    const ClassAnalysis a =
        analyse(p, class_of({make_copy("Dan", answers_for(same)), make_copy("Bea", answers_for(other)),
                             make_copy("Cy", answers_for(same)), make_copy("Al", answers_for(same)),
                             make_copy("bea", answers_for(other)), make_copy("Eve", {})}));
    const auto bytes = export_notes_csv(p, a, CSV_LABELS_EN);
    const std::string csv(bytes.begin(), bytes.end());
    const auto anomalies_of = [&](const std::string& name) {
        // The newline before and the semicolon after the name make the match a whole first cell,
        // so one name cannot match inside a longer one.
        const auto at = csv.find("\n" + name + ";");
        if (at == std::string::npos) return std::string("(no row)");
        const std::string line = csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
        std::size_t cell = 0;
        // Eight separators lie between the start of the row and the Anomalies cell, the ninth
        // column. A column added before it means changing this count. The cells are split on bare
        // semicolons, so the names used must not contain one.
        for (int i = 0; i < 8; ++i) cell = line.find(';', cell) + 1;
        // If Anomalies is the last cell, find returns npos and the length goes far beyond the row;
        // substr then stops at the end of the line.
        return line.substr(cell, line.find(';', cell) - cell);
    };
    const std::pair<const char*, const char*> rows[] = {
        {"Al", "identical to Cy, identical to Dan"}, {"Bea", "same name, identical to bea"},
        {"bea", "same name, identical to Bea"},      {"Cy", "identical to Al, identical to Dan"},
        {"Dan", "identical to Al, identical to Cy"}, {"Eve", ""},
    };
    for (const auto& [name, words] : rows) EXPECT_EQ(anomalies_of(name), words) << name;
}

// Each candidate's anomalies are found once for the file, not by reading the
// whole list again for every row: a class 64 times larger, each candidate with
// an anomaly of its own, costs about 64 times more, far from its square.
TEST(Anomalies, NotesGrowWithTheClassNotItsSquare) {
    const Paper p = two_questions();
    // The analysis is put together by hand so that the measurement covers the export alone and not
    // analyse_class.
    const auto make = [](std::size_t n) {
        ClassAnalysis a;
        for (std::size_t i = 0; i < n; ++i) {
            CandidateRow row;
            row.name = "S" + std::to_string(i);
            row.receipt = "R" + std::to_string(i);
            // The anomaly copies the name and receipt, so it has to be added before the row is
            // moved into the list.
            a.anomalies.push_back(Overtime{row.name, 60, row.receipt});
            a.rows.push_back(std::move(row));
        }
        return a;
    };
    const auto run = [&p](const ClassAnalysis& a) { return export_notes_csv(p, a, CSV_LABELS_EN).size(); };
    // The sizes and the bound belong together: 6400 / 100 = 64. Changing one without the other
    // would test a different growth.
    EXPECT_LT(kiv::testing::growth(make, run, 100, 6400), kiv::testing::linear_growth_bound(64));
}

// A choice is the set of ids picked, whatever their order: a blank and an
// empty pick are one choice, and a pick holding an id the question lacks, or
// one id twice, is a choice of its own. Numbers follow first appearances.
TEST(Choices, NumberedByFirstAppearance) {
    Paper p;
    p.questions.push_back(make_question("q", "", "x.."));
    const std::vector<std::vector<std::string>> picks = {{"q-o1"},         {},     {"q-o2", "q-o1"},
                                                         {"q-o1", "q-o2"}, {"zz"}, {"q-o1", "q-o1"},
                                                         {"q-o1", "zz"},   {"zz"}, {"q-o1"}};
    std::vector<kiv::format::CopyAnswer> answers;
    for (const auto& ids : picks) answers.push_back(kiv::format::CopyAnswer{"q", ids, 0, false});
    // Pointers into answers are taken only once it is complete, because a push_back that
    // reallocates would leave earlier ones dangling. The leading null stands for a copy with no
    // answer to the question.
    std::vector<const kiv::format::CopyAnswer*> entries = {nullptr};
    for (const auto& a : answers) entries.push_back(&a);
    const ClassChoices c = class_choices(p, entries.size(), entries);
    // The null entry takes number 0 and the empty pick shares it. The two orders of o1 and o2
    // share 2, zz alone is 3 both times, o1 twice is 4, and o1 with zz is 5.
    EXPECT_EQ(c.of, (std::vector<std::uint32_t>{0, 1, 0, 2, 2, 3, 4, 5, 3, 1}));
    EXPECT_EQ(c.distinct, (std::vector<std::uint32_t>{6}));
    // Per distinct choice, the options it picks.
    EXPECT_EQ(c.picks_option,
              (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}));
}

// Looking for names and answers alike costs the size of the class, not its
// square: a class 256 times larger costs far less than 256 squared times more.
TEST(Anomalies, SearchGrowsWithTheClass) {
    const Paper p = six_partial_questions();
    const auto make = [](std::size_t n) {
        Class c;
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<std::string> picks;
            // The base-4 digits of i become the picks, lowest digit first: i = 6 gives "3", "2",
            // "1", "1", "1", "1". Six questions allow 4096 patterns, so copies i and i + 4096
            // answer alike.
            for (std::size_t q = 0; q < 6; ++q) picks.push_back(std::to_string(1 + (i >> (2 * q)) % 4));
            c.records.push_back(make_copy("Student " + std::to_string(i), answers_for(picks)));
            c.receipts.push_back("R" + std::to_string(i));
        }
        return c;
    };
    const auto run = [&p](const Class& c) { return analyse(p, c).anomalies.size(); };
    // At 10240 copies each pattern is held by two or three of them, so the pairs to report number
    // 8192, fewer than the copies. The output itself therefore does not grow with the square and
    // hide the cost of the search.
    EXPECT_LT(kiv::testing::growth(make, run, 40, 40 * 256), kiv::testing::linear_growth_bound(256));
}

// Copies all alike give one pair for every two of them, all of them, in the
// order of the pairs; finding them costs about those pairs: 8 times the
// copies (64 times the pairs) stay far below a search whose cost per pair
// grows with the class.
TEST(Anomalies, CopiesAllAlikeCostTheirPairs) {
    const Paper p = six_partial_questions();
    const std::vector<std::string> same = {"3", "3", "3", "1", "1,2", "1,2"};  // four wrong
    const auto make = [&](std::size_t k) {
        Class c;
        for (std::size_t i = 0; i < k; ++i) {
            // Starting at 1000 keeps the numbers at four digits, so the order of the names as text
            // is also the order of i. The expected first, middle and last pairs depend on that.
            c.records.push_back(make_copy("S" + std::to_string(1000 + i), answers_for(same)));
            c.receipts.push_back("R" + std::to_string(i));
        }
        return c;
    };
    const ClassAnalysis a = analyse(p, make(30));
    ASSERT_EQ(a.anomalies.size(), 30u * 29u / 2u);
    EXPECT_EQ(a.anomalies.front(), CopyAnomaly(IdenticalAnswers{"S1000", "S1001", 4, "R0", "R1"}));
    // S1000 pairs with the 29 other copies at indexes 0 to 28, so index 29 is the first pair that
    // starts from S1001.
    EXPECT_EQ(a.anomalies[29], CopyAnomaly(IdenticalAnswers{"S1001", "S1002", 4, "R1", "R2"}));
    EXPECT_EQ(a.anomalies.back(), CopyAnomaly(IdenticalAnswers{"S1028", "S1029", 4, "R28", "R29"}));
    const auto run = [&p](const Class& c) { return analyse(p, c).anomalies.size(); };
    // The bound is 64 and not 8 because the output grows with the pairs: 40 copies give 780 and
    // 320 give 51040, about 65 times as many.
    EXPECT_LT(kiv::testing::growth(make, run, 40, 320), kiv::testing::linear_growth_bound(64));
}

TEST(Anomalies, IdenticalAnswers) {
    Paper p;
    p.partial = true;
    for (int i = 0; i < 6; ++i) p.questions.push_back(make_question("q" + std::to_string(i), "", "xx.."));
    // Only wrong answers add to shared. In the first case three picks of 3 and one of 1,3 make 4;
    // the right 1,2 and the blank that both copies have add nothing. Four is the least that raises
    // the anomaly, but all six answers have to agree.
    struct Case {
        std::vector<std::string> a, b;
        std::uint64_t shared;  // 0: no anomaly
    } cases[] = {
        {{"3", "3", "3", "1,3", "1,2", ""}, {"3", "3", "3", "3,1", "2,1", ""}, 4},  // order of picks ignored
        {{"3", "3", "3", "1", "1,2", "1,2"},
         {"3", "3", "3", "1", "1,2", "1,2"},
         4},  // a partial counts as wrong
        {{"3", "3", "3", "1,2", "1,2", ""}, {"3", "3", "3", "1,2", "1,2", ""}, 0},  // three wrong only
        {{"3", "3", "3", "3", "1,2", ""}, {"3", "3", "3", "3", "1,2", "1"}, 0},     // a blank differs
        {{"", "", "", "", "", ""}, {"", "", "", "", "", ""}, 0},                    // all blank
    };
    for (const Case& k : cases) {
        const ClassAnalysis a =
            analyse(p, class_of({make_copy("A", answers_for(k.a)), make_copy("B", answers_for(k.b))}));
        if (k.shared == 0) {
            EXPECT_TRUE(a.anomalies.empty());
        } else {
            EXPECT_EQ(a.anomalies,
                      (std::vector<CopyAnomaly>{IdenticalAnswers{"A", "B", k.shared, "R0", "R1"}}));
        }
    }
}

TEST(Anomalies, PerCopyTestsAndOrder) {
    Paper p = two_questions();
    p.duration = 30;
    // Five recorded departures are enough with a single event in the log, and five events are
    // enough without setting departures. The two counts are not added: Exits5 would then show 6,
    // and Four, with 4 of each, would be reported.
    auto exits5 = make_copy("Exits5", {pick("q1", "1")}, 100);
    exits5.departures = 5;
    exits5.events = {CopyEvent{1, CopyEventKind::WindowLeft, "", ""}};
    auto events5 = make_copy("Events5", {pick("q1", "1")}, 100);
    for (std::uint32_t t = 0; t < 5; ++t)
        events5.events.push_back(CopyEvent{t, CopyEventKind::WindowLeft, "", ""});
    auto four = make_copy("Four", {pick("q1", "1")}, 100);
    four.departures = 4;
    for (std::uint32_t t = 0; t < 4; ++t)
        four.events.push_back(CopyEvent{t, CopyEventKind::WindowLeft, "", ""});
    // The duration of 30 minutes is 1800 seconds, doubled to 3600. Late is one second over, while
    // OnTime uses exactly 3600 and has no overtime.
    auto doubled = make_copy("Late", {pick("q1", "1")}, 3601);
    doubled.extension = TimeExtension::Double;
    // Without a limit there is no overtime however long the copy took, but the extension itself is
    // still listed.
    auto unlimited = make_copy("Unlimited", {pick("q1", "1")}, 99999);
    unlimited.extension = TimeExtension::Unlimited;
    auto ok = make_copy("OnTime", {pick("q1", "1")}, 3600);
    ok.extension = TimeExtension::Double;
    const ClassAnalysis a = analyse(p, class_of({exits5, events5, four, doubled, unlimited, ok}));
    // Anomalies of single copies follow name order, not input order, and the two of Late stay
    // together, the extension before the overtime. Four has none.
    const std::vector<CopyAnomaly> want = {
        WindowExits{"Events5", 5, 0, "R1"},
        WindowExits{"Exits5", 5, 0, "R0"},
        ExtraTime{"Late", TimeExtension::Double, "R3"},
        Overtime{"Late", 1, "R3"},
        ExtraTime{"OnTime", TimeExtension::Double, "R5"},
        ExtraTime{"Unlimited", TimeExtension::Unlimited, "R4"},
    };
    EXPECT_EQ(a.anomalies, want);
    const auto bytes = export_notes_csv(p, a, CSV_LABELS_FR);
    const std::string csv(bytes.begin(), bytes.end());
    EXPECT_NE(csv.find("temps majoré x2, temps dépassé;"), std::string::npos);
    // The semicolons on both sides show that the extension is the only entry in that cell.
    EXPECT_NE(csv.find(";temps majoré sans limite;"), std::string::npos);
}

TEST(Anomalies, UnusuallyFast) {
    Paper p;
    for (int i = 0; i < 10; ++i) {
        p.questions.push_back(make_question("q" + std::to_string(i), "", "x."));
        p.questions.back().seconds = 100;  // estimate 1200 s
    }
    std::vector<kiv::format::CopyAnswer> seven;  // rate 0.7
    for (int i = 0; i < 10; ++i) seven.push_back(pick("q" + std::to_string(i), i < 7 ? "1" : "2"));
    auto slow = seven;
    slow[6] = pick("q6", "2");  // rate 0.6
    // A is flagged and B is not, as 120 seconds is exactly a tenth of the estimate and the time
    // has to be below it. C is fast enough but has a rate of only 0.6. A and B also answer alike,
    // but share three wrong answers, one too few for a pair.
    const ClassAnalysis a = analyse(p, class_of({make_copy("A", seven, 119), make_copy("B", seven, 120),
                                                 make_copy("C", slow, 10), make_copy("D", {}, 0)}));
    EXPECT_EQ(a.anomalies, (std::vector<CopyAnomaly>{UnusuallyFast{"A", 119, "R0"}}));
}

TEST(Anomalies, UnknownQuestionsCountRepeats) {
    const ClassAnalysis a = analyse(
        two_questions(), class_of({make_copy("A", {pick("zz", "1"), pick("zz", "1"), pick("q1", "1")})}));
    // Both answers to zz are counted, although a repeated answer to a question of the paper counts
    // once in the mark.
    EXPECT_EQ(a.anomalies, (std::vector<CopyAnomaly>{UnknownQuestions{"A", 2, "R0"}}));
}

TEST(Anomalies, HomonymsKeepTheirOwnLabelsInNotes) {
    Paper p = two_questions();
    p.duration = 1;
    // Two copies with the same name differ only in time, against a duration of one minute. Only
    // the receipt can tell which of them the overtime belongs to.
    const ClassAnalysis a = analyse(
        p, class_of({make_copy("Lee", {pick("q1", "1")}, 30), make_copy("Lee", {pick("q1", "1")}, 90)}));
    const auto bytes = export_notes_csv(p, a, CSV_LABELS_EN);
    const std::string csv(bytes.begin(), bytes.end());
    EXPECT_NE(csv.find("\nLee;10.0;1;0;1;0;0;0;same name;50.0\n"), std::string::npos) << csv;
    // Minutes are cut to whole ones: 90 seconds show as 1, and the 30 seconds of overtime show as
    // 0 although the label is present.
    EXPECT_NE(csv.find("\nLee;10.0;1;0;1;1;0;0;same name, overtime;50.0\n"), std::string::npos) << csv;
}

}  // namespace

namespace {

// Eight copies give groups, which the search for unchosen options needs, so q2 stays out of it
// only because nobody answered it.
TEST(Unanswered, NoDeadDistractorsForAQuestionNobodyAnswered) {
    Paper p = two_questions();
    std::vector<kiv::format::CopyRecord> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(make_copy("S" + std::to_string(i), {pick("q1", i < 4 ? "1" : "2")}));
    const ClassAnalysis a = analyse(p, class_of(eight));
    ASSERT_TRUE(a.has_groups);
    EXPECT_EQ(a.questions[1].asked, 0u);
    // Findings about q1 are allowed here; only an unchosen-options finding for q2 would be wrong.
    for (const ClassFinding& f : a.findings)
        EXPECT_FALSE(std::holds_alternative<UnchosenOptions>(f) &&
                     std::get<UnchosenOptions>(f).question_id == "q2");
    const auto bytes = export_questions_csv(p, a, CSV_LABELS_EN);
    const std::string csv(bytes.begin(), bytes.end());
    EXPECT_NE(csv.find("\nQUESTION;q2;A;0;0.0;0;0.0;"), std::string::npos) << csv;
    // The cell that says "never chosen" for q1 is empty in all of q2's options: a share of 0.0
    // says nothing about a distractor nobody was shown to reject.
    EXPECT_NE(csv.find(";;second\n  distractor;q2;;;0.0;;;;;;opt 1\n  RIGHT;q2;;;0.0;;;;;;opt 2\n"
                       "  distractor;q2;;;0.0;;;;;;opt 3\n"),
              std::string::npos)
        << csv;
    // q1's never-picked third option is dead (8 copies answered q1).
    EXPECT_NE(csv.find("  distractor;q1;;;0.0;;;;;never chosen;opt 3\n"), std::string::npos);
}

}  // namespace

namespace {

// Writes each answer as its question and number of picks, so "2,3" on q2 becomes "q2:2". One
// comparison then checks order, repeats and blanks together.
std::vector<std::string> ids_of(const std::vector<kiv::format::CopyAnswer>& answers) {
    std::vector<std::string> out;
    for (const auto& a : answers) out.push_back(a.question_id + ":" + std::to_string(a.option_ids.size()));
    return out;
}

TEST(RowBuilders, CountedAndClassAnswers) {
    const Paper p = two_questions();
    const std::vector<kiv::format::CopyAnswer> answers = {pick("q2", "1"), pick("zz", "1"), pick("q2", "2,3"),
                                                          pick("zz", "")};
    const std::vector<TeacherDecision> none;
    const std::vector<TeacherDecision> out_q2 = {neutralise_decision("q2")};
    // counted_answers only removes neutralised questions and keeps repeats. class_answers also
    // drops the second answer to q2 and adds a blank for the missing q1 at the end. Repeats of zz,
    // which the paper lacks, survive in both.
    EXPECT_EQ(ids_of(counted_answers(answers, none)),
              (std::vector<std::string>{"q2:1", "zz:1", "q2:2", "zz:0"}));
    EXPECT_EQ(ids_of(counted_answers(answers, out_q2)), (std::vector<std::string>{"zz:1", "zz:0"}));
    EXPECT_EQ(ids_of(class_answers(p, answers, none)),
              (std::vector<std::string>{"q2:1", "zz:1", "zz:0", "q1:0"}));
    // The neutralised q2 must not come back as a blank, or it would count against the candidate
    // after all.
    EXPECT_EQ(ids_of(class_answers(p, answers, out_q2)), (std::vector<std::string>{"zz:1", "zz:0", "q1:0"}));
    const std::vector<kiv::format::CopyAnswer> complete = {pick("q2", "1", 7), pick("q1", "3", 9)};
    // With each question answered once nothing changes: the answers keep the candidate's order, q2
    // before q1, and their seconds.
    EXPECT_EQ(class_answers(p, complete, none), complete);

    const auto copy = make_copy("Row", complete, 321);
    // The view holds a pointer to copy, which therefore has to outlive this call. Both picks are
    // wrong, hence two answers seen and a mark of 0.
    const CandidateRow row = candidate_row({&copy, "RC"}, p, none);
    EXPECT_EQ(row.receipt, "RC");
    EXPECT_EQ(row.elapsed_seconds, 321u);
    EXPECT_EQ(row.grade.answers_seen, 2u);
    EXPECT_EQ(row.mark, 0.0f);
}

}  // namespace

namespace {

// A theme the candidate has no graded answer on (its only question neutralised,
// or a theme without questions) leaves the candidate's cell for it empty.
TEST(NotesCsv, ThemeWithoutGradedAnswerIsAnEmptyCell) {
    Paper p;
    p.themes = {{"A", "Alpha", "", ""}, {"B", "Beta", "", ""}, {"C", "Gamma", "", ""}};
    p.questions = {make_question("q1", "A", "x."), make_question("q2", "B", "x.")};
    // Ann's answer to q2 is wrong, but the decision takes it out: the row shows no wrong answer
    // and a full mark.
    const ClassAnalysis a = analyse(p, class_of({make_copy("Ann", {pick("q1", "1"), pick("q2", "2")})}),
                                    {neutralise_decision("q2")});
    const auto bytes = export_notes_csv(p, a, CSV_LABELS_FR);
    // Beta and Gamma end as empty cells, unlike the 0.0 that a blank answer gives a theme in the
    // tests above. The French labels also bring a decimal comma, which is possible because cells
    // are separated by semicolons.
    EXPECT_EQ(
        std::string(bytes.begin(), bytes.end()),
        "\xEF\xBB\xBF"
        "Nom;Note /20;Justes;Fausses;Sans réponse;Minutes;Dépassement (min);Sorties de fenêtre;Anomalies;"
        "Alpha %;Beta %;Gamma %\n"
        "Ann;20,0;1;0;0;5;0;0;;100,0;;\n");
}

}  // namespace
