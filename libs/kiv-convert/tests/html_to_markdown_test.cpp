/*
 * Pins down how HTML fields turn into paper blocks: text lines with Markdown marks, code blocks
 * and media blocks, plus notes about media that could not be found. Cases without media go through
 * convert and text_of, while the media and attribute tests pass their own resolver, since the path
 * in a media block is what the resolver returned. One test converts each field twice, as it stands
 * and with an empty span added, and asks for equal blocks, so a change made to one road and not
 * the other fails there. Expected texts are compared byte for byte, escapes included.
 */
#include "kiv/convert/html_to_markdown.hpp"

#include <gtest/gtest.h>

#include "kiv/convert/imported_text.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/writer.hpp"

namespace kiv::convert {
namespace {

using format::Block;
using format::CodeBlock;
using format::MediaBlock;
using format::MediaKind;
using format::TextBlock;

ConvertedText convert(std::string_view html, bool auto_format = false) {
    return html_to_markdown(html, auto_format, null_resolver);
}

// The single Text block's text, or a marker when the result is otherwise.
std::string text_of(std::string_view html, bool auto_format = false) {
    // Both markers turn a wrong block count or kind into a readable string mismatch, where
    // std::get on the wrong kind would throw. The table below expects a literal < to come out as
    // \<, so converted text does not look like a marker.
    const ConvertedText c = convert(html, auto_format);
    if (c.blocks.empty()) return "<none>";
    if (c.blocks.size() != 1 || !std::holds_alternative<TextBlock>(c.blocks[0])) return "<not one text block>";
    return std::get<TextBlock>(c.blocks[0]).text;
}

// Besides well-formed markup, the table holds cut and stray tags. A tag cut off before its > gives
// no text, an unclosed comment swallows the rest, and an unclosed mark is closed at the end of the
// text.
TEST(HtmlToMarkdown, TextLinesAndMarks) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Marks may not hug white space or span lines, so the space in "<b>bold </b>text" moves
    // outside the stars, and "<i>a<br>b</i>" closes and reopens its mark around the break. Numeric
    // entities decode when they name a character: hex 41 and decimal 65 both give A. D800 is a
    // surrogate and 110000 lies past the last code point, 10FFFF, so both stay as written with
    // their & escaped. A < that starts no tag, as in "<3", is text and gets a backslash.
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"<b>bold </b>text", "**bold** text"},
        {"<b> </b>text", "text"},
        {"<i>a<br>b</i>", "*a*\n*b*"},
        {"<STRONG>x</strong> <em>y</EM>", "**x** *y*"},
        {"<ul><li>first</li><li></li></ul>", "- first"},
        {"<ul><li><p>para</p></li></ul>", "para"},
        {"<h2>Heading</h2>", "Heading"},
        {"<table><tr><td>a</td><td>b</td></tr></table>", "a b"},
        {"<code></code>x", "x"},
        {"<code>a*b</code>", "`a*b`"},
        {"a < b", "a \\< b"},
        {"&lt;b&gt;not bold&lt;/b&gt;", "\\<b>not bold\\</b>"},
        {"a&nbsp;b", "a b"},
        {"&Eacute;t&eacute;", "\\&Eacute;t\u00E9"},
        {"&#x41;&#65;&#+65;", "AAA"},
        {"&#xD800;&#x110000;", "\\&#xD800;\\&#x110000;"},
        {"<!-- note -->x", "x"},
        {"x<!-- never closed <p>y", "x"},
        {"<script>if (a < b) {}</script>after", "after"},
        {"<style>p{}</style><p>kept", "kept"},
        {"<span style='color:red'>red</span>", "red"},
        {"<a href='http://x.org'>link</a>", "link"},
        {"# not heading", "\\# not heading"},
        {"<p>RULE: x</p><p>- [x] y</p>", "RULE\\: x\n\\- [x] y"},
        {"\\(x^2\\) and 2*3", "$x^2$ and 2\\*3"},
        {"<b>open", "**open**"},
        {"<p>one\ntwo</p>", "one two"},
        {"<", "\\<"},
        {"<3 and <=", "\\<3 and \\<="},
        {"</p>stray end", "stray end"},
        {"<p", "<none>"},
        {"<img", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.html), c.text) << c.html;
    // The flag decides what a bare newline means: with auto_format it is a line break, without it
    // the newline is white space and folds into one space.
    EXPECT_EQ(text_of("a\nb", true), "a\nb");
    EXPECT_EQ(text_of("a\nb", false), "a b");
    EXPECT_TRUE(convert("").blocks.empty());
    // A field of white space only is an ordinary empty field, so it must not produce a note
    // either.
    EXPECT_TRUE(convert("  <p> </p> ").notes.empty());
}

