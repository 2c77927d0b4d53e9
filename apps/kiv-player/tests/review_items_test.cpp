// The items of the correction's lists as the candidate's page gets them:
// marks and tags of a reviewed option, a theme's bar, a theme to review
// first, an answer row, the review list, and the result strip's buttons.
#include "kiv/player/review_items.hpp"

#include <gtest/gtest.h>

#include "components/review_controls.hpp"

namespace {

using namespace kiv::player;
using kiv::ui::SafeMarkup;
using kiv::ui::to_html;

const PlayerTexts& en = player_texts(Lang::English);
const PlayerTexts& fr = player_texts(Lang::French);

// Marks a literal of these tests as markup that may go into the page as it is, so that tags such
// as <b> come out unescaped.
SafeMarkup own(std::string m) {
    return SafeMarkup::vouched(std::move(m), kiv::ui::MarkupSource::OwnMarkup);
}

// The two flags act apart: correct alone gives the "right answer" tag, chosen alone the "your
// answer" tag. The class needs both: a wrong option is marked wrong only when it was chosen,
// otherwise its class is empty.
TEST(ReviewOptionRow, MarkClassAndTagsByCorrectAndChosen) {
    const struct {
        bool correct, chosen;
        const char* html;
    } cases[] = {
        {true, true,
         "<li class=\"right\"><span class=\"mark\" aria-hidden=\"true\">✓</span><span><b>2</b></span>"
         "<em class=\"tag\"> (right answer)</em><em class=\"chosen\"> (your answer)</em></li>"},
        {true, false,
         "<li class=\"right\"><span class=\"mark\" aria-hidden=\"true\">✓</span><span><b>2</b></span>"
         "<em class=\"tag\"> (right answer)</em></li>"},
        {false, true,
         "<li class=\"wrong\"><span class=\"mark\" aria-hidden=\"true\">✗</span><span><b>2</b></span>"
         "<em class=\"chosen\"> (your answer)</em></li>"},
        {false, false,
         "<li class=\"\"><span class=\"mark\" aria-hidden=\"true\">·</span><span><b>2</b></span></li>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_html(ReviewOptionRow({"q1-o2", own("<b>2</b>"), c.correct, c.chosen, &en})), c.html)
            << c.correct << c.chosen;
    // The key does not show in the HTML, so it is read from the node. It is the option's id, which
    // stays the same when the order changes.
    EXPECT_EQ(ReviewOptionRow({"q1-o2", own("2"), false, false, &en}).data().key.str(), "q1-o2");
}

// The second value is the level, used as a CSS class, and the last is its label for the reader.
// English spells both "fragile" here; in other languages only the label changes.
TEST(ThemeBar, NameBarAndRateWithTheLevel) {
    EXPECT_EQ(
        to_html(ThemeBar(1, {"Fractions", "fragile", 75, "fragile"})),
        "<li><span class=\"theme-name\">Fractions</span><span class=\"bar\"><span class=\"fill fragile\" "
        "style=\"width: 75%\"></span></span><span class=\"theme-rate\">75 % (fragile)</span></li>");
    // The key is the index passed first, not the theme's name.
    EXPECT_EQ(ThemeBar(1, {"Fractions", "fragile", 75, "fragile"}).data().key.str(), "1");
}

TEST(WeakThemeEntry, TheCourseAfterAnArrowOnlyWhenThereIsOne) {
    // The rate of 0.4 is not shown in the entry; an empty course drops the arrow along with the
    // text.
    EXPECT_EQ(to_html(WeakThemeEntry(0, {"Fractions", "Chapter 2", 0.4f})),
              "<li><strong>Fractions</strong> → Chapter 2</li>");
    EXPECT_EQ(to_html(WeakThemeEntry(0, {"Fractions", "", 0.4f})), "<li><strong>Fractions</strong></li>");
}

TEST(AnswerRow, AnExplanationOnlyWhenThereIsOne) {
    EXPECT_EQ(to_html(AnswerRow(0, {own("<em>1</em>"), own("<p>Two halves.</p>")})),
              "<div><p><span><em>1</em></span></p><div class=\"explanation\"><p>Two halves.</p></div></div>");
    // Empty markup stands for no explanation, and the div around it goes as well, so that no empty
    // box is drawn.
    EXPECT_EQ(to_html(AnswerRow(0, {own("1"), SafeMarkup::escaped("")})), "<div><p><span>1</span></p></div>");
}

TEST(ReviewList, OptionsThenBothAnswerBlocksAndNoAnswerWhenBlank) {
    // One right option that was not chosen, an empty list of given answers, and the right answer
    // without an explanation.
    ReviewListProps blank{
        {{"a", own("A"), true, false, &fr}}, {}, {{own("A"), SafeMarkup::escaped("")}}, &fr};
    const std::string html = to_html(ReviewList(blank));
    // The heading of the given answers stays when there are none; a sentence stands in for the
    // list, so a blank copy still says what happened.
    EXPECT_EQ(
        html,
        "<ul class=\"review-options\"><li class=\"right\"><span class=\"mark\" aria-hidden=\"true\">✓</span>"
        "<span>A</span><em class=\"tag\"> (bonne réponse)</em></li></ul>"
        "<div class=\"answer-block\"><h3>Votre réponse</h3><p><em>Pas de réponse.</em></p></div>"
        "<div class=\"answer-block right\"><h3>La bonne réponse</h3><div><p><span>A</span></p></div></div>");
}

TEST(ResultStrip, SegmentAndFilterButtons) {
    // An empty callback will do, since these buttons are drawn but never pressed.
    const kiv::ui::Callback<ReviewAction> none;
    // The index only becomes the key. The number in the title comes ready in the text, so index 2
    // goes with "Question 3". The current segment gets both the class and aria-current="step".
    EXPECT_EQ(
        to_html(ResultSegmentButton({"part", 2, true, "Question 3, Partly correct", none})),
        "<button class=\"segment part current\" aria-current=\"step\" title=\"Question 3, Partly correct\" "
        "aria-label=\"Question 3, Partly correct\"></button>");
    EXPECT_EQ(to_html(ResultSegmentButton({"blank", 0, false, "Question 1, Unanswered", none})),
              "<button class=\"segment blank\" aria-current=\"false\" title=\"Question 1, Unanswered\" "
              "aria-label=\"Question 1, Unanswered\"></button>");
    // The key is the index, so it tells segments apart even when their titles are equal.
    EXPECT_EQ(ResultSegmentButton({"ok", 7, false, "", none}).data().key.str(), "7");
    // A button counts as pressed when its own filter is the one in force; otherwise aria-pressed
    // is written out as false, not left off.
    EXPECT_EQ(to_html(ReviewFilterButton({ReviewFilter::All, "All", ReviewFilter::All, none})),
              "<button aria-pressed=\"true\">All</button>");
    EXPECT_EQ(to_html(ReviewFilterButton({ReviewFilter::All, "All", ReviewFilter::MyMistakes, none})),
              "<button aria-pressed=\"false\">All</button>");
}

}  // namespace
