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

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(Text, BoundedFileNamesHoldIn255BytesAndKeepTheirEnding) {
    // Every ending the two programs give the names they offer for saving.
    const std::string_view endings[] = {".zuvz",   ".zuv.md", "-handout.md", ".xml",   ".kivpack",
                                        ".kivres", ".kivid",  ".csv",        ".txt",   " - Revision sheet.md",
                                        " - Fiche de révision.md"};
    // One character each, of one to four bytes, and a run that mixes them.
    const std::string_view pieces[] = {"a", "é", "Ж", "漢", "😀", "aé漢😀Ж"};
    const std::size_t lengths[] = {0, 1, 2, 100, 230, 240, 249, 250, 251, 252, 253, 254, 255, 256, 310, 1000};
    for (const std::string_view ending : endings) {
        for (const std::string_view piece : pieces) {
            for (const std::size_t length : lengths) {
                const std::string stem = repeated(piece, length);
                const std::string name = bounded_file_name(stem, ending);
                SCOPED_TRACE(std::string(ending) + " " + std::string(piece) + " x" + std::to_string(length));
                EXPECT_LE(name.size(), kMaxFileNameBytes);
                EXPECT_TRUE(is_valid_utf8(name));
                EXPECT_TRUE(name.ends_with(ending));
                const std::string_view kept = std::string_view(name).substr(0, name.size() - ending.size());
                EXPECT_TRUE(stem.starts_with(kept));
                if (stem.size() + ending.size() <= kMaxFileNameBytes) {
                    EXPECT_EQ(name, stem + std::string(ending));
                    continue;
                }
                // Cut no shorter than needed: one more character would not fit.
                std::size_t next = kept.size();
                next_code_point(stem, next);
                EXPECT_GT(next + ending.size(), kMaxFileNameBytes);
            }
        }
    }
}

TEST(Text, BoundedFileNameKnownCuts) {
    EXPECT_EQ(bounded_file_name(repeated("a", 310), ".zuvz"), repeated("a", 250) + ".zuvz");
    EXPECT_EQ(bounded_file_name(repeated("é", 300), ".zuvz"), repeated("é", 125) + ".zuvz");
    // 62 four-byte characters and the extension: 253 bytes, as a 63rd would not fit.
    EXPECT_EQ(bounded_file_name(repeated("😀", 100), ".zuvz"), repeated("😀", 62) + ".zuvz");
    EXPECT_EQ(bounded_file_name(repeated("漢", 100), "-handout.md"), repeated("漢", 81) + "-handout.md");
    EXPECT_EQ(bounded_file_name("", ".kivres"), ".kivres");
    EXPECT_EQ(bounded_file_name("Léa Martin", ".kivres"), "Léa Martin.kivres");
    // Bytes that are not UTF-8 are kept as they are, each one a character.
    EXPECT_EQ(bounded_file_name(std::string(300, '\xFF'), ".md"), std::string(252, '\xFF') + ".md");
    EXPECT_EQ(bounded_file_name("x", repeated("e", 300)), repeated("e", 300));
}

}  // namespace
}  // namespace kiv::format