// A field without tags, or whose only tags are the one paragraph around it
// and bold or italic elements, takes a shorter road; an ignored tag forces the
// full walk, which must give the same blocks, for texts and explanations
// alike. The line starts are those a paper would read as a list, a rule, a
// heading or a quote.
TEST(HtmlToMarkdown, PlainFieldsMatchTheFullWalk) {
    // Each text is planted in every form below, so one new entry here adds thirteen pairs, each
    // run with auto_format off and on. Besides line starts, the list has Unicode spaces at the
    // edges, bytes that are not valid UTF-8, maths, and newlines whose meaning depends on the
    // flag.
    const char* const texts[] = {"", "  ", " - ", "-", "--", "a", "  two  words ", "RULE: x", "# h", "- [x] y", "> q",
                                 "1.", "1. one", "12) twelve", "1.5 kg", "+", "+ plus", "*", "* star", "***", "---",
                                 "===", "___", "#", "#hash", ">", "- x", "  * y  ",
                                 "\u00A0nbsp\u2003em\u00A0", "a*b_c ~d~ `e` $f [g](h) \\ \\(x\\)", "a\nb", "\n - \n",
                                 "```py", "![m](n)", "\xFF\xFE", "\t\r\n", "\\(x^2\\) is $2$"};
    // Answers that no reference is carried. The fields hold no media elements, so the variant
    // without media must still agree with the full walk.
    const CarriedMedia none = [](std::string_view) { return false; };
    for (const char* t : texts) {
        const std::string text = t;
        // In each pair the second string differs only by an empty span, which adds no text but is
        // neither a paragraph, bold nor italic. That rules out the short road without changing the
        // expected blocks.
        const std::pair<std::string, std::string> forms[] = {
            {text, text + "<span></span>"},
            {"<p>" + text + "</p>", "<p>" + text + "</p><span></span>"},
            {" \n<p>" + text + "</p>\n ", " \n<p>" + text + "</p><span></span>\n "},
            {"<b>" + text + "</b>", "<b>" + text + "</b><span></span>"},
            {"<p>Because <strong>" + text + "</strong>.</p>", "<p>Because <strong>" + text + "</strong>.</p><span></span>"},
            {"<em>w</em>" + text + "<i>v</i>", "<em>w</em>" + text + "<i>v</i><span></span>"},
            {text + " <b>w</b> " + text, text + " <b>w</b> " + text + "<span></span>"},
            {"<p><i>" + text + "</i> <b>" + text + "</b></p>", "<p><i>" + text + "</i> <b>" + text + "</b></p><span></span>"},
            {"<strong>w</strong><em>" + text + "</em>", "<strong>w</strong><em>" + text + "</em><span></span>"},
            {"<p> " + text + " <em>w</em>" + text + " </p>", "<p> " + text + " <em>w</em>" + text + " </p><span></span>"},
            // Refused only after a run or a mark already went into the line.
            {"<b>w</b> " + text + " a &amp; b", "<b>w</b> " + text + " a &amp; b<span></span>"},
            {text + "<i>w\nv</i>", text + "<i>w\nv</i><span></span>"},
            {"<em>" + text + "</em><u>x</u>", "<em>" + text + "</em><u>x</u><span></span>"},
        };
        for (const auto& [fast_html, full_html] : forms) {
            for (bool auto_format : {false, true}) {
                const ConvertedText fast = html_to_markdown(fast_html, auto_format, null_resolver);
                const ConvertedText full = html_to_markdown(full_html, auto_format, null_resolver);
                EXPECT_EQ(fast.blocks, full.blocks) << fast_html << " " << auto_format;
                EXPECT_TRUE(fast.notes.empty() && full.notes.empty()) << fast_html;
                const ConvertedText explained = html_to_markdown_without_media(fast_html, auto_format, none);
                EXPECT_EQ(explained.blocks, full.blocks) << fast_html << " " << auto_format;
                // The line alone, without blocks, is the walk's one Text block
                // (a mark around nothing or around white space takes the walk),
                // whatever the string it is written into held before.
                // A line said to be the field's own form is squashed already.
                std::string line = "an earlier line *";
                // Starts as true so that the else branch proves something: a refusal has to clear
                // the flag itself, and leaving it untouched would fail.
                bool own_form = true;
                if (html_short_line(fast_html, auto_format, line, &own_form)) {
                    // An empty line stands for no blocks at all, not for a Text block holding an
                    // empty string, so the two cases are told apart before comparing.
                    EXPECT_EQ(line.empty() ? std::vector<Block>{} : std::vector<Block>{TextBlock{line}},
                              full.blocks)
                        << fast_html << " " << auto_format;
                    if (own_form) {
                        EXPECT_EQ(squash_whitespace(line), line) << fast_html;
                    }
                } else {
                    EXPECT_FALSE(own_form) << fast_html;
                }
            }
        }
    }
    // What the short road gives, known by hand.
    EXPECT_EQ(text_of("<p>1. one</p>"), "1\\. one");
    EXPECT_EQ(text_of("<p>- x</p>"), "\\- x");
    EXPECT_EQ(text_of("<p>  two  words </p>"), "two words");
    EXPECT_EQ(text_of("<p></p>"), "<none>");
    EXPECT_EQ(text_of("<p>Because <strong>0</strong>.</p>"), "Because **0**.");
    EXPECT_EQ(text_of("<b>a</b> <i>b</i>"), "**a** *b*");
    EXPECT_EQ(text_of("<p>- <em>x</em></p>"), "\\- *x*");
    EXPECT_EQ(text_of("<p> <b>a*b</b>  c </p>"), "**a\\*b** c");
    EXPECT_EQ(text_of("<b> </b>text"), "text");
    EXPECT_EQ(text_of("<b>bold </b>text"), "**bold** text");
    std::string scratch;
    // Each of these has to be left to the full walk: a space before a closing mark, two
    // paragraphs, nested marks, an entity and a line break. The call also shows that the own-form
    // argument may be left out.
    for (const char* walked : {"<b>bold </b>text", "<p>a</p><p>b</p>", "<b><i>x</i></b>", "a &amp; b", "<br>"})
        EXPECT_FALSE(html_short_line(walked, false, scratch)) << walked;
}

