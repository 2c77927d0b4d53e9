/*
 * Pins the byte layout of BinaryWriter by comparing whole byte strings, then feeds hand-made bytes
 * to BinaryReader to pin which BinaryError comes back. Fields carry no tags in the bytes, so they
 * must be taken in the order they were put. The last tests fix the error texts and the rule for
 * relative paths.
 */
#include "kiv/format/binary.hpp"

#include <gtest/gtest.h>

#include "test_bytes.hpp"

namespace kiv::format {
namespace {

using test::b;

TEST(BinaryWriter, WritesLittleEndianFieldsAndLengthPrefixedTexts) {
    BinaryWriter w;
    // The low byte goes first, so 0x04030201 becomes 1, 2, 3, 4. The prefix of a text counts
    // bytes, not letters: é takes two in UTF-8, hence 3. put_bytes adds no length of its own.
    w.put_u8(7).put_u32(0x04030201).put_str("hé").put_bytes(b({0xAA}));
    EXPECT_EQ(w.bytes(), b({7, 1, 2, 3, 4, 3, 0, 0, 0, 'h', 0xC3, 0xA9, 0xAA}));
}

TEST(BinaryReader, ReadsBackWhatTheWriterWrote) {
    BinaryWriter w;
    // 4000000000 lies above the signed 32-bit maximum, so a signed step on the way would show
    // here.
    w.put_u8(1).put_u32(4000000000u).put_str("").put_str("abc");
    const Bytes bytes = std::move(w).take();
    BinaryReader r(bytes);
    EXPECT_EQ(r.take_u8().value(), 1);
    EXPECT_EQ(r.take_u32().value(), 4000000000u);
    EXPECT_EQ(r.take_str().value(), "");
    EXPECT_EQ(r.take_str().value(), "abc");
    EXPECT_TRUE(r.expect_end().has_value());
}

TEST(BinaryReader, RefusesShortAndBadFields) {
    {
        const Bytes in = b({1, 2, 3});
        BinaryReader r(in);
        EXPECT_EQ(r.take_u32().error(), BinaryError::truncated());
    }
    {
        const Bytes in = b({2, 0, 0, 0, 'a'});  // length runs one byte past the end
        BinaryReader r(in);
        EXPECT_EQ(r.take_str().error(), BinaryError::truncated());
    }
    {
        const Bytes in = b({1, 0, 0, 0, 0xFF});
        BinaryReader r(in);
        EXPECT_EQ(r.take_str().error(), BinaryError::not_utf8());
    }
    {
        const Bytes in = b({5});
        BinaryReader r(in);
        EXPECT_EQ(r.expect_end().error(), BinaryError::trailing_bytes());
    }
}

TEST(BinaryReader, TakeCountGuardsAgainstForgedCounts) {
    Bytes in = b({0xFF, 0xFF, 0xFF, 0xFF});
    in.resize(14, 0);  // all bits set, then 10 bytes
    BinaryReader r(in);
    // Ten bytes cannot hold even one item of 12, so the count is refused before a caller could
    // size anything by it.
    EXPECT_EQ(r.take_count(12).error(), BinaryError::truncated());

    const Bytes five = b({5, 0, 0, 0, 1, 2, 3, 4, 5});
    BinaryReader r0(five);
    EXPECT_EQ(r0.take_count(0).value(), 5u);  // a minimum of 0 acts as 1
    const Bytes four = b({5, 0, 0, 0, 1, 2, 3, 4});
    BinaryReader r1(four);
    EXPECT_FALSE(r1.take_count(0).has_value());

    const Bytes zero = b({0, 0, 0, 0});
    // Zero items need no bytes, however large the minimum size of an item.
    BinaryReader r2(zero);
    EXPECT_EQ(r2.take_count(1000).value(), 0u);
}

TEST(BinaryErrorText, NamesEachKind) {
    EXPECT_EQ(binary_error_text(BinaryError::truncated()), "truncated");
    EXPECT_EQ(binary_error_text(BinaryError::trailing_bytes()), "trailing bytes");
    EXPECT_EQ(binary_error_text(BinaryError::not_utf8()), "text is not UTF-8");
    EXPECT_EQ(binary_error_text(BinaryError::invalid("unsafe file path")), "unsafe file path");
}

TEST(SafeRelativePath, AcceptsAndRefusesAsTheRuleSays) {
    for (const char* ok : {"media/a.png", "a b/é.png", ".hidden/x", "x"}) EXPECT_TRUE(is_safe_relative_path(ok)) << ok;
    for (std::string_view bad : {"", "/a", "a/", "a//b", "./a", "a/./b", "a/../b", "..", ".", "C:x", "a\\b"})
        EXPECT_FALSE(is_safe_relative_path(bad)) << bad;
    // The explicit length keeps the NUL inside the view, which would otherwise end after the first
    // letter.
    EXPECT_FALSE(is_safe_relative_path(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace kiv::format
