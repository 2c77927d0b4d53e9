/*
 * Runs the whole highlighter on real code: language words are resolved to grammars, code is split
 * into lines of kind and text runs, and a paper's code blocks are numbered per question. The cases
 * share one highlighter from hl(), loaded on first use. Expected runs are written out for short
 * samples, while mixed ones are checked by joining the runs back into the code, which shows that
 * no byte is lost.
 */
#include "kiv/highlight/highlighter.hpp"

#include <gtest/gtest.h>


namespace kiv::format {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// TokenRun; a failed comparison then shows kind and text instead of raw bytes.
void PrintTo(const TokenRun& run, std::ostream* os) {
    *os << token_kind_name(run.kind) << ":\"" << run.text << "\"";
}
}  // namespace kiv::format

namespace kiv::highlight {
namespace {

using format::TokenKind;
using format::TokenLine;
using format::TokenRun;

// The function-local static is built on the first call and shared by the tests after it, so the
// engine is not loaded for each one.
const Highlighter& hl() {
    static const Highlighter h = load_highlighter();
    return h;
}

// A word that resolves to no grammar becomes "(none)", so one table can hold both outcomes.
std::string grammar_name(std::string_view language) {
    const auto g = normalize_code_language(hl(), language);
    return g ? std::string(g->info().name) : std::string("(none)");
}

TEST(NormalizeCodeLanguage, AliasTable) {
    // Case and outer blanks do not count, as in "  PY  ". The words for plain text, an empty or
    // blank word and an unknown one such as "klingon" all resolve to nothing.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"c#", "csharp"},        {"cs", "csharp"},
        {"csharp", "csharp"},    {"CSharp", "csharp"},
        {"cc", "cpp"},           {"c++", "cpp"},
        {"cpp", "cpp"},          {"cxx", "cpp"},
        {"hpp", "cpp"},          {"py", "python"},
        {"python", "python"},    {"Python", "python"},
        {"  PY  ", "python"},    {"js", "javascript"},
        {"jsx", "javascript"},   {"javascript", "javascript"},
        {"rs", "rust"},          {"rust", "rust"},
        {"sh", "shellscript"},   {"zsh", "shellscript"},
        {"bash", "shellscript"}, {"shell", "shellscript"},
        {"yml", "yaml"},         {"yaml", "yaml"},
        {"txt", "(none)"},       {"text", "(none)"},
        {"Plain", "(none)"},     {"", "(none)"},
        {"   ", "(none)"},       {"klingon", "(none)"},
    };
    for (const auto& [written, grammar] : cases) EXPECT_EQ(grammar_name(written), grammar) << written;
}

TEST(NormalizeCodeLanguage, CommonTeachingLanguagesResolve) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"c", "c"},
        {"java", "java"},
        {"ts", "typescript"},
        {"go", "go"},
        {"sql", "sql"},
        {"html", "html"},
        {"css", "css"},
        {"json", "json"},
        {"xml", "xml"},
        {"php", "php"},
        {"ruby", "ruby"},
        {"rb", "ruby"},
        {"kotlin", "kotlin"},
        {"swift", "swift"},
        {"r", "r"},
        {"R", "r"},
        {"matlab", "matlab"},
        {"m", "matlab"},
        {"haskell", "haskell"},
        {"ocaml", "ocaml"},
        {"lua", "lua"},
        {"perl", "perl"},
        {"pl", "perl"},
        {"latex", "latex"},
        {"tex", "latex"},
        {"markdown", "markdown"},
        {"md", "markdown"},
        {"scala", "scala"},
        {"dart", "dart"},
        {"pascal", "pascal"},
        {"fortran", "fortran-free-form"},
        {"f90", "fortran-free-form"},
        {"typescript", "typescript"},
        {"golang", "go"},
        {"kt", "kotlin"},
    };
    for (const auto& [written, grammar] : cases) EXPECT_EQ(grammar_name(written), grammar) << written;
}

TEST(NormalizeCodeLanguage, LaterGrammarWinsAWordTwoClaim) {
    const auto set = grammar_set();
    // set.size() stands for not found. A missing objective-c then fails the order check below,
    // since no index exceeds it; a missing matlab is left to the last line to catch.
    std::size_t objc = set.size(), matlab = set.size();
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i].name == "objective-c") objc = i;
        if (set[i].name == "matlab") matlab = i;
    }
    ASSERT_LT(objc, matlab);  // both claim "m"
    EXPECT_EQ(grammar_name("M"), "matlab");
}

TEST(HighlightCode, PythonKindsAndMerging) {
    const auto lines = highlight_code(hl(), "python", "def f(x):\n    return \"a\\n\" + 12  # done\n");
    ASSERT_EQ(lines.size(), 3u);  // the trailing line break gives a last empty line
    EXPECT_TRUE(lines[2].empty());
    const TokenLine first = {{TokenKind::Keyword, "def"},
                             {TokenKind::Plain, " "},
                             {TokenKind::Function, "f"},
                             {TokenKind::Plain, "(x):"}};
    EXPECT_EQ(lines[0], first);
    // The literal with its quotes and its escape is one String run.
    const TokenLine second = {{TokenKind::Plain, "    "}, {TokenKind::Keyword, "return"},
                              {TokenKind::Plain, " "},    {TokenKind::String, "\"a\\n\""},
                              {TokenKind::Plain, " "},    {TokenKind::Operator, "+"},
                              {TokenKind::Plain, " "},    {TokenKind::Number, "12"},
                              {TokenKind::Plain, "  "},   {TokenKind::Comment, "# done"}};
    EXPECT_EQ(lines[1], second);
}

