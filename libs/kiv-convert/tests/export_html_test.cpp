/*
 * Checks the step from Markdown to the HTML written on export, and the escaping of text for XML.
 * `markdown_to_export_html` gives whole paragraphs, while `markdown_inline_html` takes off the
 * outer one. Most checks compare exact output; the last test asks only that deeply nested input
 * comes back with some result.
 */
#include <gtest/gtest.h>

#include "kiv/convert/export.hpp"

namespace kiv::convert {
namespace {

TEST(ExportHtml, MarkdownAndFormulas) {
    struct Case {
        const char* markdown;
        const char* html;
    };
    // Formula text is kept from the Markdown parser, so `_` and `*` inside it survive, though `<`
    // is still escaped. Raw HTML and tables come out as plain text, and a `javascript:` link loses
    // its target. U+E000 and U+E001 in the input vanish when there is a formula and stay when
    // there is none.
    const Case cases[] = {
        {"The area is $\\pi r_*^2*$ here.", "<p>The area is \\(\\pi r_*^2*\\) here.</p>"},
        {"$$a < b$$", "<p>\\[a &lt; b\\]</p>"},
        {"$$ x $$ and $ y$", "<p>\\[x\\] and $ y$</p>"},
        {"*em* and **strong**", "<p><em>em</em> and <strong>strong</strong></p>"},
        {"~~gone~~", "<p><del>gone</del></p>"},
        {"| a | b |\n|---|---|\n| 1 | 2 |", "<p>| a | b |\n|---|---|\n| 1 | 2 |</p>"},
        {"<b>raw</b> html", "<p>&lt;b&gt;raw&lt;/b&gt; html</p>"},
        {"<div>\nblock\n</div>", "<p>&lt;div&gt;\nblock\n&lt;/div&gt;</p>"},
        {"[x](javascript:alert(1))", "<p><a href=\"\">x</a></p>"},
        {"`$not a formula$`", "<p><code>$not a formula$</code></p>"},
        {"\\$5 and \\$6", "<p>$5 and $6</p>"},
        {"List\\<String>", "<p>List&lt;String&gt;</p>"},
        {"\uE000" "7\uE001 and $x$", "<p>7 and \\(x\\)</p>"},
        {"\uE000" "7\uE001 alone", "<p>\uE000" "7\uE001 alone</p>"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(markdown_to_export_html(c.markdown), c.html) << c.markdown;
}

TEST(ExportHtml, InlineAndEscaping) {
    EXPECT_EQ(markdown_inline_html("one *two*"), "one <em>two</em>");
    // Only the first `<p>` and the last `</p>` go, so two paragraphs keep the tags between them. A
    // list has no outer paragraph and stays whole.
    EXPECT_EQ(markdown_inline_html("one\n\ntwo"), "one</p>\n<p>two");
    EXPECT_EQ(markdown_inline_html(""), "");
    EXPECT_EQ(markdown_inline_html("- item"), "<ul>\n<li>item</li>\n</ul>");
    EXPECT_EQ(escape_xml("it's \"a\" <b> & c"), "it's &quot;a&quot; &lt;b&gt; &amp; c");
}

}  // namespace
}  // namespace kiv::convert

namespace kiv::convert {
namespace {

TEST(ExportHtml, PathologicalNestingIsNoCrash) {
    const std::string quotes(50000, '>');
    EXPECT_FALSE(markdown_to_export_html(quotes + " x").empty());
    std::string emphasis;
    // Each mark follows a space and precedes a letter, so it can open emphasis but not close it:
    // 40,000 openings stay pending.
    for (int i = 0; i < 20000; ++i) emphasis += "*a **b ";
    EXPECT_FALSE(markdown_to_export_html(emphasis).empty());
    EXPECT_FALSE(markdown_to_export_html(std::string(50000, '[') + "x" + std::string(50000, ']')).empty());
}

}  // namespace
}  // namespace kiv::convert
