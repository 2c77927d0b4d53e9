// The correction screen's own rules: decisions kept one per question, the
// offer of the last publication and the paper line, the review rows and
// decision lines of the report, its numbers and anomaly lines.
#include <gtest/gtest.h>

#include <kiv/analysis/analysis.hpp>

#include "correct/class_report.hpp"
#include "correct/correct_tasks.hpp"
#include "correct/report_actions.hpp"
#include "intake_fixture.hpp"
#include "node_walk.hpp"

namespace kiv::studio {
namespace {

using analysis::TeacherDecision;
using testing::copy_of;
using testing::package_of;
using testing::teacher;

// Compares equal to a decision made by the code under test only if both the question id and the
// whole list of option ids match, so the tests below can check a stored decision in one line.
TeacherDecision accept(std::string q, std::vector<std::string> ids) {
    return {std::move(q), analysis::Accept{std::move(ids)}};
}

TEST(ReportActionTest, OneDecisionPerQuestionTheLatestLast) {
    std::vector<TeacherDecision> d;
    apply_report_action(d, Decide{analysis::neutralise_decision("q1")});
    apply_report_action(d, Decide{accept("q2", {"q2-o2"})});
    // A second decision on q1 drops the earlier neutralisation and goes to the end. The list is
    // therefore q2, q1 and not q1, q2, and its size stays at two.
    apply_report_action(d, Decide{accept("q1", {"q1-o2"})});
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].question_id, "q2");
    EXPECT_EQ(d[1], accept("q1", {"q1-o2"}));
    // Replacing the decision that is already last must not add a second entry for q1, which the
    // size check after the next two actions also covers.
    apply_report_action(d, Decide{accept("q1", {"q1-o3"})});
    EXPECT_EQ(d.back(), accept("q1", {"q1-o3"}));
    // Opening a sheet travels through the same action type but decides nothing, so the list must
    // come out unchanged.
    apply_report_action(d, OpenSheet{"r"});
    apply_report_action(d, Undo{"Q1"});  // exact bytes: nothing
    EXPECT_EQ(d.size(), 2u);
    apply_report_action(d, Undo{"q1"});
    // The repeated undo finds no q1 left and must leave q2 alone.
    apply_report_action(d, Undo{"q1"});
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].question_id, "q2");
}

TEST(LastPublishedTest, OfferAndPaperLineFollowTheSet) {
    const auto& id = teacher();
    const auto pack = package_of(id, "Published");
    const HeldRecord held = hold_record({"published.kivpack", "Published", pack});
    // The cases below compare sets with this record, so the test stops here if no package id was
    // read from the bytes.
    ASSERT_TRUE(held.package_id);

    CorrectionSet empty;
    EXPECT_TRUE(offers_record(empty, held));
    EXPECT_FALSE(paper_title_line(empty, held));
    // A default record holds no package, so even an empty set gets no offer.
    EXPECT_FALSE(offers_record(empty, HeldRecord{}));

    // Waiting without an identity: no offer, and the record's title only while
    // the waiting package is the record's own.
    CorrectionSet waiting;
    add_correction_file(waiting, "published.kivpack", pack, nullptr);
    EXPECT_FALSE(offers_record(waiting, held));
    // The waiting package is still unopened, so the title comes from the record, which is known to
    // describe the same package.
    EXPECT_EQ(paper_title_line(waiting, held), "Published");
    CorrectionSet other_waiting;
    add_correction_file(other_waiting, "other.kivpack", package_of(id, "Other"), nullptr);
    // Here the record describes a different package and the waiting one is unopened, so there is
    // no title to show.
    EXPECT_FALSE(paper_title_line(other_waiting, held));

    CorrectionSet opened;
    add_correction_file(opened, "published.kivpack", pack, &id);
    EXPECT_FALSE(offers_record(opened, held));
    EXPECT_EQ(paper_title_line(opened, held), "Published");
    CorrectionSet another;
    add_correction_file(another, "other.kivpack", package_of(id, "Other"), &id);
    // With another package open the record is still worth offering, while the paper line names the
    // paper that is actually open.
    EXPECT_TRUE(offers_record(another, held));
    EXPECT_EQ(paper_title_line(another, held), "Other");

    // Start again keeps only the record's package, opened with the identity.
    add_correction_file(another, "a.kivres", copy_of(pack, "Ann"), &id);
    // The new set is built from the record and the identity alone. The set being left is not
    // passed in, so neither its package nor its copies can carry over.
    const CorrectionSet fresh = start_again(held, &id);
    ASSERT_TRUE(fresh.package);
    EXPECT_EQ(fresh.package->paper.title, "Published");
    EXPECT_TRUE(fresh.copies.empty());
    EXPECT_EQ(start_again(held, nullptr).waiting.size(), 1u);
    // Having an identity makes no difference when the record is empty: the result is a plain
    // default set.
    EXPECT_EQ(start_again(HeldRecord{}, &id), CorrectionSet{});
}

