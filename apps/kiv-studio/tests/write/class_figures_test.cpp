// The class's figures of the edited question, from a hand-made analysis.
#include <gtest/gtest.h>

#include "write/class_figures.hpp"

namespace {

using namespace kiv;
using studio::FigureState;

// Joins the figures of an analysed class to the question as it now stands in the editor, and
// checks how they are matched, rounded and shown. analysed() supplies the class by hand, and the
// tests alter a copy of it or of the question before passing both to question_stats. The question
// is found by its id, its options by their words, and the package's option then leads to the row
// of statistics. The last test renders single rows with class_answer_row and reads the HTML.
format::AnswerOption option(std::string id, std::string text, bool correct = false) {
    return {.id = std::move(id), .text = std::move(text), .explanation = {}, .correct = correct};
}

// The package's question q1 with three options (B right), answered by 24
// copies, 3 of them blank.
studio::AnalysedClass analysed() {
    studio::AnalysedClass a;
    format::Question q;
    q.id = "q1";
    // The double space and the tab in the second text matter to the matching test, which writes
    // the same words with other spacing.
    q.options = {option("q1-o1", "Paris"), option("q1-o2", "Lyon  is\tbig", true), option("q1-o3", "Nice")};
    a.paper.questions = {q};
    analysis::QuestionStats s;
    s.question_id = "q1";
    s.asked = 24;
    s.blank = 3;
    s.success_rate = 0.125;
    s.mean_seconds = 12.5;
    // question_stats rounds the share given here and does not derive it from the picks: 0.005
    // becomes 1 %, 0.6666 becomes 67 % and 0.3284 becomes 33 %.
    s.options = {{.option_id = "q1-o1", .share = 0.005, .picks = 1},
                 {.option_id = "q1-o2", .share = 0.6666, .picks = 14, .correct = true},
                 {.option_id = "q1-o3", .share = 0.3284, .picks = 6}};
    a.analysis.questions = {s};
    a.analysis.small_class = true;
    return a;
}

// 0.125 is exact in binary, so 12.5 is a true half. Rounding halves to even would give 12 here,
// not 13.
TEST(QuestionStats, RoundsHalvesAwayFromZero) {
    format::Question edited = analysed().paper.questions[0];
    const auto f = studio::question_stats(analysed(), edited);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->percent_right, 13u);  // 12.5
    EXPECT_EQ(f->mean_seconds, 13u);   // 12.5 s
    EXPECT_EQ(f->asked, 24u);
    EXPECT_EQ(f->blank, 3u);
    EXPECT_TRUE(f->small_class);
    ASSERT_EQ(f->options.size(), 3u);
    EXPECT_EQ(f->options[0], (studio::OptionFigure{1, 1, FigureState::Wrong}));  // 0.5 % gives 1 %
    EXPECT_EQ(f->options[1], (studio::OptionFigure{14, 67, FigureState::Right}));
    EXPECT_EQ(f->options[2], (studio::OptionFigure{6, 33, FigureState::Wrong}));
}

// The edited options carry ids that belong to other words in the package. Here q1-o1 reads "Nice",
// so it must get the 6 picks of the package's q1-o3.
TEST(QuestionStats, OptionsFollowTheirWords) {
    format::Question edited = analysed().paper.questions[0];
    // Moved to the end, reworded spacing, marked wrong in the editor: the key
    // figure still follows the text.
    edited.options = {option("q1-o1", "Nice"), option("q1-o2", "Paris, France"),
                      option("q1-o3", " Lyon is\nbig ")};
    // An id the package does not know still gets figures, because its text equals the package's
    // "Paris".
    edited.options.push_back(option("q1-o4", "Paris"));
    const auto f = studio::question_stats(analysed(), edited);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->options[0].state, FigureState::Wrong);
    EXPECT_EQ(f->options[0].picks, 6u);
    EXPECT_EQ(f->options[1].state, FigureState::NoFigure);  // one word changed
    // Both spellings reduce to "Lyon is big" once outer spaces are dropped and inner runs
    // collapsed. Right comes from the package's key, as the edited option is not marked correct.
    EXPECT_EQ(f->options[2], (studio::OptionFigure{14, 67, FigureState::Right}));
    EXPECT_EQ(f->options[3].picks, 1u);
}