TEST(HtmlToMarkdown, CodeBlocks) {
    const ConvertedText c = convert("<p>before</p><pre class=\"language-c\" data-lines=\"2\">int a;\r\n\tb();</pre>after");
    ASSERT_EQ(c.blocks.size(), 3u);
    EXPECT_EQ(std::get<TextBlock>(c.blocks[0]).text, "before");
    EXPECT_EQ(std::get<CodeBlock>(c.blocks[1]), (CodeBlock{"c", {2}, "int a;\n    b();"}));
    EXPECT_EQ(std::get<TextBlock>(c.blocks[2]).text, "after");

    // The language may also sit on an inner code element, with the prefix "lang-" and after other
    // class names. Leading blank lines go and a br becomes a newline. Entities are decoded but not
    // escaped again, since code is kept literally: &lt; ends as a bare <.
    const ConvertedText nested = convert("<pre><code class=\"x lang-js\">\n\nlet a = 1 &lt; 2;<br>b</code></pre>");
    ASSERT_EQ(nested.blocks.size(), 1u);
    EXPECT_EQ(std::get<CodeBlock>(nested.blocks[0]), (CodeBlock{"js", {}, "let a = 1 < 2;\nb"}));

    // Unlike an empty paragraph, an empty pre still gives a block.
    const ConvertedText empty = convert("<pre></pre>");
    ASSERT_EQ(empty.blocks.size(), 1u);
    EXPECT_EQ(std::get<CodeBlock>(empty.blocks[0]), (CodeBlock{}));

    // An unclosed pre runs to the end of the input, and the white space at its end is dropped.
    const ConvertedText open = convert("<pre>never closed  ");
    ASSERT_EQ(open.blocks.size(), 1u);
    EXPECT_EQ(std::get<CodeBlock>(open.blocks[0]).code, "never closed");
}