TEST(ReportNumbersTest, DecimalsAndPercentsTieToEven) {
    // 12.25 is exact in binary, so it is a true tie and goes to the even digit, 12.2. 12.35 is
    // stored slightly below its written value, so it is no tie and rounds down to 12.3.
    EXPECT_EQ(format_decimal(12.25, 1, Lang::Fr), "12,2");
    EXPECT_EQ(format_decimal(12.35, 1, Lang::En), "12.3");
    EXPECT_EQ(format_decimal(-3, 2, Lang::Fr), "-3,00");
    // 0.125 gives 12.5, a tie that goes down to the even 12, while 0.375 gives 37.5, a tie that
    // goes up to the even 38.
    EXPECT_EQ(percent_of(0.125), "12");
    EXPECT_EQ(percent_of(0.375), "38");
    EXPECT_EQ(percent_of(2.0 / 3.0), "67");
}

// One question with a single right answer (q1, key o2) and one with two (q2, key o1 and o2),
// because the key choices offered differ between the two kinds. Option ids follow the order of the
// options in the text.
format::Paper review_paper() {
    return format::parse_paper(
               "---\ntitle: Review\n---\n# THEME t | T\n## Q q1\nWhich one?\n- [ ] A\n- [x] B\n- [ ] C\n- [ "
               "] D\n"
               "## Q q2\nWhich two?\n- [x] A2\n- [x] B2\n- [ ] C2\n- [ ] D2\n")
        .paper;
}

TEST(ReviewRowsTest, KeyChoicesRivalFirstAndTextsByFinding) {
    const format::Paper paper = review_paper();
    const math::FormulaMap formulas = option_formula_map(paper);
    const Texts& en = texts_for(Lang::En);
    analysis::ClassAnalysis a;
    a.findings = {analysis::KeyToCheck{-0.12, std::string("q1-o3"), "q1"},
                  analysis::KeyToCheck{-0.12, std::nullopt, "q2"},
                  analysis::MissedByMost{0.1, 0.9, "q1"},
                  analysis::MissedByMost{0.1, 0.0, "q2"},
                  analysis::Reported{3, "q9"},
                  analysis::ReteachTheme{0.2, "t", {}}};
    const auto rows = review_rows(a, paper, formulas, en);
    // Six findings give five rows: the theme to teach again gets none.
    ASSERT_EQ(rows.size(), 5u);

    // With a single right answer, each choice puts one other option in place of the key o2. The
    // rival o3 comes first, then o1 and o4 in paper order.
    ASSERT_EQ(rows[0].choices.size(), 3u);
    EXPECT_EQ(rows[0].choices[0].option_ids, (std::vector<std::string>{"q1-o3"}));
    EXPECT_EQ(rows[0].choices[1].option_ids, (std::vector<std::string>{"q1-o1"}));
    EXPECT_EQ(rows[0].choices[2].option_ids, (std::vector<std::string>{"q1-o4"}));
    EXPECT_FALSE(rows[0].title);

    // With several right answers, a choice keeps the key and adds an unticked option: o1 and o2
    // stay and o3 joins them. Two options are unticked, hence two choices.
    ASSERT_EQ(rows[1].choices.size(), 2u);
    EXPECT_EQ(rows[1].choices[0].option_ids, (std::vector<std::string>{"q2-o1", "q2-o2", "q2-o3"}));
    EXPECT_EQ(rows[1].title, std::string(en.correct()[21]));
    const std::string d_line = ui::to_html(render_text_pieces(rows[1].line));
    EXPECT_NE(d_line.find("D = -0.12"), std::string::npos);
    EXPECT_NE(ui::to_html(render_text_pieces(review_rows(a, paper, formulas, texts_for(Lang::Fr))[1].line))
                  .find("D = -0,12"),
              std::string::npos);

    // Both rows show 90 % but from different numbers: here it is the blank share of 0.9, in the
    // next row, where nobody left a blank, it is one minus the success rate of 0.1.
    EXPECT_NE(ui::to_html(render_text_pieces(rows[2].line)).find("left blank by 90 %"), std::string::npos);
    EXPECT_NE(ui::to_html(render_text_pieces(rows[3].line)).find("missed by 90 % of the class"),
              std::string::npos);
    // A question the paper lacks is its own label and has no key choices.
    EXPECT_NE(ui::to_html(render_text_pieces(rows[4].line)).find("q9 · reported"), std::string::npos);
    EXPECT_FALSE(rows[4].question_id);
}

