// The editor's small changes to the paper.
#include <gtest/gtest.h>

#include "write/paper_changes.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

// One question, "q1", holding one block of each kind at fixed places, text at 0, code at 1, media
// at 2, and three blank options. The tests below address blocks by these numbers, so reordering
// this list changes what they check.
format::Paper paper_with_blocks() {
    format::Paper p;
    format::Question q;
    q.id = "q1";
    q.blocks = {format::TextBlock{"first"}, format::CodeBlock{"cpp", {}, "int x;"},
                format::MediaBlock{"media/a.png", "", format::MediaKind::Image}};
    for (int i = 0; i < 3; ++i) edit::add_option(q);
    p.questions = {q};
    return p;
}

// Unreadable input and a real "0" both give 0, so a caller cannot tell them apart. Nothing is
// trimmed here: "3 " reads as 0, whereas read_seconds accepts spaces around its number.
TEST(ReadLevel, WholeNumbersBelowSix) {
    const struct {
        const char* value;
        std::uint8_t level;
    } cases[] = {{"3", 3}, {"+3", 3}, {"0", 0}, {"5", 5}, {"6", 0}, {"-1", 0}, {"3 ", 0}, {"", 0}, {"+", 0}};
    for (const auto& c : cases) EXPECT_EQ(read_level(c.value), c.level) << c.value;
}

// A sign alone does not disqualify a number, but a negative or a fraction reads as 0. 4294967296
// is one more than a std::uint32_t can hold, and it also reads as 0.
TEST(ReadSeconds, TrimmedWholeNumbers) {
    const struct {
        const char* value;
        std::uint32_t seconds;
    } cases[] = {{" 45 ", 45}, {"+30", 30}, {"-5", 0}, {"1.5", 0}, {"4294967296", 0}, {"", 0}, {"abc", 0}};
    for (const auto& c : cases) EXPECT_EQ(read_seconds(c.value), c.seconds) << c.value;
}

// A tab becomes four spaces and line feeds at the very end are dropped. The carriage return in
// "a\r\n" stays, since only the line feed is removed, and the blank line inside "a\n\nb" is
// content.
TEST(SettledCode, TabsAndFinalLineFeeds) {
    EXPECT_EQ(settled_code("\tx = 1\n\n"), "    x = 1");
    EXPECT_EQ(settled_code("a\r\n"), "a\r");
    EXPECT_EQ(settled_code("a\n\nb"), "a\n\nb");
}

TEST(CodeText, KeptAsTypedUntilTheFieldIsLeft) {
    auto p = paper_with_blocks();
    set_code_text(p, "q1", 1, "int x;\n", Typing::InProgress);  // Enter at the end starts a line
    EXPECT_EQ(std::get<format::CodeBlock>(p.questions[0].blocks[1]).code, "int x;\n");
    // Settling drops the last line feed and turns the tab into four spaces. Those spaces end the
    // trimming, so the line feed before them survives.
    set_code_text(p, "q1", 1, "int x;\n\t\n", Typing::Settled);
    EXPECT_EQ(std::get<format::CodeBlock>(p.questions[0].blocks[1]).code, "int x;\n    ");
    set_code_language(p, "q1", 1, "objective ", Typing::InProgress);
    EXPECT_EQ(std::get<format::CodeBlock>(p.questions[0].blocks[1]).language, "objective ");
    // While typing, the space after "objective" had to stay or a second word could not be started.
    // Settling trims the ends and keeps the space between the words.
    set_code_language(p, "q1", 1, "  objective c ", Typing::Settled);
    EXPECT_EQ(std::get<format::CodeBlock>(p.questions[0].blocks[1]).language, "objective c");
    // A range is expanded, so 5-6 gives 5 and 6. The parts that cannot be read, x and the backward
    // 9-7, are dropped without losing the others.
    set_code_lines(p, "q1", 1, "3,5-6,x,9-7");
    EXPECT_EQ(std::get<format::CodeBlock>(p.questions[0].blocks[1]).lines,
              (std::vector<std::uint32_t>{3, 5, 6}));
}