TEST(QuestionStats, TwoEqualTextsTakeTheFirstMatch) {
    auto a = analysed();
    // The first and third options now read the same, so a search by text stops at q1-o1 for both
    // and never reaches the 6 picks of q1-o3.
    a.paper.questions[0].options[2].text = "Paris";
    format::Question edited = a.paper.questions[0];
    const auto f = studio::question_stats(a, edited);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->options[2].picks, 1u);  // the figure of q1-o1, the first "Paris"
}

TEST(QuestionStats, NoFiguresForAQuestionNotCounted) {
    format::Question edited = analysed().paper.questions[0];
    auto none_asked = analysed();
    // Nobody was asked, so there is no result at all, which differs from a question that was asked
    // and has 0 % right.
    none_asked.analysis.questions[0].asked = 0;
    EXPECT_FALSE(studio::question_stats(none_asked, edited));

    auto gone = analysed();
    // The statistics still name q1 here; without the question in the class's paper there are no
    // option texts to match against.
    gone.paper.questions[0].id = "other";
    EXPECT_FALSE(studio::question_stats(gone, edited));

    edited.id = "q-new";
    EXPECT_FALSE(studio::question_stats(analysed(), edited));
}

TEST(QuestionStats, StatisticsMissingForTheMatchGiveNoFigure) {
    auto a = analysed();
    // The paper still lists q1-o3, so its text matches, but no statistics row bears that id. Only
    // this option loses its figure.
    a.analysis.questions[0].options.pop_back();  // no row for q1-o3
    const auto f = studio::question_stats(a, a.paper.questions[0]);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->options[2].state, FigureState::NoFigure);
}

// Shares are held between 0 and 100 %: 1.2 and 1.7 both give 100. The negative time must become 0
// before it is turned into an unsigned number.
TEST(QuestionStats, FiguresStayWithinTheirRanges) {
    auto a = analysed();
    a.analysis.questions[0].success_rate = 1.2;
    a.analysis.questions[0].mean_seconds = -3.0;
    a.analysis.questions[0].options[0].share = 1.7;
    const auto f = studio::question_stats(a, a.paper.questions[0]);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->percent_right, 100u);
    EXPECT_EQ(f->mean_seconds, 0u);
    EXPECT_EQ(f->options[0].percent, 100u);
}

}  // namespace

#include "kiv/ui/node.hpp"
#include "write/editor.hpp"

namespace {

using namespace kiv;

TEST(ClassAnswerRow, BarFigureAndNoFigure) {
    const auto& en = studio::texts_for(studio::Lang::En);
    const auto& fr = studio::texts_for(studio::Lang::Fr);
    // Markup typed into an answer has to reach the page as visible text, hence the &lt; and &gt;
    // expected below.
    const auto text = ui::SafeMarkup::escaped("<b>x</b>");
    const std::string right =
        ui::to_html(studio::class_answer_row("D", text, {14, 13, studio::FigureState::Right}, 3, en));
    EXPECT_EQ(right,
              "<li><span class=\"class-letter\">D</span><span class=\"class-text "
              "quoted\">&lt;b&gt;x&lt;/b&gt;</span>"
              "<span class=\"class-bar correct\" style=\"--share: 13%\"></span><span "
              "class=\"class-figure\">13 % (14)"
              "</span><span class=\"sr-only\">correct in the key</span></li>");
    const std::string wrong =
        ui::to_html(studio::class_answer_row("A", text, {2, 8, studio::FigureState::Wrong}, 26, fr));
    EXPECT_NE(wrong.find("<span class=\"class-bar\" style=\"--share: 8%\">"), std::string::npos);
    // The hidden text that names the correct answer must be absent from a wrong one.
    EXPECT_EQ(wrong.find("sr-only"), std::string::npos);
    const std::string none = ui::to_html(studio::class_answer_row("B", text, {}, 1, fr));
    EXPECT_NE(none.find("<span class=\"class-figure muted\">réponse nouvelle, sans chiffre</span>"),
              std::string::npos);
    // Searching for the bare class name covers both forms of the bar, with and without "correct".
    EXPECT_EQ(none.find("class-bar"), std::string::npos);
}

}  // namespace
