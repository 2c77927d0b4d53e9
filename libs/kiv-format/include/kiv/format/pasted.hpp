#pragma once
// Finding a .zuv.md paper inside a pasted chat answer.
#include <optional>
#include <string_view>

namespace kiv::format {

// The part of `text` from its first "---" line (followed later by another) to
// the start of the closing line of the fence opened on the nearest non-blank
// line above it, or to the end of the text when there is no such fence. The
// result is a slice of `text` (it keeps the line break before the closing
// fence). None when the text has fewer than two "---" lines. Never fails.
std::optional<std::string_view> extract_pasted_paper(std::string_view text);

}  // namespace kiv::format
