#pragma once
// Package entries "code.tokens" (pre-highlighted code) and "formulas.mathml"
// (pre-rendered formulas): records and both codecs. The writers keep the order
// given and the readers the record order; neither sorts, merges or checks the
// contents beyond the layout (MathML read back is sanitised again by its user).
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/binary.hpp"

namespace kiv::format {

enum class TokenKind : std::uint8_t {
    Plain = 0,
    Keyword = 1,
    Type = 2,
    Function = 3,
    String = 4,
    Number = 5,
    Constant = 6,
    Comment = 7,
    Operator = 8
};

inline constexpr std::size_t kTokenKindCount = 9;

// 0 to 8; none for any other byte.
std::optional<TokenKind> token_kind_from_byte(std::uint8_t byte);
// "plain", "keyword", ...: the stylesheet's class is "tok-" and this name.
std::string_view token_kind_name(TokenKind kind);

struct TokenRun {
    TokenKind kind = TokenKind::Plain;
    std::string text;  // never holds a line break
    bool operator==(const TokenRun&) const = default;
};

using TokenLine = std::vector<TokenRun>;

struct CodeTokensBlock {
    std::string question_id;
    std::uint32_t ordinal = 0;  // among the Code blocks of its question, from 0
    std::vector<TokenLine> lines;
    bool operator==(const CodeTokensBlock&) const = default;
};

using CodeTokens = std::vector<CodeTokensBlock>;

struct RenderedFormula {
    bool display = false;  // written between "$$" rather than "$"
    std::string source;    // the LaTeX between the dollar signs, as written
    std::string mathml;    // sanitised MathML
    bool operator==(const RenderedFormula&) const = default;
};

using FormulaTable = std::vector<RenderedFormula>;

// Version byte 1, then the layout in order. Aborts (as BinaryWriter does) only
// on lists or texts that do not fit a u32.
Bytes write_code_tokens(std::span<const CodeTokensBlock> blocks);
// Truncated, NotUtf8, UnsupportedVersion, Invalid "token kind", TrailingBytes.
std::expected<CodeTokens, BinaryError> decode_code_tokens(ByteView bytes);

Bytes write_formula_table(std::span<const RenderedFormula> formulas);
// Truncated, NotUtf8, UnsupportedVersion, Invalid "formula display", TrailingBytes.
std::expected<FormulaTable, BinaryError> decode_formula_table(ByteView bytes);

}  // namespace kiv::format
