#pragma once
// Text taken from a bank becomes the paper's own Markdown: plain text is escaped
// so that it shows literally, bank formula notations become the paper's, and no
// line can be read as syntax of the paper text format.
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::convert {

// The trimmed line, with a backslash where it would start an option, keyword,
// quote, heading, media or fence line of the paper text. Empty for a blank line.
std::string escape_line_syntax(std::string_view line);

// Plain text with its inline Markdown escaped ("<" included, so that no tag is
// ever read); "$$..$$", "\(..\)" and "\[..\]" become the paper's formulas.
std::string escape_inline_markdown(std::string_view text);

// No block for a text of blank lines, else one Text block of the trimmed,
// escaped, protected non-blank lines joined with "\n".
std::vector<format::Block> plain_text_blocks(std::string_view text);

// Markdown kept as it is: Text blocks between fences, Code blocks inside them
// (a fence never closed still gives its Code block).
std::vector<format::Block> markdown_blocks(std::string_view text);

// One line: text squashed, code as a code span, media as its alternative.
std::string blocks_to_line(const std::vector<format::Block>& blocks);
// Several lines: text lines kept, code as a code span line, media alternatives.
std::string blocks_to_text(const std::vector<format::Block>& blocks);

// Every run of Unicode white space becomes one space; none at either end.
std::string squash_whitespace(std::string_view text);

}  // namespace kiv::convert
