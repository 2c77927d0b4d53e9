/*
 * Checks how the texts of a paper become HTML, from plain Markdown to text with formulas, code and
 * pictures. Formulas are taken out before Markdown is parsed and put back afterwards, from a map
 * keyed by display style and source. The block functions keep paragraphs and wrap what scrolls;
 * the inline ones drop the outer paragraph and wrap nothing. Most tests compare the whole output,
 * because a stray tag or newline matters; the test of hostile texts looks for fragments that must
 * not appear.
 */
#include "kiv/player/render.hpp"

#include <gtest/gtest.h>

#include "kiv/math/formula_map.hpp"

namespace {

using namespace kiv::player;
using kiv::math::FormulaMap;

FormulaMap map_of(std::initializer_list<kiv::format::RenderedFormula> formulas) {
    return kiv::math::formula_map(std::vector<kiv::format::RenderedFormula>(formulas));
}

const std::string kMathX = "<math><mi>x</mi></math>";
const PlayerTexts& kEnglish = player_texts(Lang::English);

TEST(Markdown, StrikethroughOnlyAndInlineTrim) {
    EXPECT_EQ(markdown_to_html("a ~~b~~ *c*"), "<p>a <del>b</del> <em>c</em></p>\n");
    // Tables are not turned on: the pipes stay text.
    EXPECT_EQ(markdown_to_html("| a | b |\n|---|---|\n| 1 | 2 |").find("<table"), std::string::npos);
    EXPECT_EQ(render_inline("one line"), "one line");
    // Inline drops only the first opening and the last closing paragraph tag, so a text of two
    // paragraphs keeps the tags between them.
    EXPECT_EQ(render_inline("first\n\nsecond"), "first</p>\n<p>second");
    // The ampersand and the angle brackets are replaced; both kinds of quote are left as they are.
    EXPECT_EQ(escape_html("a<b>&\"'"), "a&lt;b&gt;&amp;\"'");
}

TEST(RichText, FormulasReplaceTheirPlaceholders) {
    // The same source x is there twice, once inline and once as a display formula: the style is
    // part of the key.
    const FormulaMap map =
        map_of({{false, "x", kMathX}, {true, "x", "<math display=\"block\"><mi>x</mi></math>"}});
    // A text without formulas gives just what plain Markdown gives.
    EXPECT_EQ(render_rich_text("no dollars *here*", map, kEnglish), markdown_to_html("no dollars *here*"));
    EXPECT_EQ(render_rich_text("a $x$ and $x$", map, kEnglish),
              "<p>a " + kMathX + " and " + kMathX + "</p>\n");
    // The parser never sees the LaTeX: no emphasis from underscores.
    const std::string missing = render_rich_text("$x_1 + y_1$", map, kEnglish);
    // A formula that is not in the map shows its source, dollars included, instead of vanishing.
    EXPECT_EQ(missing, "<p><code class=\"formula-source\">$x_1 + y_1$</code></p>\n");
    // The source is escaped on its way back in, since it did not pass through the Markdown parser.
    EXPECT_EQ(render_rich_text("$a<b$", map, kEnglish),
              "<p><code class=\"formula-source\">$a&lt;b$</code></p>\n");
    EXPECT_EQ(render_rich_inline("is $x$", map), "is " + kMathX);
}

// A display formula and a code block scroll sideways when wide: in a block
// place each is wrapped in a box that takes the focus, named in the texts'
// language; an inline place (an option's label) keeps them bare.
TEST(RichText, WhatScrollsSidewaysTakesTheFocusInBlockPlaces) {
    const std::string block_x = "<math display=\"block\"><mi>x</mi></math>";
    const FormulaMap map = map_of({{false, "x", kMathX}, {true, "x", block_x}});
    const PlayerTexts& french = player_texts(Lang::French);
    const std::string en_formula =
        "<span class=\"formula-block\" role=\"group\" tabindex=\"0\" "
        "aria-label=\"Formula\">" +
        block_x + "</span>";
    const std::string fr_formula =
        "<span class=\"formula-block\" role=\"group\" tabindex=\"0\" "
        "aria-label=\"Formule\">" +
        block_x + "</span>";
    struct Case {
        std::string text, html;
        const PlayerTexts* texts;  // none: an inline place
    };
    // The two samples drawn in both places, $$x$$ and fenced code, show the difference: the inline
    // place gives neither the focus box nor the outer paragraph, and no newline after the code.
    const Case cases[] = {
        {"$$x$$", "<p>" + en_formula + "</p>\n", &kEnglish},
        {"see $$x$$ and $x$", "<p>see " + fr_formula + " and " + kMathX + "</p>\n", &french},
        {"$$x$$", block_x, nullptr},
        // A formula without MathML is its source, which wraps as text does.
        {"$$y$$", "<p><code class=\"formula-source\">$$y$$</code></p>\n", &kEnglish},
        {"```py\nprint(1)\n```",
         "<figure class=\"code fenced\" tabindex=\"0\" aria-label=\"Code block\">\n"
         "<pre><code class=\"language-py\">print(1)\n</code></pre>\n</figure>\n",
         &kEnglish},
        {"text\n\n    indented",
         "<p>text</p>\n<figure class=\"code fenced\" tabindex=\"0\" aria-label=\"Bloc de code\">\n"
         "<pre><code>indented\n</code></pre>\n</figure>\n",
         &french},
        {"```\nprint(1)\n```", "<pre><code>print(1)\n</code></pre>", nullptr},
    };
    for (const Case& c : cases) {
        // The presence of texts picks the function: the block one needs them for the names it
        // gives to the boxes.
        const std::string html =
            c.texts ? render_rich_text(c.text, map, *c.texts) : render_rich_inline(c.text, map);
        EXPECT_EQ(html, c.html) << c.text;
    }
}

TEST(RichText, PrivateUseMarksOfThePaperAreNotPlaceholders) {
    // Both spellings mean U+E000, 0, U+E001; 57345 is E001 in hexadecimal. The first is split into
    // two literals because a 0 straight after \x80 would be read as part of the escape.
    const FormulaMap map = map_of({{false, "x", kMathX}});
    // The paper's own text spells the first placeholder, literally and as a
    // character reference; the formula still lands once, in its own place.
    for (const std::string text : {"\xEE\x80\x80"
                                   "0\xEE\x80\x81 then $x$",
                                   "&#xE000;0&#57345; then $x$"}) {
        const std::string html = render_rich_text(text, map, kEnglish);
        // The same first and last place means at most one copy. Two misses would be equal as well,
        // so the next check makes sure that there is one.
        EXPECT_EQ(html.find(kMathX), html.rfind(kMathX)) << html;
        EXPECT_NE(html.find("then " + kMathX), std::string::npos) << html;
        // "then " is five characters long, so the formula must start right behind it and not where
        // the paper spelled the mark.
        EXPECT_EQ(html.find(kMathX), html.find("then ") + 5) << html;
    }
}

// Texts of the kind imported banks carry: none may reach the page as markup
// of its own or load anything.
TEST(RichText, HostileTextsStayText) {
    const FormulaMap map = map_of({{false, "x", kMathX}});
    const MediaMap media = {{"media/ok.png", "data:image/png;base64,AAAA"}};
    // Raw HTML, link schemes in several spellings, and pictures from outside the package. The last
    // three put a formula where an attribute's value goes: a link's title, a picture's alternative
    // text and a link's address.
    const char* hostile[] = {
        "<img src=x onerror=alert(1)>",
        "<script>alert(1)</script>",
        "<iframe src=\"https://evil.example\"></iframe>",
        "text <b onmouseover=alert(1)>bold</b>",
        "[x](javascript:alert(1))",
        "[x](JaVaScRiPt:alert(1))",
        "[x](&#106;avascript:alert(1))",
        "[x](data:text/html;base64,PHNjcmlwdD4=)",
        "[x](vbscript:msgbox)",
        "<javascript:alert(1)>",
        "![remote](https://evil.example/pixel.png)",
        "![data](data:image/png;base64,AAAA)",
        "![rel](media/other.png)",
        "<div>\n<svg onload=alert(1)>\n</div>",
        "[t](https://ok.example \"$\\\" onmouseover=\\\"alert(1)$\")",
        "![$\" onerror=\"alert(1)$](media/ok.png)",
        "[a]($x$)",
    };
    for (const char* text : hostile) {
        for (const std::string& html :
             {render_rich_text(text, map, kEnglish, &media), render_rich_inline(text, map, &media)}) {
            // The fragments are live markup, not mere words: an escaped tag may still show
            // onerror=alert(1) as text, but no "<img src=x" may remain.
            for (const char* bad : {"<img src=x", "<script", "<iframe", "<b ", "<svg", "<div",
                                    "href=\"javascript", "href=\"JaVa", "href=\"vbscript", "href=\"data:text",
                                    "evil.example/pixel", "onerror=\"", "onmouseover=\"", "media/other.png",
                                    "href=\"data:", "src=\"data:image/png;base64,AAAA\" alt=\"remote"}) {
                EXPECT_EQ(html.find(bad), std::string::npos) << text << " gave " << html;
            }
        }
    }
    // What stays: the text of raw HTML, the label of a refused link, the
    // alternative text of a refused picture.
    EXPECT_EQ(markdown_to_html("<script>alert(1)</script>"),
              "<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>\n");
    EXPECT_EQ(markdown_to_html("[label](javascript:alert(1))"), "<p>label</p>\n");
    // Even with a media map the picture is refused, because its address is not one of the map's
    // keys.
    EXPECT_EQ(markdown_to_html("![a cat](https://evil.example/cat.png)", &media), "<p>a cat</p>\n");
}

TEST(RichText, AllowedLinksAndPackageImages) {
    const MediaMap media = {{"media/fig.svg", "data:image/svg+xml;base64,PHN2Zy8+"}};
    // The scheme is compared without regard to case, and the address is written out just as the
    // paper has it.
    EXPECT_EQ(markdown_to_html("[a](https://example.org/x) [b](mailto:a@b.c) [c](HTTP://E.ORG)"),
              "<p><a href=\"https://example.org/x\">a</a> <a href=\"mailto:a@b.c\">b</a> "
              "<a href=\"HTTP://E.ORG\">c</a></p>\n");
    // A relative address has no allowed scheme, so only the link's text is left.
    EXPECT_EQ(markdown_to_html("[rel](other/page.html)"), "<p>rel</p>\n");
    // The path in the text is the key of the map, and the data address found there becomes the
    // source.
    EXPECT_EQ(markdown_to_html("![figure](media/fig.svg)", &media),
              "<p><img src=\"data:image/svg+xml;base64,PHN2Zy8+\" alt=\"figure\" /></p>\n");
    // Without a media map not even a package picture can be drawn; its alternative text takes its
    // place.
    EXPECT_EQ(markdown_to_html("![figure](media/fig.svg)"), "<p>figure</p>\n");
}

}  // namespace
