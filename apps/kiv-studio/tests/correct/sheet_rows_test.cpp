// Rows of the revision sheet, the timeline and the refused files.
#include <gtest/gtest.h>

#include "correct/sheet_rows.hpp"
#include "node_walk.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio::testing;

const studio::Texts& en() {
    return studio::texts_for(studio::Lang::En);
}

ui::SafeMarkup own(std::string m) {
    return ui::SafeMarkup::vouched(std::move(m), ui::MarkupSource::OwnMarkup);
}

// These helpers return lists of nodes, which html joins into one string, so the expected text
// shows both the order and the absence of any separator.
TEST(SheetRows, ChosenAndRightAnswers) {
    EXPECT_EQ(html(studio::chosen_answer_spans({own("<em>A</em>"), own("B")})),
              "<span class=\"chosen-answer\"><em>A</em></span><span class=\"chosen-answer\">B</span>");
    EXPECT_TRUE(studio::chosen_answer_spans({}).empty());
    // The second answer has an empty explanation, and its explanation block is left out altogether
    // instead of being rendered empty.
    EXPECT_EQ(html(studio::right_answer_items({{own("A"), own("<p>because</p>")}, {own("B"), own("")}})),
              "<div><p><span>A</span></p><div class=\"explanation\"><p>because</p></div></div>"
              "<div><p><span>B</span></p></div>");
    const auto wrapped = studio::mistake_wrappers({ui::text("x"), ui::text("y")});
    EXPECT_EQ(html(wrapped), "<div>x</div><div>y</div>");
    // The key is the position in the list, so the second wrapper gets "1" whatever it contains.
    EXPECT_EQ(wrapped[1].data().key.str(), "1");
}

TEST(SheetRows, ThemeRowsRoundHalvesToEven) {
    // The rate is kept as a float and widened to double at the call, as the precision of 2/3
    // differs between the two types.
    struct Case {
        float rate;
        const char* percent;
    };
    // The rates 0.625 and 0.875 are exact in binary, so 62.5 and 87.5 are true halves: the first
    // goes down to the even 62, the second up to the even 88. Rounding halves up would give 63 for
    // the first.
    for (const Case& c : {Case{0.625f, "62"}, Case{0.875f, "88"}, Case{2.0f / 3.0f, "67"}, Case{0.0f, "0"},
                          Case{1.0f, "100"}})
        EXPECT_EQ(studio::percent_text(static_cast<double>(c.rate)), c.percent) << c.rate;

    // The true flag ends up in the row and adds the remark about too few questions after the
    // level. The chapter "ch. 2" does not appear in the row.
    analysis::SheetTheme fragile{"Fractions", "ch. 2", 0.625f, true, analysis::ThemeLevel::Fragile};
    analysis::SheetTheme none{"Other", "", 0.0f, false, analysis::ThemeLevel::None};
    const auto rows =
        std::vector{studio::sheet_theme_row(fragile, en()), studio::sheet_theme_row(none, en())};
    EXPECT_EQ(rows[0], (studio::SheetThemeRow{"Fractions", "62", "fragile", true}));
    // A theme without a level gets an empty string, which still produces its table cell, so the
    // columns stay aligned.
    EXPECT_EQ(rows[1].level, "");
    EXPECT_EQ(
        html(studio::sheet_theme_rows(rows, en())),
        "<tr><th scope=\"row\">Fractions</th><td class=\"num\">62 %</td><td>fragile (too few questions to "
        "conclude)</td></tr><tr><th scope=\"row\">Other</th><td class=\"num\">0 %</td><td></td></tr>");
    // The level is worded when the row is built, so the language is settled by the texts given
    // here and not at rendering.
    EXPECT_EQ(studio::sheet_theme_row({"t", "", 0.9f, false, analysis::ThemeLevel::Acquired},
                                      studio::texts_for(studio::Lang::Fr))
                  .level,
              "acquis");
}

TEST(SheetRows, TimelineMarksAndItems) {
    // Position and width arrive as formatted numbers without a unit; the percent sign is added in
    // the style. The given classes follow the fixed class "mark".
    EXPECT_EQ(html(studio::timeline_marks({{"12.50", "0.00", "tl-change bad"}})),
              "<span class=\"mark tl-change bad\" style=\"left: 12.50%; width: 0.00%\"></span>");
    EXPECT_EQ(html(studio::timeline_items({{"03:07", {studio::PlainPiece{"hands in"}}, "tl-submit"}})),
              "<li class=\"tl-submit\"><span class=\"mono time\">03:07</span> hands in</li>");
}

TEST(SheetRows, RefusedFilesKeyedByPosition) {
    // The same name appears twice on purpose: keys taken from the file name would collide, whereas
    // positions give "0" and "1".
    const auto items = studio::refused_file_items(
        {{"a.kivres", studio::NotTakenReason::AlreadyIn}, {"a.kivres", studio::NotTakenReason::Damaged}},
        en());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].data().key.str(), "0");
    EXPECT_EQ(items[1].data().key.str(), "1");
    EXPECT_EQ(html(items),
              "<li><span class=\"mono\">a.kivres</span> (this copy is already in)</li>"
              "<li><span class=\"mono\">a.kivres</span> (damaged or altered file)</li>");
}

}  // namespace
