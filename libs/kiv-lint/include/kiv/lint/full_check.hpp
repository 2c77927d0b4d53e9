#pragma once
// The validator as the studio shows it: the lint rules, then the checks that
// need the draft's media files.
#include <cstdint>
#include <string>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::lint {

// One file over 5 MiB is heavy; all files together over 25 MiB make the paper
// heavy (both strictly above).
inline constexpr std::uint64_t HEAVY_MEDIA_BYTES = 5242880;
inline constexpr std::uint64_t HEAVY_PAPER_BYTES = 26214400;

// lint_paper of the paper, then MEDIA_NOT_FOUND per Media block whose path is
// not in the media (at Question with the id, even an empty one), HEAVY_MEDIA
// per heavy file in path order, and HEAVY_PAPER. Never fails.
std::vector<format::Diagnostic> full_check(const edit::Draft& draft);

// Below 1024 KiB the KiB rounded up with " KB" (640 KB), else the MiB with one
// decimal and " MB" (5.7 MB). The French form has a decimal comma, Ko and Mo.
std::string size_text(std::uint64_t bytes);
std::string size_text_fr(std::uint64_t bytes);

}  // namespace kiv::lint
