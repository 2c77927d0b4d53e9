// Question labels, option labels and templates filled with markup.
#include <gtest/gtest.h>

#include <kiv/format/reader.hpp>

#include "correct/rich_text.hpp"
#include "node_walk.hpp"

namespace {

using namespace kiv;
using studio::HtmlPiece;
using studio::HtmlValue;
using studio::Lang;
using studio::PlainPiece;
using studio::TextPiece;
using studio::TextPieces;

// Each question covers one shape of statement: q1 is long with a formula, q2 is short, q3 has none
// and q4 has only a code block. The tests address options by position, so "q1-o2" is the second
// option of q1. Adding or reordering options here changes those ids.
format::Paper paper() {
    return format::parse_paper(
               "---\ntitle: T\n---\n# THEME t\n"
               "## Q q1\nWhich value of $x$ solves the equation written on the board this morning?\n"
               "- [x] $x = 2$\n- [ ] **three**\n"
               "## Q q2\nShort?\n- [x] a <b>b</b>\n- [ ] c\n"
               "## Q q3\n- [x] yes\n- [ ] no\n"
               "## Q q4\n```python\nprint(1)\n```\n- [x] 1\n- [ ] 2\n")
        .paper;
}

// The wrapper vouches for test markup written in this file. Text from a paper or a copy reaches
// the tests below through option_label instead.
HtmlPiece markup(std::string m) {
    return HtmlPiece{ui::SafeMarkup::vouched(std::move(m), ui::MarkupSource::OwnMarkup)};
}

TEST(QuestionLabel, PositionAndSummary) {
    const format::Paper p = paper();
    EXPECT_EQ(studio::question_label(p, "q2", Lang::En), "Q2 \u201cShort?\u201d");
    EXPECT_EQ(studio::question_label(p, "q2", Lang::Fr), "Q2 « Short? »");
    EXPECT_EQ(studio::question_label(p, "q3", Lang::En), "Q3");
    EXPECT_EQ(studio::question_label(p, "q4", Lang::Fr), "Q4") << "a code block is no summary";
    // An id the paper lacks has no position, so the label falls back to the id itself.
    EXPECT_EQ(studio::question_label(p, "gone", Lang::En), "gone");
    // A long statement is cut by length and not at a word: 45 characters are kept, which ends
    // inside "written", then the ellipsis follows. The formula stays as its source, dollars
    // included.
    EXPECT_EQ(studio::question_label(p, "q1", Lang::En),
              "Q1 \u201cWhich value of $x$ solves the equation writte…\u201d");
}

TEST(FillRichText, CutsAtMarkupPlaceholdersAndFillsTheRest) {
    const HtmlPiece option = markup("<em>x</em>");
    const TextPieces pieces = studio::fill_rich_text(
        "{rate} % chose «{option}» ({question})", {{"rate", "40"}, {"question", "Q1"}}, {{"option", option}});
    // Plain text around a markup piece is filled and joined into one piece, so "{rate} % chose «"
    // becomes the single piece "40 % chose «". Comparing the whole list also catches a needless
    // split.
    EXPECT_EQ(pieces, (TextPieces{PlainPiece{"40 % chose «"}, option, PlainPiece{"» (Q1)"}}));

    EXPECT_EQ(studio::fill_rich_text("{o}, {o}", {}, {{"o", option}}),
              (TextPieces{option, PlainPiece{", "}, option}));
    EXPECT_EQ(studio::fill_rich_text("{o}", {}, {{"o", option}}), (TextPieces{option}))
        << "no empty text piece";
    // The plural form is picked from the value of n, here "1", which gives "question". The markup
    // entry o has no placeholder in this template and leaves no piece behind.
    EXPECT_EQ(studio::fill_rich_text("{n} {n:question|questions}", {{"n", "1"}}, {{"o", option}}),
              (TextPieces{PlainPiece{"1 question"}}));

    // Values are never filled, markup or plain.
    const HtmlPiece braces = markup("{rate}");
    // The inserted markup reads "{rate}" and stays so, while the template's own {rate} becomes 5.
    // Filling the result a second time would break this.
    EXPECT_EQ(studio::fill_rich_text("{o} {rate}", {{"rate", "5"}}, {{"o", braces}}),
              (TextPieces{braces, PlainPiece{" 5"}}));
    const TextPiece plain_id = PlainPiece{"{rate}<i>"};
    EXPECT_EQ(studio::fill_rich_text("«{o}» {rate}", {{"rate", "5"}}, {{"o", plain_id}}),
              (TextPieces{PlainPiece{"«"}, plain_id, PlainPiece{"» 5"}}));
}

TEST(RenderTextPieces, TextEscapedMarkupInQuotedSpans) {
    const TextPieces pieces{PlainPiece{"a <b> & "}, markup("<em>x</em>"), PlainPiece{"<i>id</i>"}};
    // Plain pieces are escaped here, at rendering, so they must hold raw text until then; escaping
    // them earlier would show entities to the reader. The quoted span goes around the markup piece
    // alone.
    EXPECT_EQ(ui::to_html(studio::render_text_pieces(pieces)),
              "a &lt;b&gt; &amp; <span class=\"quoted\"><em>x</em></span>&lt;i&gt;id&lt;/i&gt;");
}

TEST(OptionLabel, RenderedFromThePaperOrPlainId) {
    const format::Paper p = paper();
    // The formulas of the paper's options are gathered once, and the same map serves each
    // option_label call below.
    const math::FormulaMap formulas = studio::option_formula_map(p);
    const TextPiece formula = studio::option_label(p, formulas, "q1", "q1-o1");
    ASSERT_TRUE(std::holds_alternative<HtmlPiece>(formula));
    EXPECT_NE(std::get<HtmlPiece>(formula).markup.markup().str().find("<math"), std::string::npos);
    const TextPiece bold = studio::option_label(p, formulas, "q1", "q1-o2");
    EXPECT_EQ(std::get<HtmlPiece>(bold).markup.markup().str(), "<strong>three</strong>");
    const TextPiece raw = studio::option_label(p, formulas, "q2", "q2-o1");
    EXPECT_EQ(std::get<HtmlPiece>(raw).markup.markup().str().find("<b>"), std::string::npos)
        << "raw HTML of a paper is shown as text";

    // What a copy names and the paper lacks is never markup.
    const std::string forged = "<img src=x onerror=alert(1)>";
    // The unknown id comes back as a PlainPiece, which render_text_pieces escapes, so its tag
    // would show as text.
    EXPECT_EQ(studio::option_label(p, formulas, "q1", forged), (TextPiece{PlainPiece{forged}}));
    // The option q1-o1 exists, but under q1. Asked for under another question it is treated as
    // unknown.
    EXPECT_EQ(studio::option_label(p, formulas, "nope", "q1-o1"), (TextPiece{PlainPiece{"q1-o1"}}));
}

}  // namespace
