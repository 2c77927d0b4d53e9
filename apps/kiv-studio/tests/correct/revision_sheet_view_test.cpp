// The revision sheet as the student gets it: the mark with the language's
// decimal mark, a mistake's chosen answers (an id the question lacks is left
// out, never shown as markup), the right answer and the rule as plain text,
// and a question whose key is being checked keeping its answer to itself.
#include <gtest/gtest.h>

#include "correct/revision_sheet_view.hpp"

namespace kiv::studio {
namespace {

std::size_t count(const std::string& html, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
}

std::string escaped(std::string_view text) {
    std::string out;
    ui::append_escaped_html(out, text);
    return out;
}

format::Question question(std::string id) {
    format::Question q;
    q.id = id;
    q.blocks = {format::TextBlock{"Solve it."}, format::CodeBlock{"python", {}, "x = 1\nprint(x)"}};
    q.options = {{id + "-o1", "one", "It is one.", true}, {id + "-o2", "two", "", false}};
    q.rule = "Keep $a < b$ in mind";
    return q;
}

TEST(RevisionSheetViewTest, MistakesAnswersRuleAndMark) {
    analysis::RevisionSheet sheet;
    sheet.name = "Ann <b>";
    sheet.paper_title = "Optics";
    sheet.mark = 14.5f;
    sheet.themes = {{"Light", "Chapter 1", 0.125f, true, analysis::ThemeLevel::ToRelearn}};
    sheet.mistakes = {{question("q1"), {"q1-o2", "<img src=x>"}, "Chapter 1", false},
                      {question("q2"), {}, "", true}};
    const Texts& fr = texts_for(Lang::Fr);
    const std::string html = ui::to_html(revision_sheet_view(sheet, fr));
    EXPECT_NE(html.find("Ann &lt;b&gt;"), std::string::npos);
    EXPECT_NE(html.find(" · Optics · 14,5 / 20"), std::string::npos);
    EXPECT_NE(html.find("12 %"), std::string::npos);  // 12.5 to the even neighbour
    EXPECT_EQ(count(html, "<article"), 2u);
    EXPECT_EQ(count(html, "chosen-answer"), 1u);  // the id the question lacks is left out
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(count(html, escaped(fr.correct()[96])), 1u);  // q2 left blank
    EXPECT_EQ(count(html, escaped(fr.correct()[97])), 1u);  // only q1 shows its key
    EXPECT_EQ(count(html, escaped(fr.correct()[98])), 1u);
    EXPECT_EQ(count(html, "Keep $a &lt; b$ in mind"), 1u);  // the rule as plain text
    EXPECT_EQ(count(html, "<figure"), 2u);
    EXPECT_NE(html.find("It is one."), std::string::npos);
}

TEST(RevisionSheetViewTest, NoMistakeNothingToReview) {
    analysis::RevisionSheet sheet;
    sheet.name = "Bob";
    sheet.mark = 20.0f;
    const Texts& en = texts_for(Lang::En);
    const std::string html = ui::to_html(revision_sheet_view(sheet, en));
    EXPECT_NE(html.find(fill_text(en.correct()[93], {{"n", "0"}})), std::string::npos);
    EXPECT_NE(html.find(std::string(en.correct()[94])), std::string::npos);
    EXPECT_NE(html.find("20.0 / 20"), std::string::npos);
    EXPECT_EQ(html.find("<article"), std::string::npos);
}

}  // namespace
}  // namespace kiv::studio