TEST(HighlightCode, RunsRebuildEveryLineAndNeverHoldALineBreak) {
    // The text holds characters of two, three and four bytes, and 😀 takes two UTF-16 units, so a
    // slip between units and bytes would cut a run in the wrong place. The fourth line is empty
    // and the code has no final line break, hence six lines.
    const std::string code =
        "/* é 😀 */\nint main() {\n  const char* s = \"中文\\t\";\n\n  return 0; // ünïcode\n}";
    const auto lines = highlight_code(hl(), "c", code);
    ASSERT_EQ(lines.size(), 6u);
    std::string rebuilt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The separator goes between lines only, so joining gives back the code exactly, without
        // an added last line break.
        if (i) rebuilt += '\n';
        for (std::size_t r = 0; r < lines[i].size(); ++r) {
            const auto& run = lines[i][r];
            EXPECT_FALSE(run.text.empty());
            EXPECT_EQ(run.text.find('\n'), std::string::npos);
            if (r) {
                EXPECT_NE(run.kind, lines[i][r - 1].kind) << "unmerged neighbours on line " << i;
            }
            rebuilt += run.text;
        }
    }
    EXPECT_EQ(rebuilt, code);
    EXPECT_EQ(lines[0], (TokenLine{{TokenKind::Comment, "/* é 😀 */"}}));
    EXPECT_TRUE(lines[3].empty());
    // The semicolon after the literal makes the last run, so the literal is last but one.
    EXPECT_EQ(lines[2][lines[2].size() - 2], (TokenRun{TokenKind::String, "\"中文\\t\""}));
    EXPECT_EQ(lines[4].back().kind, TokenKind::Comment);
    // Only the end is compared, so blanks before the slashes may belong to the comment run.
    EXPECT_TRUE(lines[4].back().text.ends_with("// ünïcode")) << lines[4].back().text;
}

TEST(HighlightCode, ConstantsAndNumbersDiffer) {
    const auto lines = highlight_code(hl(), "js", "let a = null, b = 42;");
    ASSERT_EQ(lines.size(), 1u);
    // The flags are set only by a run whose text is exactly the word, so they stay false if it is
    // missing or merged with its neighbours.
    bool saw_null = false, saw_number = false;
    for (const auto& run : lines[0]) {
        if (run.text == "null") saw_null = run.kind == TokenKind::Constant;
        if (run.text == "42") saw_number = run.kind == TokenKind::Number;
    }
    EXPECT_TRUE(saw_null);
    EXPECT_TRUE(saw_number);
}

TEST(HighlightCode, StateCarriesFromLineToLine) {
    // The second line can be String only if the open triple quote is carried over from the first;
    // the number on the third shows that the closing quotes ended it.
    const auto lines = highlight_code(hl(), "py", "x = \"\"\"first\nsecond\"\"\"\ny = 1");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], (TokenLine{{TokenKind::String, "second\"\"\""}}));
    EXPECT_EQ(lines[2].back(), (TokenRun{TokenKind::Number, "1"}));
}

TEST(HighlightCode, UnknownOrPlainLanguageGivesPlainLines) {
    const TokenLine plain = {{TokenKind::Plain, "def f(): pass"}};
    for (const char* lang : {"klingon", "txt", "", "Plain"}) {
        // Without a grammar the text is still split: two line breaks give three lines, the middle
        // one without runs.
        const auto lines = highlight_code(hl(), lang, "def f(): pass\n\nx");
        ASSERT_EQ(lines.size(), 3u) << lang;
        EXPECT_EQ(lines[0], plain) << lang;
        EXPECT_TRUE(lines[1].empty()) << lang;
    }
    const auto empty = highlight_code(hl(), "py", "");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].empty());
}

TEST(HighlightCode, InvalidUtf8KeepsItsBytes) {
    // \xff and \xfe occur in no UTF-8 text, and \xc3 opens a two-byte character that is never
    // finished. The runs must hold these bytes themselves and not the U+FFFD that stands for them
    // while tokenizing.
    const std::string code = "s = '\xff\xfe' # \xc3";
    const auto lines = highlight_code(hl(), "py", code);
    ASSERT_EQ(lines.size(), 1u);
    std::string rebuilt;
    for (const auto& run : lines[0]) rebuilt += run.text;
    EXPECT_EQ(rebuilt, code);
    EXPECT_EQ(lines[0].back().kind, TokenKind::Comment);
}

