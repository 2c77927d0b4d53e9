#pragma once
// The .zuvz bundle: a ZIP archive holding one .zuv.md paper and its media.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::edit {

enum class BundleError : std::uint8_t {
    NotZip = 0,
    NoPaper = 1,
    SeveralPapers = 2,
    TooLarge = 3,
    NotUtf8 = 4,
    WriteFailed = 5,
};

// The English text shown after the studio's own message.
std::string_view bundle_error_text(BundleError error);

// Limits of the reader, in bytes after decompression.
inline constexpr std::uint64_t MAX_ENTRY_BYTES = 104857600;  // one entry
inline constexpr std::uint64_t MAX_TOTAL_BYTES = 209715200;  // paper and media of one archive

struct LoadedDraft {
    Draft draft;
    std::vector<format::Diagnostic> diagnostics;  // the paper text reader's
};

// <export stem>.zuv.md (DEFLATE) then every media file under its path in map
// order (DEFLATE for .svg, STORED otherwise), all stamped 1980-01-01 00:00:00,
// so one draft always gives the same bytes. WriteFailed when libzip fails.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, BundleError> write_zuvz(const Draft& draft);

// Takes any ZIP holding exactly one paper (a .zuv.md entry, else a single .md
// entry, in any folder); media are the entries under "media/" beside it with a
// safe path and a media kind. Unsafe names never become media. Every entry read
// is read to its end so that its CRC is checked. No partial draft on failure.
[[nodiscard]] std::expected<LoadedDraft, BundleError> read_zuvz(std::span<const std::uint8_t> bytes);

// Ends with ".zuv.md" / ".md", ASCII letters compared without case.
bool is_paper_entry(std::string_view name);
bool is_markdown_entry(std::string_view name);

}  // namespace kiv::edit
