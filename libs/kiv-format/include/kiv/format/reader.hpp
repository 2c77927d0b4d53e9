#pragma once
// Reader of the .zuv.md paper text: a "---" header of settings, then themes,
// questions, statement blocks, options and keyword lines.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::format {

struct ParsedPaper {
    Paper paper;
    std::vector<Diagnostic> diagnostics;  // in the order found
};

// Never fails: whatever the bytes, a paper and its diagnostics. Bytes that are
// not valid UTF-8 are kept as they are in the texts of the paper. An empty or
// blank text gives the default paper (with EMPTY_SOURCE when it trims to nothing).
ParsedPaper parse_paper(std::string_view text);

// A highlighted-lines list such as "3,5-7": ascending, distinct, without 0.
// Items that are not numbers, backward ranges and ranges of more than 1000
// lines are skipped; never fails.
std::vector<std::uint32_t> parse_line_list(std::string_view text);

// The value forms of the header, for callers that read the same settings.
// Unsigned: optional "+", ASCII digits, at most 4294967295, nothing else.
std::optional<std::uint32_t> parse_unsigned_value(std::string_view text);
// Decimal: "," read as ".", optional sign and exponent, rounded to the nearest
// float; refused when not finite or negative (minus zero accepted).
std::optional<float> parse_decimal_value(std::string_view text);
// true/yes/oui/1 and false/no/non/0, ASCII case ignored.
std::optional<bool> parse_boolean_value(std::string_view text);

}  // namespace kiv::format