TEST(HtmlToMarkdown, MediaFoundAndMissing) {
    // Knows two references and returns nothing for the rest, which is how a resolver says that a
    // file is missing.
    const MediaResolver resolver = [](std::string_view ref) -> std::optional<std::string> {
        if (ref == "cat.png") return "media/cat.png";
        if (ref == "song.mp3") return "media/song.mp3";
        return std::nullopt;
    };
    // The kept alternative is set in square brackets and parted from the next word: the source has
    // no space before "here", the result does.
    const ConvertedText missing = html_to_markdown("See <img src=\"dog.png\" alt=\"A dog\">here", false, resolver);
    ASSERT_EQ(missing.notes.size(), 1u);
    EXPECT_EQ(missing.notes[0].en, "the image `dog.png` is not inside the file: its text alternative is kept");
    EXPECT_EQ(missing.notes[0].fr, "l'image `dog.png` n'est pas dans le fichier : son texte alternatif est conserv\u00E9");
    ASSERT_EQ(missing.blocks.size(), 1u);
    EXPECT_EQ(std::get<TextBlock>(missing.blocks[0]).text, "See [A dog] here");

    // Without an alternative there is nothing to keep, so the note is the only trace of the image.
    const ConvertedText no_alt = html_to_markdown("<img src=\"dog.png\">", false, resolver);
    EXPECT_EQ(no_alt.notes.size(), 1u);
    EXPECT_TRUE(no_alt.blocks.empty());

    // An image in the middle of a line splits it, giving text, media and text in that order.
    const ConvertedText found = html_to_markdown("one<img src=\"cat.png\" alt=\"A cat\">two", false, resolver);
    ASSERT_EQ(found.blocks.size(), 3u);
    EXPECT_EQ(std::get<MediaBlock>(found.blocks[1]), (MediaBlock{"media/cat.png", "A cat", MediaKind::Image}));
    EXPECT_EQ(std::get<TextBlock>(found.blocks[2]).text, "two");

    // The reference comes from the nested source element, and the element's inner text serves as
    // the alternative.
    const ConvertedText audio = html_to_markdown("<audio controls><source src=\"song.mp3\">Listen</audio>", false, resolver);
    ASSERT_EQ(audio.blocks.size(), 1u);
    EXPECT_EQ(std::get<MediaBlock>(audio.blocks[0]), (MediaBlock{"media/song.mp3", "Listen", MediaKind::Sound}));

    // With no inner text, the title attribute serves as the alternative. The note says "media"
    // here, where an image is called "image".
    const ConvertedText video = html_to_markdown("<video src=\"film.mp4\" title=\"Film\"></video>", false, resolver);
    ASSERT_EQ(video.notes.size(), 1u);
    EXPECT_EQ(video.notes[0].en, "the media `film.mp4` is not inside the file: its text alternative is kept");
    EXPECT_EQ(video.notes[0].fr, "le m\u00E9dia `film.mp4` n'est pas dans le fichier : son texte alternatif est conserv\u00E9");
    EXPECT_EQ(std::get<TextBlock>(video.blocks[0]).text, "[Film]");

    // The reference would resolve, but an audio element that is not closed gives no block, not
    // even its inner text.
    EXPECT_TRUE(html_to_markdown("<audio src=\"song.mp3\">never closed", false, resolver).blocks.empty());

    // A link whose target the resolver knows becomes a media block with the link text as
    // alternative. An unknown target is taken for an ordinary link: the text stays, without
    // brackets and without a note.
    const ConvertedText link = html_to_markdown("<a href=\"cat.png\">the cat</a>", false, resolver);
    ASSERT_EQ(link.blocks.size(), 1u);
    EXPECT_EQ(std::get<MediaBlock>(link.blocks[0]), (MediaBlock{"media/cat.png", "the cat", MediaKind::Image}));
    const ConvertedText lost_link = html_to_markdown("<a href=\"dog.png\">the dog</a>", false, resolver);
    EXPECT_TRUE(lost_link.notes.empty());
    EXPECT_EQ(std::get<TextBlock>(lost_link.blocks[0]).text, "the dog");
}

