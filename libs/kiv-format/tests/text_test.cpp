#include "kiv/format/text.hpp"

#include <gtest/gtest.h>

namespace kiv::format {
namespace {

TEST(Text, CaseMappingsFollowUnicode) {
    EXPECT_EQ(to_upper("straße"), "STRASSE");
    EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");  // final sigma
    EXPECT_EQ(to_lower("TRUE"), "true");
    // ASCII text: only A to Z change, the neighbours of the range stay.
    EXPECT_EQ(to_lower("@AZ[`az{ 09\t"), "@az[`az{ 09\t");
    EXPECT_EQ(to_lower(std::string("A\0B", 3)), std::string("a\0b", 3));
    EXPECT_EQ(to_lower(""), "");
    EXPECT_EQ(to_lower("Énoncé"), "énoncé");
}

TEST(Text, InvalidBytesPassThroughCaseMappingUnchanged) {
    const std::string in = std::string("AB") + '\xFF' + "CD";
    EXPECT_EQ(to_lower(in), std::string("ab") + '\xFF' + "cd");
    EXPECT_FALSE(is_valid_utf8(in));
    EXPECT_TRUE(is_valid_utf8("é€😀"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));        // truncated sequence
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));    // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
}

TEST(Text, PropertiesAndCounts) {
    EXPECT_TRUE(is_white_space(U'\u00A0'));
    EXPECT_TRUE(is_white_space(U'\u2003'));
    EXPECT_FALSE(is_white_space(U'x'));
    EXPECT_TRUE(is_alphabetic(U'é'));
    EXPECT_FALSE(is_alphabetic(U'3'));
    EXPECT_EQ(char_count("é€😀a"), 4u);
    EXPECT_EQ(trim("\u00A0 vrai \t\n"), "vrai");
    EXPECT_EQ(trim("   "), "");
}

TEST(Text, CollapseWhiteSpaceJoinsWordsWithOneSpace) {
    EXPECT_EQ(collapse_white_space(" \u00A0Anne \t\u2028 Martin\n"), "Anne Martin");
    EXPECT_EQ(collapse_white_space("\u3000\t "), "");
    EXPECT_EQ(collapse_white_space(""), "");
    EXPECT_EQ(collapse_white_space("a\u200Bb"), "a\u200Bb");  // zero-width space is not White_Space
    EXPECT_EQ(collapse_white_space(std::string("x\xFF  y")), std::string("x\xFF y"));
}

}  // namespace
}  // namespace kiv::format
