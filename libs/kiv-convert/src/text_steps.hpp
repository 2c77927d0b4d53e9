#pragma once
// The imported-text steps that append into a buffer the caller keeps.
#include <string>
#include <string_view>

namespace kiv::convert {

// escape_inline_markdown, appended to `out`.
void append_escaped_inline(std::string& out, std::string_view text);

// Whether `text` is ASCII already in the form squash_whitespace gives.
bool already_squashed(std::string_view text);

// escape_line_syntax of a line that is already trimmed, done in place.
void protect_trimmed_line(std::string& line);

}  // namespace kiv::convert
