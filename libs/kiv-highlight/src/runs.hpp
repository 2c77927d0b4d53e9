#pragma once
// The program's own part of highlighting, apart from the script engine: the
// scope table and the walk from a line's tokens to merged runs.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kiv/format/tokens.hpp"

namespace kiv::highlight::detail {

// The kind of a scope stack given outermost first: its scopes are tried from
// the innermost out, each against the scope table's rows in order; Plain when
// none matches.
format::TokenKind kind_of_stack(std::span<const std::string> stack);

// A point of the line where the scope stack changes: from `utf16_start` on,
// the stack has the kind `kind` (the stack the grammar reports for the token
// starting there).
struct KindChange {
    std::size_t utf16_start = 0;
    format::TokenKind kind = format::TokenKind::Plain;
};

// Walks the changes of one line (without its "\n") and adds each piece to the
// runs: a change at an offset past the line counts as its end, one that falls
// inside a character cuts nothing (its text goes to the next piece), and a
// piece of the same kind as the last run extends it.
format::TokenLine runs_from_changes(std::string_view line, std::span<const KindChange> changes);

// One Plain run, or none for an empty line.
format::TokenLine plain_line(std::string_view line);

// The line as the script sees it: each byte that is not part of valid UTF-8
// becomes U+FFFD, one UTF-16 unit, as runs_from_changes counts it.
std::string script_text(std::string_view line);

// The changes of one line, or none when the grammar failed on it.
using LineChanges = std::optional<std::vector<KindChange>>;

// The tokenizer's reply, {"scopes": [[scope, ...], ...], "lines": [null |
// [utf16Start, scopesIndex, ...], ...]}, as changes per line. A line that is
// null or malformed failed; none when the reply as a whole is unusable (not
// one entry per line, for instance).
std::optional<std::vector<LineChanges>> changes_from_reply(const nlohmann::json& reply,
                                                           std::size_t line_count);

// The highlighted lines: a failed line, or every line when there are no
// changes at all, is a plain line.
std::vector<format::TokenLine> lines_from_changes(std::span<const std::string_view> lines,
                                                  const std::optional<std::vector<LineChanges>>& changes);

}  // namespace kiv::highlight::detail