// The whole paper is compared, so a setter aimed at the wrong kind of block, at place 7 of three,
// or at an unknown question must leave every field alone. Text set in the right place is stored
// with its outer spaces.
TEST(BlockFields, OnlyTheirOwnKindAndPosition) {
    const auto before = paper_with_blocks();
    auto p = before;
    set_block_text(p, "q1", 1, "not a text block");
    set_media_alt(p, "q1", 0, "not a media block");
    set_code_text(p, "q1", 2, "x", Typing::Settled);
    set_block_text(p, "q1", 7, "past the end");
    set_block_text(p, "nobody", 0, "unknown question");
    EXPECT_EQ(p, before);
    set_block_text(p, "q1", 0, "  spaces kept ");
    set_media_alt(p, "q1", 2, " alt ");
    EXPECT_EQ(std::get<format::TextBlock>(p.questions[0].blocks[0]).text, "  spaces kept ");
    EXPECT_EQ(std::get<format::MediaBlock>(p.questions[0].blocks[2]).alt, " alt ");
}

TEST(MoveBlock, EndsChangeNothing) {
    const auto before = paper_with_blocks();
    auto p = before;
    move_block(p, "q1", 0, edit::Direction::Up);
    move_block(p, "q1", 2, edit::Direction::Down);
    move_block(p, "q1", 9, edit::Direction::Up);
    EXPECT_EQ(p, before);
    // The order becomes text, media, code. Moving place 0 down then gives media, text, code, which
    // is why both checks look at place 1.
    move_block(p, "q1", 2, edit::Direction::Up);
    EXPECT_TRUE(std::holds_alternative<format::MediaBlock>(p.questions[0].blocks[1]));
    move_block(p, "q1", 0, edit::Direction::Down);
    EXPECT_TRUE(std::holds_alternative<format::TextBlock>(p.questions[0].blocks[1]));
}

// Ids belong to places, not to answers: the text and explanation travel with a moved option while
// its id is rewritten to match where it lands.
TEST(Options, MovedRemovedAddedAndRenumbered) {
    auto p = paper_with_blocks();
    set_option_text(p, "q1", 0, OptionText::Text, "A ");
    set_option_text(p, "q1", 0, OptionText::Explanation, "because");
    set_option_text(p, "q1", 2, OptionText::Text, "C");
    move_option(p, "q1", 0, edit::Direction::Down);
    // A reference, so it shows each later change. It holds as long as p.questions itself is not
    // resized.
    const auto& o = p.questions[0].options;
    EXPECT_EQ(o[1].text, "A ");
    EXPECT_EQ(o[1].explanation, "because");
    EXPECT_EQ(o[1].id, "q1-o2");
    // Place 0 now holds the blank option that traded places with "A ". Removing it slides "A "
    // back to the front, where it becomes q1-o1 again.
    remove_option(p, "q1", 0);
    EXPECT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].text, "A ");
    EXPECT_EQ(o[0].id, "q1-o1");
    // With two options left, place 5 names nothing and is ignored, so the addition below makes
    // three.
    remove_option(p, "q1", 5);
    add_option(p, "q1");
    EXPECT_EQ(o.size(), 3u);
    EXPECT_EQ(o[2].id, "q1-o3");
}

TEST(LastCodeLanguage, AnywhereInThePaper) {
    format::Paper p;
    EXPECT_EQ(last_code_language(p), "");
    p = paper_with_blocks();
    format::Question later;
    later.id = "q2";
    later.blocks = {format::CodeBlock{"python", {}, ""}, format::TextBlock{"t"}};
    p.questions.push_back(later);
    // The cpp block of q1 is passed over for the later question's block, and the text block after
    // that one does not hide it. A paper without code gave an empty string above.
    EXPECT_EQ(last_code_language(p), "python");
}

TEST(LevelSecondsRuleReview, OnTheNamedQuestionOnly) {
    auto p = paper_with_blocks();
    set_level(p, "q1", "4");
    set_seconds(p, "q1", " 45 ");
    set_question_text(p, "q1", QuestionText::Rule, " rule ");
    set_question_text(p, "q1", QuestionText::Review, "ch. 2");
    EXPECT_EQ(p.questions[0].level, 4);
    EXPECT_EQ(p.questions[0].seconds, 45u);
    EXPECT_EQ(p.questions[0].rule, " rule ");
    EXPECT_EQ(p.questions[0].review, "ch. 2");
    // Unreadable seconds overwrite the earlier 45 with 0 instead of leaving it in place.
    set_seconds(p, "q1", "abc");
    EXPECT_EQ(p.questions[0].seconds, 0u);
}

}  // namespace