TEST(ReviewRowsTest, DecisionLinesCountTheQuestionsLeftAndKeepForgedIdsAsText) {
    const format::Paper paper = review_paper();
    const math::FormulaMap formulas = option_formula_map(paper);
    analysis::ClassAnalysis a;
    // The second option id matches nothing in the paper, so it stands for an id that came from
    // outside and carries markup.
    a.decisions = {analysis::neutralise_decision("q1"), accept("q2", {"q2-o1", "<b>x</b>"})};
    const auto lines = decision_lines(a, paper, formulas, texts_for(Lang::En));
    ASSERT_EQ(lines.size(), 2u);
    const std::string neutralised = ui::to_html(render_text_pieces(lines[0].line));
    // The paper has two questions and one is neutralised, so one is left, and the wording must be
    // singular.
    EXPECT_NE(neutralised.find("marked on 1 question"), std::string::npos);
    EXPECT_EQ(neutralised.find("1 questions"), std::string::npos);
    const std::string accepted = ui::to_html(render_text_pieces(lines[1].line));
    // A known id is shown as the text of its option, and an unknown one as the id itself, escaped.
    EXPECT_NE(accepted.find("«<span class=\"quoted\">A2</span>», «"), std::string::npos);
    EXPECT_NE(accepted.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(accepted.find("<b>"), std::string::npos);
}

TEST(ReportTest, ExtraTimeWordsAndSectionsPresent) {
    const Texts& en = texts_for(Lang::En);
    EXPECT_NE(anomaly_line(analysis::ExtraTime{"Ann", format::TimeExtension::Double, "r"}, en).find("(x2)"),
              std::string::npos);
    EXPECT_NE(anomaly_line(analysis::ExtraTime{"Ann", format::TimeExtension::Third, "r"}, en).find("+1/3"),
              std::string::npos);

    // No finding, no anomaly: the three all-clear notes and no fourth section.
    const std::string html =
        testing::drawn_html([] {
        return class_report(std::make_shared<const AnalysedClass>(AnalysedClass{{}, review_paper()}),
                            texts_for(Lang::En), {});
    });
    EXPECT_NE(html.find(std::string(en.correct()[29])), std::string::npos);
    EXPECT_NE(html.find(std::string(en.correct()[33])), std::string::npos);
    EXPECT_NE(html.find(std::string(en.correct()[44])), std::string::npos);
    EXPECT_EQ(html.find(std::string(en.correct()[52])), std::string::npos);
    // With no copies the averages must still print as zeros, not as the result of a division by
    // zero.
    EXPECT_NE(html.find("0 copies · mean 0.0/20 · median 0.0/20 · mean time 0 s"), std::string::npos);
}

}  // namespace
}  // namespace kiv::studio
