#pragma once
// Package entries "code.tokens" (pre-highlighted code) and "formulas.mathml"
// (pre-rendered formulas): records and both codecs.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "kiv/format/binary.hpp"

namespace kiv::format {

enum class TokenKind : std::uint8_t {
    Plain = 0, Keyword = 1, Type = 2, Function = 3, String = 4, Number = 5, Constant = 6, Comment = 7, Operator = 8
};

struct TokenRun {
    TokenKind kind = TokenKind::Plain;
    std::string text;
    bool operator==(const TokenRun&) const = default;
};

using TokenLine = std::vector<TokenRun>;

struct CodeTokensBlock {
    std::string question_id;
    std::uint32_t ordinal = 0;  // among the Code blocks of its question, from 0
    std::vector<TokenLine> lines;
    bool operator==(const CodeTokensBlock&) const = default;
};

struct RenderedFormula {
    bool display = false;
    std::string latex;
    std::string mathml;
    bool operator==(const RenderedFormula&) const = default;
};

using FormulaTable = std::vector<RenderedFormula>;

}  // namespace kiv::format
