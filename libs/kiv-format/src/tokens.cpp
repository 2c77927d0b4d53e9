/*
 * Writes code token blocks and rendered formulas as bytes and reads them back. Both formats open
 * with a version byte and a count, followed by that many records, and the lists inside a block
 * carry counts of their own. The write functions and the take helpers mirror each other field by
 * field, so a change of order or width has to be made on both sides. Decoding gives up at the
 * first error and returns it in place of a partial result.
 */
#include "kiv/format/tokens.hpp"

#include "kiv/format/try.hpp"

namespace kiv::format {

namespace {

// Shared by both formats: raising it for one makes data already written in the other unreadable as
// well.
constexpr std::uint8_t kVersion = 1;

// Smallest encodings, for take_count: a block is an empty question id, an
// ordinal and a line count; a line is its run count; a run is a kind byte and
// an empty text; a formula is a display byte and two empty texts.
constexpr std::size_t kMinBlockBytes = 12;
// With four-byte counts and length prefixes the sums are 4+4+4 = 12 for a block, 4 for a line, 1+4
// = 5 for a run and 1+4+4 = 9 for a formula. A field added to a record changes its sum here too.
constexpr std::size_t kMinLineBytes = 4;
constexpr std::size_t kMinRunBytes = 5;
constexpr std::size_t kMinFormulaBytes = 9;

std::expected<void, BinaryError> take_version(BinaryReader& in) {
    const auto version = KIV_TRY(in.take_u8());
    if (version != kVersion) return std::unexpected(BinaryError::unsupported_version(version));
    return {};
}

std::expected<TokenRun, BinaryError> take_run(BinaryReader& in) {
    const auto byte = KIV_TRY(in.take_u8());
    const auto kind = token_kind_from_byte(byte);
    // An unknown kind fails the whole decode; it is not read as plain text.
    if (!kind) return std::unexpected(BinaryError::invalid("token kind"));
    return TokenRun{*kind, KIV_TRY(in.take_str())};
}

std::expected<TokenLine, BinaryError> take_line(BinaryReader& in) {
    // Zero is a valid count and gives a line without runs, so blank lines of code keep their place
    // in the block.
    const auto count = KIV_TRY(in.take_count(kMinRunBytes));
    TokenLine line;
    line.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) line.push_back(KIV_TRY(take_run(in)));
    return line;
}

std::expected<CodeTokensBlock, BinaryError> take_block(BinaryReader& in) {
    CodeTokensBlock block;
    block.question_id = KIV_TRY(in.take_str());
    block.ordinal = KIV_TRY(in.take_u32());
    const auto count = KIV_TRY(in.take_count(kMinLineBytes));
    block.lines.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) block.lines.push_back(KIV_TRY(take_line(in)));
    return block;
}

std::expected<RenderedFormula, BinaryError> take_formula(BinaryReader& in) {
    const auto display = KIV_TRY(in.take_u8());
    // Only 0 and 1 are accepted, the two values write_formula_table puts out; a 2 is refused, not
    // taken as true.
    if (display > 1) return std::unexpected(BinaryError::invalid("formula display"));
    RenderedFormula f;
    f.display = display == 1;
    f.source = KIV_TRY(in.take_str());
    f.mathml = KIV_TRY(in.take_str());
    return f;
}

}  // namespace

// The range check makes the cast valid only while the TokenKind values run from 0 to
// kTokenKindCount - 1 without a gap.
std::optional<TokenKind> token_kind_from_byte(std::uint8_t byte) {
    if (byte >= kTokenKindCount) return std::nullopt;
    return static_cast<TokenKind>(byte);
}

std::string_view token_kind_name(TokenKind kind) {
    // There is no default case, so that compilers can warn when a new kind has no name here.
    switch (kind) {
        case TokenKind::Plain:
            return "plain";
        case TokenKind::Keyword:
            return "keyword";
        case TokenKind::Type:
            return "type";
        case TokenKind::Function:
            return "function";
        case TokenKind::String:
            return "string";
        case TokenKind::Number:
            return "number";
        case TokenKind::Constant:
            return "constant";
        case TokenKind::Comment:
            return "comment";
        case TokenKind::Operator:
            return "operator";
    }
    // Reached only by a value that matches none of the cases above.
    return "plain";
}

// An empty list takes 5 bytes, the version and the count. One block with an empty id and no lines
// adds 12, making 17.
Bytes write_code_tokens(std::span<const CodeTokensBlock> blocks) {
    BinaryWriter out;
    out.put_u8(kVersion).put_count(blocks.size(), "fewer than 4 billion blocks");
    for (const auto& block : blocks) {
        out.put_str(block.question_id)
            .put_u32(block.ordinal)
            .put_count(block.lines.size(), "fewer than 4 billion lines");
        for (const auto& line : block.lines) {
            out.put_count(line.size(), "fewer than 4 billion runs");
            for (const auto& run : line) out.put_u8(static_cast<std::uint8_t>(run.kind)).put_str(run.text);
        }
    }
    return std::move(out).take();
}

std::expected<CodeTokens, BinaryError> decode_code_tokens(ByteView bytes) {
    BinaryReader in(bytes);
    KIV_TRY(take_version(in));
    const auto count = KIV_TRY(in.take_count(kMinBlockBytes));
    CodeTokens blocks;
    blocks.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) blocks.push_back(KIV_TRY(take_block(in)));
    // Without this check a count lower than the number of blocks present would pass, and the
    // remaining blocks would be lost in silence.
    KIV_TRY(in.expect_end());
    return blocks;
}

Bytes write_formula_table(std::span<const RenderedFormula> formulas) {
    BinaryWriter out;
    out.put_u8(kVersion).put_count(formulas.size(), "fewer than 4 billion formulas");
    for (const auto& f : formulas) out.put_u8(f.display ? 1 : 0).put_str(f.source).put_str(f.mathml);
    return std::move(out).take();
}

std::expected<FormulaTable, BinaryError> decode_formula_table(ByteView bytes) {
    BinaryReader in(bytes);
    KIV_TRY(take_version(in));
    const auto count = KIV_TRY(in.take_count(kMinFormulaBytes));
    FormulaTable formulas;
    formulas.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) formulas.push_back(KIV_TRY(take_formula(in)));
    // Bytes left after the last formula fail the decode, as in decode_code_tokens.
    KIV_TRY(in.expect_end());
    return formulas;
}

}  // namespace kiv::format
