// What the settings page reads from its fields.
#include <gtest/gtest.h>

#include <cmath>

#include "settings/field_values.hpp"

namespace {

using namespace kiv::studio;

// Feeds typed text to the settings page's parsers and formatters and checks the exact value each
// returns. Input that cannot be read as a number gives zero instead of an error, so a caller
// cannot tell it from a typed 0. The text functions tidy line ends and leave other characters
// alone, while the list and language functions work on exact codes. The functions keep no state
// between calls, so the cases can run in any order.
TEST(ParsePenalty, CommaOrPointNothingLost) {
    const struct {
        const char* typed;
        float value;
    } cases[] = {
        {"0,5", 0.5f},    {"0.5", 0.5f}, {" 1 ", 1.0f},  {"0,25", 0.25f},     {"1e1", 10.0f},
        {"1e3", 1000.0f}, {"-1", 0.0f},  {"abc", 0.0f},  {"", 0.0f},          {"inf", 0.0f},
        {"nan", 0.0f},    {"-0", 0.0f},  {"1,5,", 0.0f}, {"\t2,75\n", 2.75f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_penalty(c.typed), c.value) << c.typed;
        // Zero and negative zero compare equal, so the sign bit needs its own check: "-0" and "-1"
        // must both give plain zero.
        EXPECT_FALSE(std::signbit(parse_penalty(c.typed))) << c.typed;
    }
}

// The text must be short yet exact: 0.1f prints as "0.1", and parsing that text gives the same
// float again.
TEST(PenaltyText, ShortestFormReadsBack) {
    EXPECT_EQ(penalty_text(0.0f), "0");
    EXPECT_EQ(penalty_text(0.25f), "0.25");
    EXPECT_EQ(penalty_text(1.0f), "1");
    EXPECT_EQ(penalty_text(0.1f), "0.1");
    for (const char* typed : {"0,3", "0.05", "2.125", "0,333"}) {
        const float v = parse_penalty(typed);
        EXPECT_EQ(parse_penalty(penalty_text(v)), v) << typed;
    }
}

// White space around the digits and a leading plus are accepted. 4294967295 is the largest 32-bit
// value; one more gives 0 instead of stopping at the maximum.
TEST(ParseWholeNumber, DurationRule) {
    const struct {
        const char* typed;
        std::uint32_t value;
    } cases[] = {
        {" 45 ", 45},      {"+7", 7},  {"90", 90},
        {"", 0},           {"-5", 0},  {"2.5", 0},
        {"1,5", 0},        {"+", 0},   {"4294967295", 4294967295u},
        {"4294967296", 0}, {"12a", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.typed), c.value) << c.typed;
}

// A line made of spaces alone is dropped, but spaces inside a kept line stay, and the result has
// no final line feed.
TEST(NotesText, BlankLinesAndLineEndsDropped) {
    EXPECT_EQ(notes_text("a\r\n\r\n   \r\nb\r\n"), "a\nb");
    EXPECT_EQ(notes_text("a\r\nb\n"), "a\nb");
    EXPECT_EQ(notes_text("  keep spaces  \n\n"), "  keep spaces  ");
    EXPECT_EQ(notes_text("x\ry"), "x\ry");  // a lone carriage return is no line end
    EXPECT_EQ(notes_text(""), "");
}

// Only the line feed is replaced, so a carriage return before it stays in the text.
TEST(DescriptionText, LineFeedsBecomeSpaces) {
    EXPECT_EQ(description_text("a\nb"), "a b");
    EXPECT_EQ(description_text("a\r\nb"), "a\r b");
}

// Offering a code already in the list moves it to the end: fr, en becomes en, fr. Withdrawing one
// removes its duplicates too.
TEST(SetOffered, RemovesEveryEntryThenAppends) {
    std::vector<std::string> l{"fr", "en"};
    set_offered(l, "fr", true);
    EXPECT_EQ(l, (std::vector<std::string>{"en", "fr"}));
    l = {"en", "fr", "en"};
    set_offered(l, "en", false);
    EXPECT_EQ(l, (std::vector<std::string>{"fr"}));
    set_offered(l, "fr", true);
    EXPECT_EQ(l, (std::vector<std::string>{"fr"}));
}

// The match is case-sensitive and takes no regional suffix; an unknown code comes back as it was
// given.
TEST(LanguageName, OwnNamesOnlyForExactCodes) {
    EXPECT_EQ(language_name("de"), "Deutsch");
    EXPECT_EQ(language_name("fr"), "Français");
    EXPECT_EQ(language_name("EN"), "EN");
    EXPECT_EQ(language_name("fr-CA"), "fr-CA");
    EXPECT_EQ(language_name(""), "");
}

}  // namespace
