#pragma once
// The imported-text steps that append into a buffer the caller keeps.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::convert {

// escape_inline_markdown, appended to `out`.
void append_escaped_inline(std::string& out, std::string_view text);

// Whether `text` is ASCII already in the form squash_whitespace gives.
bool already_squashed(std::string_view text);

// Every character that some rule of escape_inline_markdown looks at.
inline constexpr std::array<bool, 256> kEscapeSpecial = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("$\\*_~`<]&")) table[c] = true;
    return table;
}();

// The bytes of a word that is its own escaped form: visible ASCII that no
// escaping rule looks at.
inline constexpr std::array<bool, 256> kOwnFormByte = [] {
    std::array<bool, 256> table{};
    for (int c = 0x21; c <= 0x7E; ++c) table[c] = !kEscapeSpecial[c];
    return table;
}();

// Whether `text` is its own squashed and escaped form: visible ASCII that no
// escaping rule looks at, words apart by single spaces. A false answer only
// means the longer road is taken.
bool own_inline_form(std::string_view text);

// blocks_to_line and blocks_to_text of blocks the caller gives up: a single
// text block that is already in the joined form is moved, not copied.
std::string take_blocks_line(std::vector<format::Block>&& blocks);
std::string take_blocks_text(std::vector<format::Block>&& blocks);

// escape_line_syntax of a line that is already trimmed, done in place.
void protect_trimmed_line(std::string& line);

// The one protection of a trimmed, escaped line of plain text: where the text
// (from `text_start` on, after a list marker the converter wrote itself) would
// start a list item, a thematic break or a heading underline, a backslash makes
// it show literally; then protect_trimmed_line.
void protect_plain_line(std::string& line, std::size_t text_start = 0);

}  // namespace kiv::convert
