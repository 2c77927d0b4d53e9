#pragma once
// The imported-text steps that append into a buffer the caller keeps.
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::convert {

// escape_inline_markdown, appended to `out`.
void append_escaped_inline(std::string& out, std::string_view text);

// Whether `text` is ASCII already in the form squash_whitespace gives.
bool already_squashed(std::string_view text);

// blocks_to_line and blocks_to_text of blocks the caller gives up: a single
// text block that is already in the joined form is moved, not copied.
std::string take_blocks_line(std::vector<format::Block>&& blocks);
std::string take_blocks_text(std::vector<format::Block>&& blocks);

// escape_line_syntax of a line that is already trimmed, done in place.
void protect_trimmed_line(std::string& line);

}  // namespace kiv::convert
