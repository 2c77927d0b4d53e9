/*
 * Pins the bytes of the code token and formula table records and tests their decoders on good,
 * damaged and cut input. Both formats start with a version byte and a u32 count, so many tests
 * come in pairs, and the mutation tests share mutate_and_check. That helper asks for more than
 * equal values: what decodes must write back to the same bytes, so a second encoding of one value
 * counts as an error.
 */
#include "kiv/format/tokens.hpp"

#include <gtest/gtest.h>

#include <random>

#include "test_bytes.hpp"

namespace kiv::format {
namespace {

using test::b;

CodeTokens sample_blocks() {
    // The first block ends in an empty line and comes again as the last one. The third has no
    // lines at all, a two-byte letter in its id and the largest u32 as its ordinal.
    return {
        {"q1", 0, {{{TokenKind::Keyword, "def"}, {TokenKind::Plain, " "}, {TokenKind::Function, "f"}}, {}}},
        {"q1", 2, {{{TokenKind::String, "\"é\""}, {TokenKind::Operator, "+"}, {TokenKind::Comment, "# x"}}}},
        {"q-ü", 4294967295u, {}},
        {"q1", 0, {{{TokenKind::Keyword, "def"}, {TokenKind::Plain, " "}, {TokenKind::Function, "f"}}, {}}},
    };
}

FormulaTable sample_formulas() {
    // The same source stands both inline and as display, with different markup, and the first
    // entry is repeated at the end, so a table that merged entries by source would fail the round
    // trip.
    return {{false, "x^2", "<math><msup><mi>x</mi><mn>2</mn></msup></math>"},
            {true, "x^2", "<math display=\"block\"></math>"},
            {false, "", ""},
            {false, "x^2", "<math><msup><mi>x</mi><mn>2</mn></msup></math>"}};
}

TEST(TokenKind, FromByteAndNames) {
    const char* names[] = {"plain",  "keyword",  "type",    "function", "string",
                           "number", "constant", "comment", "operator"};
    for (int i = 0; i < 9; ++i) {
        const auto kind = token_kind_from_byte(static_cast<std::uint8_t>(i));
        ASSERT_TRUE(kind.has_value());
        // The numbers are fixed as well as the names, because the number is the byte stored in a
        // record; reordering the kinds would change what stored data means.
        EXPECT_EQ(static_cast<int>(*kind), i);
        EXPECT_EQ(token_kind_name(*kind), names[i]);
    }
    EXPECT_FALSE(token_kind_from_byte(9).has_value());
    EXPECT_FALSE(token_kind_from_byte(255).has_value());
}

TEST(CodeTokensRecord, EmptyListIsFiveBytes) {
    EXPECT_EQ(write_code_tokens({}), b({1, 0, 0, 0, 0}));
    EXPECT_EQ(decode_code_tokens(b({1, 0, 0, 0, 0})).value(), CodeTokens{});
    EXPECT_EQ(write_formula_table({}), b({1, 0, 0, 0, 0}));
    EXPECT_EQ(decode_formula_table(b({1, 0, 0, 0, 0})).value(), FormulaTable{});
}

TEST(CodeTokensRecord, LayoutOfOneBlock) {
    const CodeTokens blocks = {{"q", 3, {{{TokenKind::Number, "42"}}, {}}}};
    EXPECT_EQ(write_code_tokens(blocks), b({1, 1, 0, 0, 0,                          // version, one block
                                            1, 0, 0, 0, 'q', 3, 0, 0, 0,            // id, ordinal
                                            2, 0, 0, 0,                             // two lines
                                            1, 0, 0, 0, 5,   2, 0, 0, 0, '4', '2',  // one Number run
                                            0, 0, 0, 0}));                          // an empty line
}

TEST(FormulaTableRecord, LayoutOfOneFormula) {
    const FormulaTable table = {{true, "a", "<m/>"}};
    // The display flag comes first as one byte, then source and markup, each behind its u32
    // length.
    EXPECT_EQ(write_formula_table(table),
              b({1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 'a', 4, 0, 0, 0, '<', 'm', '/', '>'}));
}

TEST(CodeTokensRecord, RoundTripKeepsOrderAndDuplicates) {
    const auto blocks = sample_blocks();
    EXPECT_EQ(decode_code_tokens(write_code_tokens(blocks)).value(), blocks);
    const auto formulas = sample_formulas();
    EXPECT_EQ(decode_formula_table(write_formula_table(formulas)).value(), formulas);
}

TEST(CodeTokensRecord, RefusesBadFields) {
    // version, one block "q" ordinal 0, one line, one run of kind 9
    EXPECT_EQ(decode_code_tokens(
                  b({1, 1, 0, 0, 0, 1, 0, 0, 0, 'q', 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0}))
                  .error(),
              BinaryError::invalid("token kind"));
    EXPECT_EQ(decode_code_tokens(b({2, 0, 0, 0, 0})).error(), BinaryError::unsupported_version(2));
    EXPECT_EQ(decode_code_tokens({}).error(), BinaryError::truncated());
    // A line count of 3 with 8 bytes left: refused before any line is read.
    EXPECT_EQ(
        decode_code_tokens(b({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
            .error(),
        BinaryError::truncated());
    EXPECT_EQ(decode_code_tokens(b({1, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0})).error(),
              BinaryError::not_utf8());
    Bytes trailing = write_code_tokens(sample_blocks());
    trailing.push_back(0);
    EXPECT_EQ(decode_code_tokens(trailing).error(), BinaryError::trailing_bytes());
}

TEST(FormulaTableRecord, RefusesBadFields) {
    EXPECT_EQ(decode_formula_table(b({1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})).error(),
              BinaryError::invalid("formula display"));
    EXPECT_EQ(decode_formula_table(b({0})).error(), BinaryError::unsupported_version(0));
    // A formula takes at least 9 bytes, one for the flag and 4 for each length. The count says 2
    // but 9 bytes follow, enough for one.
    EXPECT_EQ(decode_formula_table(b({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})).error(),
              BinaryError::truncated());
    // The source is one byte long, 0xC3, which opens a two-byte UTF-8 sequence; the zero after it
    // belongs to the next length and cannot complete it.
    EXPECT_EQ(decode_formula_table(b({1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0xC3, 0, 0, 0, 0})).error(),
              BinaryError::not_utf8());
    Bytes trailing = write_formula_table(sample_formulas());
    trailing.push_back(7);
    EXPECT_EQ(decode_formula_table(trailing).error(), BinaryError::trailing_bytes());
}

TEST(CodeTokensRecord, EveryPrefixIsRefused) {
    // Each cut has to report truncation, also where it falls between the two bytes of é, so a
    // text's length must be held against the bytes left before its content is judged.
    const Bytes tokens = write_code_tokens(sample_blocks());
    for (std::size_t n = 0; n < tokens.size(); ++n)
        EXPECT_EQ(decode_code_tokens(ByteView(tokens).first(n)).error(), BinaryError::truncated()) << n;
    const Bytes formulas = write_formula_table(sample_formulas());
    for (std::size_t n = 0; n < formulas.size(); ++n)
        EXPECT_EQ(decode_formula_table(ByteView(formulas).first(n)).error(), BinaryError::truncated()) << n;
}

// The layout has one encoding per value, so whatever a mutated record still
// decodes to must write back to exactly those bytes.
template <class Decode, class Write>
void mutate_and_check(const Bytes& valid, Decode decode, Write write, std::uint32_t seed) {
    std::mt19937 rng(seed);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes m = valid;
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // The offset lies inside the record, so an insertion goes before an existing byte and
            // does not append.
            const std::size_t at = rng() % m.size();
            switch (rng() % 4) {
                case 0:
                    m[at] = static_cast<std::uint8_t>(rng());
                    break;
                case 1:
                    m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    break;
                case 2:
                    m.erase(m.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
                    break;
            }
            // The next edit takes a remainder by m.size(), which must not be zero.
            if (m.empty()) m.push_back(1);
        }
        const auto got = decode(m);
        if (!got) continue;
        ++accepted;
        // ASSERT returns from the function it stands in, which is why this helper has to return
        // void.
        ASSERT_EQ(write(*got), m);
    }
    // If no mutation were accepted, the comparison above would not have run and the test would
    // prove nothing.
    EXPECT_GT(accepted, 0);
}

TEST(CodeTokensRecord, RandomMutationsAreRefusedOrCanonical) {
    // The last argument seeds the generator, so a failing round comes up again on the next run.
    mutate_and_check(
        write_code_tokens(sample_blocks()), [](const Bytes& m) { return decode_code_tokens(m); },
        [](const CodeTokens& t) { return write_code_tokens(t); }, 7);
}

TEST(FormulaTableRecord, RandomMutationsAreRefusedOrCanonical) {
    mutate_and_check(
        write_formula_table(sample_formulas()), [](const Bytes& m) { return decode_formula_table(m); },
        [](const FormulaTable& t) { return write_formula_table(t); }, 11);
}

}  // namespace
}  // namespace kiv::format
