/*
 * Checks the steps that make imported text fit the line-based paper text: protecting line starts,
 * escaping inline Markdown, splitting text into blocks and joining blocks back into text. Tables
 * of input and output cover the rules. The shortcuts, protect_plain_line, already_squashed and
 * own_inline_form, are also run over whole ranges of bytes or offsets. A new form that needs
 * escaping therefore has to be added to the tables and, where it changes which first characters
 * matter, to the byte loops too.
 */
#include "kiv/convert/imported_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_steps.hpp"

namespace kiv::convert {
namespace {

using format::Block;
using format::CodeBlock;
using format::MediaBlock;
using format::TextBlock;

// Shared by the line and the inline escaping tables below: the text going in and the exact text
// expected out.
struct Case {
    const char* in;
    const char* out;
};

TEST(EscapeLineSyntax, ProtectsEveryLineFormOfThePaperText) {
    // Leading white space goes, then the backslash lands where it breaks the form: before a dash
    // or hash, but before the colon of a keyword. Keywords are matched with their case, so "Rule:
    // x" stays. "- plain item" stays too, because a list item is allowed here; protect_plain_line
    // below escapes it.
    const Case cases[] = {
        {"   - [ ] indented", "\\- [ ] indented"},
        {"-[x]glued", "\\-[x]glued"},
        {"- []", "\\- []"},
        {"- plain item", "- plain item"},
        {"RULE: x", "RULE\\: x"},
        {"Rule: x", "Rule: x"},
        {"EXPLICATION:y", "EXPLICATION\\:y"},
        {"COURS: c", "COURS\\: c"},
        {"# Title", "\\# Title"},
        {"> quote", "\\> quote"},
        {"![a](b.png)", "\\![a](b.png)"},
        {"```python", "\\`\\`\\`python"},
        {"  \t ", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_line_syntax(c.in), c.out) << c.in;
}

// A trimmed line of plain text is protected wherever it would start a list
// item, a rule, a heading underline or any other line form; every other
// first character leaves it as it is.
TEST(ProtectPlainLine, EveryFormAndNothingElse) {
    struct At {
        const char* in;
        // Where the text proper begins. In "- 1. a" with 2, the first two bytes are a list mark to
        // be kept, and only "1. a" is examined, which gives "- 1\. a".
        std::size_t text_start;
        const char* out;
    };
    // A number is escaped only when its dot or bracket ends the line or is followed by a space:
    // "9." becomes "9\.", while "1.5 kg" stays.
    const At cases[] = {
        {"- x", 0, "\\- x"},       {"+ x", 0, "\\+ x"},         {"* x", 0, "\\* x"},
        {"-", 0, "\\-"},           {"---", 0, "\\---"},         {"***", 0, "\\***"},
        {"___", 0, "\\___"},       {"===", 0, "\\==="},         {"1. a", 0, "1\\. a"},
        {"12) b", 0, "12\\) b"},   {"9.", 0, "9\\."},           {"1.5 kg", 0, "1.5 kg"},
        {"> q", 0, "\\> q"},       {"# h", 0, "\\# h"},         {"![m](n)", 0, "\\![m](n)"},
        {"```py", 0, "\\`\\`\\`py"}, {"RULE: x", 0, "RULE\\: x"}, {"COURSE: c", 0, "COURSE\\: c"},
        {"REVIEW: r", 0, "REVIEW\\: r"}, {"EXPLICATION:y", 0, "EXPLICATION\\:y"}, {"- [x] y", 0, "\\- [x] y"},
        {"- 1. a", 2, "- 1\\. a"},   {"- - b", 2, "- \\- b"},       {"- plain", 2, "- plain"},
        {"Rule: x", 0, "Rule: x"},   {"Because **0**.", 0, "Because **0**."}, {"", 0, ""},
    };
    for (const At& c : cases) {
        std::string line = c.in;
        protect_plain_line(line, c.text_start);
        EXPECT_EQ(line, c.out) << c.in;
    }
    // The characters that can begin some line form. The loop skips them and demands that any other
    // byte leaves the line alone, so a form with a new first character has to be added here.
    const std::string starts = "-+*_=0123456789>#!`CDEFGHIJKLMNOPQR";
    for (int b = 1; b < 256; ++b) {
        if (starts.find(static_cast<char>(b)) != std::string::npos) continue;
        // Tails that would complete a form after the right first character, such as "OURSE: c"
        // after C. After the bytes tested here they must have no effect.
        for (const char* tail : {"", " x", "OURSE: c", "ULE: x", "``", "--", ". a"}) {
            const std::string in = std::string(1, static_cast<char>(b)) + tail;
            std::string line = in;
            protect_plain_line(line);
            EXPECT_EQ(line, in) << b;
        }
    }
}

// Escapes are added only where Markdown would read something, so ordinary prose stays legible: a
// star between spaces, an underscore inside a word and a backslash before a letter are left alone.
TEST(EscapeInlineMarkdown, EscapesWhatMarkdownWouldRead) {
    // Closed maths is kept, trimmed and rewritten with dollars, so "\( \pi r^2 \)" becomes "$\pi
    // r^2$", while "$$ $$" has nothing inside and its dollars are escaped. For a link it is enough
    // to escape the closing bracket. The Arabic-Indic digits show that an underscore counts as
    // inside a word in other scripts too. In "\*" both characters are escaped, giving three
    // backslashes and the star.
    const Case cases[] = {
        {"a * b", "a * b"},
        {"2*3", "2\\*3"},
        {"**bold**", "\\*\\*bold\\*\\*"},
        {"snake_case_word", "snake_case_word"},
        {"_start", "\\_start"},
        {"costs $5", "costs \\$5"},
        {"$$ x^2 $$", "$$x^2$$"},
        {"\\( \\pi r^2 \\)", "$\\pi r^2$"},
        {"\\[a_b\\]", "$$a_b$$"},
        {"$$ $$", "\\$\\$ \\$\\$"},
        {"[link](http://x)", "[link\\](http://x)"},
        {"&amp; here", "\\&amp; here"},
        {"&#233;", "\\&#233;"},
        {"fish & chips", "fish & chips"},
        {"&nobody here;", "&nobody here;"},
        {"C:\\Users\\me", "C:\\Users\\me"},
        {"\\*", "\\\\\\*"},
        {"use `code`", "use \\`code\\`"},
        {"List<String>", "List\\<String>"},
        {"~~strike~~", "\\~\\~strike\\~\\~"},
        {"caf\u00E9_2", "caf\u00E9_2"},
        {"\u0661_\u0662", "\u0661_\u0662"},
        {"trailing\\", "trailing\\"},
        {"\\(unclosed", "\\\\(unclosed"},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_inline_markdown(c.in), c.out) << c.in;
}

TEST(ImportedPlainText, TrimsJoinsAndProtects) {
    EXPECT_TRUE(plain_text_blocks("  \n\r\n \t\n").empty());
    // Each line is trimmed and blank ones are dropped, so the empty line between the two does not
    // split the block.
    const auto blocks = plain_text_blocks(" first \r\n\r\n second\r\n");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(std::get<TextBlock>(blocks[0]).text, "first\nsecond");
    EXPECT_EQ(std::get<TextBlock>(plain_text_blocks("# not a heading\n- [x] nor an option")[0]).text,
              "\\# not a heading\n\\- [x] nor an option");
}

TEST(ImportedMarkdown, SplitsTextAndFences) {
    // Only the first word after the fence becomes the language. In the code, indentation stays, a
    // tab becomes four spaces and trailing spaces go. Outside it, inline marks such as *kept*
    // survive, but "# End" is escaped because a heading would be a line form of the paper.
    const auto blocks = markdown_blocks("Intro *kept*\n\n```py extra\n    indented\n\tx = 1   \n```\n# End\n");
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(std::get<TextBlock>(blocks[0]).text, "Intro *kept*");
    EXPECT_EQ(std::get<CodeBlock>(blocks[1]), (CodeBlock{"py", {}, "    indented\n    x = 1"}));
    EXPECT_EQ(std::get<TextBlock>(blocks[2]).text, "\\# End");

    // A fence left open runs to the end of the text.
    const auto open = markdown_blocks("```\ncode");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(std::get<CodeBlock>(open[0]), (CodeBlock{"", {}, "code"}));
}

TEST(ImportedBlocksJoins, OneLineAndExplanationForms) {
    // The media block has an empty alternative and so adds nothing, not even a space or a line.
    // Code turns into an inline span with its white space squashed, in both joined forms.
    const std::vector<Block> blocks = {TextBlock{"one\ntwo"}, CodeBlock{"c", {}, "a  =  b"},
                                       MediaBlock{"media/x.png", "", format::MediaKind::Image}};
    EXPECT_EQ(blocks_to_line(blocks), "one two `a = b`");
    EXPECT_EQ(blocks_to_text(blocks), "one\ntwo\n`a = b`");
    EXPECT_EQ(blocks_to_text({TextBlock{"a\n\nb"}, MediaBlock{"m.png", "Alt", format::MediaKind::Image}}),
              "a\n\nb\nAlt");
    // No-break and em spaces count as white space here, not only the ASCII ones.
    EXPECT_EQ(squash_whitespace(" \u00A0a \t b\u2003 "), "a b");
}

}  // namespace
}  // namespace kiv::convert

namespace kiv::convert {
namespace {

// The squashed-form check looks at eight bytes at a time: every kind of byte
// it must refuse, at every place against the edges of those eight, gives the
// answer of its definition, told here a byte at a time: ASCII, no white space
// but single spaces, none at either end.
TEST(AlreadySquashed, AgreesWithSquashingAtEveryOffset) {
    // The bytes 08 and 0E sit just outside the white space range 09 to 0D, and 7F is the last
    // ASCII byte, so an off-by-one bound in the fast check shows up.
    const std::string pieces[] = {" ", "  ", "\t", "\n", "\r", "\x0B", "\x0C", "\x08", "\x0E", "\x1F",
                                  "\xC3\xA9", "\x7F", " x ", "x  y"};
    int refused = 0;
    for (const std::string& piece : pieces) {
        // Up to 17 bytes before and 9 after move the piece across two borders of eight and vary
        // what is left over at the end. That makes 14 * 18 * 10 = 2520 texts.
        for (std::size_t before = 0; before <= 17; ++before) {
            for (std::size_t after = 0; after <= 9; ++after) {
                const std::string text = std::string(before, 'a') + piece + std::string(after, 'b');
                // No piece is empty, so front and back have a character to read even when both
                // counts are 0.
                bool expected = text.front() != ' ' && text.back() != ' ';
                for (std::size_t i = 0; i < text.size(); ++i) {
                    const auto c = static_cast<unsigned char>(text[i]);
                    if (c >= 0x80 || (c >= 0x09 && c <= 0x0D)) expected = false;
                    if (c == ' ' && i > 0 && text[i - 1] == ' ') expected = false;
                }
                EXPECT_EQ(already_squashed(text), expected) << before << " " << after << " [" << piece << "]";
                refused += expected ? 0 : 1;
            }
        }
    }
    EXPECT_GT(refused, 1000);  // the table does reach the refusals
}

}  // namespace
}  // namespace kiv::convert

namespace kiv::convert {
namespace {

// A text taken as its own inline form is appended as it stands: it must be
// what squashing and escaping make of it, for every byte it may hold, and
// the ordinary words and phrases of a bank must be taken so.
TEST(OwnInlineForm, IsWhatSquashingAndEscapingMake) {
    std::vector<std::string> texts = {"", "0", "Because", "Move the constant to the other side.", "a b", "C'est (1) 50% !",
                                      "x = y + 2, z/3 ? #[tag]", "a  b", " a", "a ", "\tx", "\xC3\xA9t\xC3\xA9"};
    // Puts each byte except zero in three places: alone, between letters and between spaces. Some
    // characters need an escape in only some of these.
    for (int c = 1; c < 256; ++c) {
        const std::string one(1, static_cast<char>(c));
        texts.push_back(one);
        texts.push_back("a" + one + "b");
        texts.push_back("a " + one + " b");
    }
    int taken = 0;
    for (const std::string& text : texts) {
        // Refusing a text is no error, as it can still take the longer way; only a wrong
        // acceptance would do harm. The checks after the loop keep a function that refuses
        // everything from passing.
        if (!own_inline_form(text)) continue;
        ++taken;
        EXPECT_EQ(escape_inline_markdown(text), text) << text;
        // The test for an empty text comes first, because front and back may not be called on an
        // empty string.
        bool squashed = text.empty() || (text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string::npos);
        // Accepted text must be printable ASCII, 20 to 7E, so control bytes and any byte of a
        // longer UTF-8 sequence have to be refused.
        for (char c : text) squashed = squashed && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
        EXPECT_TRUE(squashed) << text;
    }
    for (const char* ordinary : {"0", "Because", "Move the constant to the other side.", "C'est (1) 50% !"})
        EXPECT_TRUE(own_inline_form(ordinary)) << ordinary;
    EXPECT_GT(taken, 200);
}

}  // namespace
}  // namespace kiv::convert
