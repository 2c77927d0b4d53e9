/*
 * Adds the findings that depend on media files to those of the lint rules. The emit functions are
 * shared with the kept check, which must give the same findings in the same order, so a change in
 * the order here has to be made there too.
 */
#include "kiv/lint/full_check.hpp"

#include <algorithm>
#include <cmath>

#include "kiv/format/number.hpp"
#include "kiv/lint/lint.hpp"
#include "messages.hpp"
#include "question_checks.hpp"

namespace kiv::lint {

// 655361 bytes are just over 640 KiB and give "641 KB"; one byte gives "1 KB".
std::string size_text(std::uint64_t bytes) {
    const double kib = static_cast<double>(bytes) / 1024.0;
    if (kib < 1024.0) return format::format_decimal(std::ceil(kib), 0) + " KB";
    return format::format_decimal(kib / 1024.0, 1) + " MB";
}

std::string size_text_fr(std::uint64_t bytes) {
    std::string text = size_text(bytes);
    // "5.7 MB" becomes "5,7 MB" here, then "5,7 Mo" below.
    std::replace(text.begin(), text.end(), '.', ',');
    // Only the unit ends the text: " KB" or " MB".
    text.replace(text.size() - 2, 2, text.ends_with("KB") ? "Ko" : "Mo");
    return text;
}

namespace detail {

// A path used by two blocks is reported twice, once per block.
void emit_missing_media(Findings& out, const format::Question& q, const edit::MediaFiles& media) {
    for (const format::Block& block : q.blocks) {
        const auto* m = std::get_if<format::MediaBlock>(&block);
        if (m == nullptr || media.contains(m->path)) continue;
        push_same(out, rules::MEDIA_NOT_FOUND, format::AtQuestion{q.id}, {m->path});
    }
}

// The total counts light files too, so many small ones can make the paper heavy without any single
// heavy file.
void emit_heavy_media(Findings& out, const edit::MediaFiles& media) {
    std::uint64_t total = 0;
    for (const auto& [path, bytes] : media) {
        total += bytes.size();
        if (bytes.size() > HEAVY_MEDIA_BYTES)
            push(out, rules::HEAVY_MEDIA, format::Nowhere{}, {path, size_text(bytes.size())},
                 {path, size_text_fr(bytes.size())});
    }
    if (total > HEAVY_PAPER_BYTES)
        push(out, rules::HEAVY_PAPER, format::Nowhere{}, {size_text(total)}, {size_text_fr(total)});
}

}  // namespace detail

std::vector<format::Diagnostic> full_check(const edit::Draft& draft) {
    std::vector<format::Diagnostic> out = lint_paper(draft.paper);
    for (const format::Question& q : draft.paper.questions) detail::emit_missing_media(out, q, draft.media);
    detail::emit_heavy_media(out, draft.media);
    return out;
}

}  // namespace kiv::lint
