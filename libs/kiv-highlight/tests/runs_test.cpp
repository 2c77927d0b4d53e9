/*
 * Feeds hand-written scope stacks, kind changes and JSON replies to the code between the tokenizer
 * and the finished runs, so no script engine is needed. The cases go along the path of the data: a
 * stack to a kind, offsets to cuts in a line, then a whole reply to lines. Offsets are in UTF-16
 * units and runs hold bytes, so some samples use characters of different widths or invalid bytes.
 */
#include "runs.hpp"

#include <gtest/gtest.h>

namespace kiv::highlight::detail {
namespace {

using format::TokenKind;
using format::TokenLine;
using format::TokenRun;

TEST(ScopeTable, InnermostScopeFirstThenRowOrder) {
    struct Case {
        std::vector<std::string> stack;
        TokenKind kind;
    };
    // Stacks run from the outermost scope to the innermost. A punctuation scope has no row, so the
    // quote falls back to the string scope outside it, and "keyword.operator.word" gives Keyword
    // because its row stands above "keyword.operator".
    const std::vector<Case> cases = {
        {{}, TokenKind::Plain},
        {{"source.python"}, TokenKind::Plain},
        {{"source.python", "string.quoted.double.python"}, TokenKind::String},
        {{"source.python", "string.quoted.double.python", "punctuation.definition.string.begin.python"},
         TokenKind::String},
        {{"source.python", "string.quoted.double.python", "constant.character.escape.python"},
         TokenKind::String},
        {{"source.c", "constant.numeric.integer.decimal.c"}, TokenKind::Number},
        {{"source.js", "constant.language.null.js"}, TokenKind::Constant},
        {{"source.python", "keyword.operator.logical.python"}, TokenKind::Operator},
        {{"source.python", "keyword.operator.word.python"}, TokenKind::Keyword},
        {{"source.python", "keyword.control.flow.python"}, TokenKind::Keyword},
        {{"source.python", "meta.function.python", "storage.type.function.python"}, TokenKind::Keyword},
        {{"source.cpp", "storage.type.class.cpp"}, TokenKind::Keyword},
        {{"source.c", "storage.type.built-in.c"}, TokenKind::Type},
        {{"source.java", "storage.modifier.java"}, TokenKind::Keyword},
        {{"source.rust", "storage.other"}, TokenKind::Keyword},
        {{"source.python", "entity.name.function.python"}, TokenKind::Function},
        {{"source.python", "support.function.builtin.python"}, TokenKind::Function},
        {{"source.js", "variable.function.js"}, TokenKind::Function},
        {{"source.python", "entity.name.type.class.python"}, TokenKind::Type},
        {{"source.ts", "support.type.primitive.ts"}, TokenKind::Type},
        {{"source.js", "support.class.builtin.js"}, TokenKind::Type},
        {{"source.python", "variable.language.special.self.python"}, TokenKind::Constant},
        {{"source.c", "meta.preprocessor.include.c"}, TokenKind::Keyword},
        {{"source.python", "comment.line.number-sign.python"}, TokenKind::Comment},
        // Atom by atom: a scope named stringish is no string.
        {{"source.x", "stringish.x"}, TokenKind::Plain},
        {{"source.x", "keywords"}, TokenKind::Plain},
        // The innermost scope that matches wins over an outer one.
        {{"source.c", "meta.preprocessor.c", "string.quoted.other.lt-gt.include.c"}, TokenKind::String},
        {{"source.c", "comment.block.c", "punctuation.x"}, TokenKind::Comment},
        {{"source.x", "string.quoted", "keyword.x"}, TokenKind::Keyword},
    };
    for (const auto& c : cases) {
        // The innermost scope labels a failure; back() on an empty stack would be undefined, hence
        // the test.
        const std::string where = c.stack.empty() ? "(empty)" : c.stack.back();
        EXPECT_EQ(kind_of_stack(c.stack), c.kind) << where;
    }
}

TEST(RunsFromChanges, NeighbouringPiecesOfOneKindMerge) {
    // s = "a\tb"  : quote and escape pieces all come out String
    const std::string line = "x = \"a\\tb\" # c";
    // The line is 14 units long. The five pieces from 4 to 10 join into one String run, and the
    // change at 15 is taken as 14, so it ends the comment and its own Plain gets no text.
    const std::vector<KindChange> changes = {
        {0, TokenKind::Plain},  {2, TokenKind::Operator}, {3, TokenKind::Plain},  {4, TokenKind::String},
        {5, TokenKind::String}, {6, TokenKind::String},   {8, TokenKind::String}, {9, TokenKind::String},
        {10, TokenKind::Plain}, {11, TokenKind::Comment}, {15, TokenKind::Plain},  // at the line break the
                                                                                   // tokenizer added
    };
    const TokenLine want = {{TokenKind::Plain, "x "}, {TokenKind::Operator, "="},
                            {TokenKind::Plain, " "},  {TokenKind::String, "\"a\\tb\""},
                            {TokenKind::Plain, " "},  {TokenKind::Comment, "# c"}};
    EXPECT_EQ(runs_from_changes(line, changes), want);
}

TEST(RunsFromChanges, Utf16OffsetsBecomeByteOffsets) {
    // "é" is 2 bytes and 1 unit; "😀" is 4 bytes and 2 units; "中" 3 bytes, 1 unit.
    const std::string line = "s=\"é😀\"+中";
    // Unit 7 is byte 10, since é and 😀 take six bytes but three units, so the String piece is
    // bytes 2 to 10. Units 8 and 9 become bytes 11 and 14, the last being the end of the line.
    const std::vector<KindChange> changes = {
        {0, TokenKind::Plain}, {2, TokenKind::String}, {7, TokenKind::Operator},
        {8, TokenKind::Type},  {9, TokenKind::Plain},
    };
    const TokenLine want = {{TokenKind::Plain, "s="},
                            {TokenKind::String, "\"é😀\""},
                            {TokenKind::Operator, "+"},
                            {TokenKind::Type, "中"}};
    EXPECT_EQ(runs_from_changes(line, changes), want);
}

TEST(RunsFromChanges, AnOffsetInsideACharacterCutsNothing) {
    // A change between the two UTF-16 units of "😀" adds no piece: the text up
    // to the next cut takes the kind in force there.
    const std::string line = "a😀b";
    // 😀 takes units 1 and 2, so offset 2 is its second half. Nothing is cut there, but the kind
    // moves on to String, and at offset 3, byte 5, the whole "a😀" is added as String.
    const std::vector<KindChange> changes = {
        {0, TokenKind::Keyword}, {2, TokenKind::String}, {3, TokenKind::Comment}};
    const TokenLine want = {{TokenKind::String, "a😀"}, {TokenKind::Comment, "b"}};
    // With a further change at 1 the "a" is cut off as Keyword. Number starts there but is
    // replaced at 2 before the next cut, so it appears in no run.
    EXPECT_EQ(runs_from_changes(line, std::vector<KindChange>{{0, TokenKind::Keyword},
                                                              {1, TokenKind::Number},
                                                              {2, TokenKind::String},
                                                              {3, TokenKind::Comment}}),
              (TokenLine{{TokenKind::Keyword, "a"}, {TokenKind::String, "😀"}, {TokenKind::Comment, "b"}}));
    EXPECT_EQ(runs_from_changes(line, changes), want);
}

TEST(RunsFromChanges, InvalidBytesCountAsOneUnitEach) {
    const std::string line = "\xff\xfe=1";
    // Two bad bytes become two characters of one unit each, so "=" stays at unit 2, which is also
    // byte 2 of the original line.
    EXPECT_EQ(script_text(line), "\uFFFD\uFFFD=1");
    const std::vector<KindChange> changes = {
        {0, TokenKind::Plain}, {2, TokenKind::Operator}, {3, TokenKind::Number}};
    const TokenLine want = {
        {TokenKind::Plain, "\xff\xfe"}, {TokenKind::Operator, "="}, {TokenKind::Number, "1"}};
    EXPECT_EQ(runs_from_changes(line, changes), want);
    EXPECT_EQ(script_text("é"), "é");
}

TEST(RunsFromChanges, EmptyLinesAndOffsetsPastTheEnd) {
    // On an empty line a change at 0 has no text before or after it, so no run is made.
    EXPECT_TRUE(runs_from_changes("", std::vector<KindChange>{{0, TokenKind::Plain}}).empty());
    EXPECT_TRUE(runs_from_changes("", std::vector<KindChange>{}).empty());
    EXPECT_TRUE(plain_line("").empty());
    EXPECT_EQ(plain_line("x y"), (TokenLine{{TokenKind::Plain, "x y"}}));
    // A change beyond the line ends it; what follows it is never a piece.
    EXPECT_EQ(
        runs_from_changes("ab", std::vector<KindChange>{{0, TokenKind::Keyword}, {40, TokenKind::String}}),
        (TokenLine{{TokenKind::Keyword, "ab"}}));
}

TEST(ChangesFromReply, AFailedLineIsPlainAndItsNeighboursAreNot) {
    // The three scope lists give Keyword, Plain and Number. The first line has list 0 from offset
    // 0, list 1 from 6 and list 2 from 7; index 7 on the fourth line is past the three lists, and
    // the fifth is no array.
    const auto reply = nlohmann::json::parse(R"({
        "scopes": [["source.python", "keyword.control.flow.python"], ["source.python"],
                   ["source.python", "constant.numeric.dec.python"]],
        "lines": [[0, 0, 6, 1, 7, 2], null, [0, 1], [0, 7], "junk"]
    })");
    const auto changes = changes_from_reply(reply, 5);
    ASSERT_TRUE(changes.has_value());
    ASSERT_EQ(changes->size(), 5u);
    EXPECT_FALSE((*changes)[1].has_value());
    EXPECT_FALSE((*changes)[3].has_value());  // a scope list that is not in the reply
    EXPECT_FALSE((*changes)[4].has_value());
    const std::vector<std::string_view> lines = {"return 1", "1 +* (", "x", "y", "z"};
    const auto out = lines_from_changes(lines, changes);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0],
              (TokenLine{{TokenKind::Keyword, "return"}, {TokenKind::Plain, " "}, {TokenKind::Number, "1"}}));
    EXPECT_EQ(out[1], (TokenLine{{TokenKind::Plain, "1 +* ("}}));
    // This line did not fail: scope list 1 is just "source.python", which has no row and so is
    // Plain.
    EXPECT_EQ(out[2], (TokenLine{{TokenKind::Plain, "x"}}));
    EXPECT_EQ(out[3], (TokenLine{{TokenKind::Plain, "y"}}));
}

TEST(ChangesFromReply, AnUnusableReplyMakesEveryLinePlain) {
    const std::vector<std::string_view> lines = {"a b", ""};
    // One line entry for two lines, an object without the two keys, and an array instead of an
    // object: each fails a different check at the start of changes_from_reply.
    for (const char* text :
         {R"({"scopes": [], "lines": [[]]})", R"({"error": "grammar not loaded"})", "[1, 2]"}) {
        const auto changes = changes_from_reply(nlohmann::json::parse(text), lines.size());
        EXPECT_FALSE(changes.has_value()) << text;
        const auto out = lines_from_changes(lines, changes);
        // The empty second line gets no run, not an empty Plain one.
        EXPECT_EQ(out, (std::vector<TokenLine>{{{TokenKind::Plain, "a b"}}, {}})) << text;
    }
}

}  // namespace
}  // namespace kiv::highlight::detail