// The paper text writes a media block as one line "![alt](path)" and reads the
// alt up to the first "](": an alternative must fit that line to come back.
TEST(HtmlToMarkdown, MediaAlternativesFitTheMediaLine) {
    // Resolves any reference, so each case is sure to reach the alternative text.
    const MediaResolver resolver = [](std::string_view) -> std::optional<std::string> { return "media/cat.png"; };
    // Newlines, even when written as an entity, fold into single spaces. A "](" inside the text
    // gets a space between its two characters, while "[a] b" has no such pair and stays as it is.
    const struct {
        std::string_view html;
        std::string_view alt;
    } cases[] = {
        {"<img src=\"c.png\" alt=\"A&#10;cat\">", "A cat"},
        {"<img src=\"c.png\" alt=\"A\r\n  cat \">", "A cat"},
        {"<audio src=\"c.mp3\">Listen\nnow</audio>", "Listen now"},
        {"<img src=\"c.png\" alt=\"x](y\">", "x] (y"},
        {"<img src=\"c.png\" alt=\"[a] b\">", "[a] b"},
    };
    for (const auto& c : cases) {
        const ConvertedText converted = html_to_markdown(c.html, false, resolver);
        ASSERT_EQ(converted.blocks.size(), 1u) << c.html;
        EXPECT_EQ(std::get<MediaBlock>(converted.blocks[0]).alt, c.alt) << c.html;

        // The table shows the form chosen for the alternative. This trip through the writer and
        // the reader, inside a paper of one question, shows that the form really comes back
        // unchanged.
        format::Paper paper;
        paper.questions.push_back(format::Question{});
        paper.questions[0].id = "q";
        paper.questions[0].blocks = converted.blocks;
        paper.questions[0].options = {{"q-o1", "a", "", true}, {"q-o2", "b", "", false}};
        const format::ParsedPaper back = format::parse_paper(format::serialize_paper(paper));
        ASSERT_EQ(back.paper.questions.size(), 1u) << c.html;
        EXPECT_EQ(back.paper.questions[0].blocks, converted.blocks) << c.html;
    }
}

TEST(HtmlToMarkdown, AttributesAreForgiving) {
    // Puts the reference into the path, so the assertions see exactly what the attribute parser
    // read.
    const MediaResolver echo = [](std::string_view ref) -> std::optional<std::string> {
        return "media/" + std::string(ref);
    };
    struct Case {
        const char* html;
        const char* path;
        const char* alt;
    };
    // Names match in any case, and values may be bare, single-quoted or double-quoted, with spaces
    // around the equals sign. Entities in values are decoded, the first of two equal attributes
    // wins, and a stray "=junk" is passed over. A quote left open runs to the end of the input,
    // and the image still counts.
    const Case cases[] = {
        {"<img SRC=a.png ALT=b>", "media/a.png", "b"},
        {"<img src = 'a.png' alt=\"x &amp; y\"/>", "media/a.png", "x & y"},
        {"<img alt=first alt=second src=\"a.png\">", "media/a.png", "first"},
        {"<img =junk src=a.png>", "media/a.png", ""},
        {"<img src=\"a.png", "media/a.png", ""},
    };
    for (const Case& c : cases) {
        const ConvertedText r = html_to_markdown(c.html, false, echo);
        ASSERT_EQ(r.blocks.size(), 1u) << c.html;
        const auto& m = std::get<MediaBlock>(r.blocks[0]);
        EXPECT_EQ(m.path, c.path) << c.html;
        EXPECT_EQ(m.alt, c.alt) << c.html;
    }
}

}  // namespace
}  // namespace kiv::convert