TEST(HighlightCode, EveryGrammarOfTheSetLoadsAndHighlights) {
    // One line each: a grammar whose text is missing or does not load would
    // come out as a single Plain run for code that has keywords.
    const std::vector<std::pair<const char*, const char*>> samples = {
        {"c", "int x;"},
        {"cpp", "int x;"},
        {"cs", "int x;"},
        {"java", "int x;"},
        {"ts", "let x = 1;"},
        {"rs", "fn main() {}"},
        {"go", "func main() {}"},
        {"sh", "if true; then echo; fi"},
        {"sql", "SELECT 1 FROM t"},
        {"html", "<p class=\"a\">x</p>"},
        {"css", "a { color: red; }"},
        {"json", "{\"a\": 1}"},
        {"yaml", "a: 1"},
        {"xml", "<a b=\"c\"/>"},
        {"php", "<?php echo 1; ?>"},
        {"ruby", "def f; end"},
        {"kotlin", "fun f() {}"},
        {"swift", "func f() {}"},
        {"r", "f <- function(x) x"},
        {"matlab", "function y = f(x)"},
        {"haskell", "main = print 1"},
        {"ocaml", "let x = 1"},
        {"lua", "local x = 1"},
        {"perl", "my $x = 1;"},
        {"latex", "\\section{A}"},
        {"markdown", "# Title"},
        {"scala", "val x = 1"},
        {"dart", "void main() {}"},
        {"pascal", "begin end."},
        {"fortran", "integer :: x"},
    };
    for (const auto& [lang, code] : samples) {
        const auto lines = highlight_code(hl(), lang, code);
        ASSERT_EQ(lines.size(), 1u) << lang;
        // Each sample has to give at least two runs, so text of more than one kind, since
        // neighbours of one kind merge.
        EXPECT_GT(lines[0].size(), 1u) << lang << " came out unhighlighted";
    }
}

// Runs depend on the code alone, never on the machine's speed: a line that
// costs seconds on any machine is highlighted all the same.
TEST(HighlightCode, LongLinesAreHighlightedWhateverTheyCost) {
    // Each round of the loop adds four bytes and four runs, so the line ends at 400005 bytes with
    // 400004 runs expected.
    std::string line = "x = 0";
    TokenLine want = {{TokenKind::Plain, "x "}, {TokenKind::Operator, "="}, {TokenKind::Plain, " "},
                      {TokenKind::Number, "0"}};
    for (int i = 1; i <= 100000; ++i) {
        line += " + " + std::to_string(i % 10);
        want.push_back({TokenKind::Plain, " "});
        want.push_back({TokenKind::Operator, "+"});
        want.push_back({TokenKind::Plain, " "});
        want.push_back({TokenKind::Number, std::to_string(i % 10)});
    }
    const auto lines = highlight_code(hl(), "py", line + "\ny = 1");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], want);
    // The short second line shows that tokenizing went on after the long one.
    EXPECT_EQ(lines[1].back(), (TokenRun{TokenKind::Number, "1"}));
}

format::Paper paper_with_code() {
    format::Paper p;
    format::Question q1;
    q1.id = "q1";
    // Code blocks count from 0 within the question, and the text and media blocks are not counted:
    // klingon 0, py 1, txt 2, c 3. klingon and txt have no grammar, so ordinals 1 and 3 remain.
    q1.blocks = {format::TextBlock{"look"},
                 format::CodeBlock{"klingon", {}, "x"},
                 format::MediaBlock{"media/a.png", "", {}},
                 format::CodeBlock{"py", {}, "pass"},
                 format::CodeBlock{"txt", {}, "y"},
                 format::CodeBlock{"c", {}, "int x;"}};
    format::Question q2;
    q2.id = "q2";
    // The final line break gives a second, empty line, and the blank after "Python" does not
    // hinder the lookup.
    q2.blocks = {format::CodeBlock{"Python ", {}, "x = 1\n"}};
    p.questions = {q1, q2};
    return p;
}

TEST(HighlightPaperCode, UnresolvedBlocksAreLeftOutButKeepTheirNumber) {
    const auto blocks = highlight_paper_code(hl(), paper_with_code());
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].question_id, "q1");
    EXPECT_EQ(blocks[0].ordinal, 1u);
    EXPECT_EQ(blocks[0].lines, (std::vector<TokenLine>{{{TokenKind::Keyword, "pass"}}}));
    EXPECT_EQ(blocks[1].question_id, "q1");
    EXPECT_EQ(blocks[1].ordinal, 3u);
    EXPECT_EQ(blocks[2].question_id, "q2");
    EXPECT_EQ(blocks[2].ordinal, 0u);
    EXPECT_EQ(blocks[2].lines.size(), 2u);
    EXPECT_TRUE(highlight_paper_code(hl(), format::Paper{}).empty());
}

TEST(LoadHighlighter, SharedOnAThread) {
    const Highlighter first = hl();
    const Highlighter again = load_highlighter();
    EXPECT_TRUE(again == first) << "a second load must reuse the thread's engine";
    EXPECT_EQ(highlight_code(again, "py", "pass"), highlight_code(first, "py", "pass"));
}

}  // namespace
}  // namespace kiv::highlight
