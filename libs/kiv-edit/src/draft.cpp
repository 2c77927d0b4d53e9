/*
 * Turns free text into ASCII file names and ties a draft's media to the blocks that show them. The
 * slug from slugify feeds both the export name, taken from the paper's title, and the stored name
 * of a media file. Media and blocks are linked by path text alone: add_media returns the path it
 * really used, which can differ from the name given, so a block must carry that result. Pruning
 * drops media that no block names, so a new file needs its block before prune_unused_media runs.
 */
#include "kiv/edit/draft.hpp"

#include <algorithm>
#include <unordered_set>

#include "kiv/format/text.hpp"

namespace kiv::edit {

namespace {

// The slug folding table: lower-case Latin letters with their ASCII forms.
// Letters outside it (ð, þ, ...) do not fold.
// clang-format off
std::string_view fold_latin(char32_t cp) {
    // Only lower-case letters are listed, so the text must be lower-cased first. An empty result
    // means "not in the table", and slugify then tests the character itself.
    switch (cp) {
        case U'ß': return "ss";
        case U'à': case U'á': case U'â': case U'ã': case U'ä': case U'å': return "a";
        case U'æ': return "ae";
        case U'ç': return "c";
        case U'è': case U'é': case U'ê': case U'ë': return "e";
        case U'ì': case U'í': case U'î': case U'ï': return "i";
        case U'ñ': return "n";
        case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': case U'ø': return "o";
        case U'ù': case U'ú': case U'û': case U'ü': return "u";
        case U'ý': case U'ÿ': return "y";
        case U'œ': return "oe";
        default: return {};
    }
}
// clang-format on

bool is_slug_char(char32_t cp) {
    // The hyphen is absent on purpose of the rule below: it takes the separator path, so typed
    // hyphens collapse with spaces and punctuation.
    return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9') ||
           cp == U'_';
}

void append_slug_char(std::string& out, char32_t cp) {
    if (is_slug_char(cp)) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    // No hyphen opens the slug or follows another: " a -- b" becomes "a-b".
    if (!out.empty() && out.back() != '-') out.push_back('-');
}

}  // namespace

std::string slugify(std::string_view text) {
    // Lower-casing the whole text equals lower-casing each character here: the
    // only context rule of the root locale (final sigma) changes a character
    // that becomes a hyphen either way.
    const std::string lower = format::to_lower(text);
    std::string out;
    out.reserve(lower.size());
    std::size_t pos = 0;
    while (pos < lower.size()) {
        const char32_t cp = format::next_code_point(lower, pos);
        const std::string_view folded = fold_latin(cp);
        if (folded.empty()) {
            append_slug_char(out, cp);
            continue;
        }
        // A folded letter can add two characters: "Œuvre n° 2" gives "oeuvre-n-2".
        for (char c : folded) append_slug_char(out, static_cast<char32_t>(c));
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

std::string export_stem(const format::Paper& paper) {
    std::string stem = slugify(paper.title);
    return stem.empty() ? std::string("paper") : stem;
}

std::string export_file_name(const format::Paper& paper, std::string_view ending) {
    return format::bounded_file_name(export_stem(paper), ending);
}

std::string media_file_name(std::string_view file_name) {
    const std::size_t sep = file_name.find_last_of("/\\");
    if (sep != std::string_view::npos) file_name.remove_prefix(sep + 1);
    // The last dot splits the name: "plan.v2.png" becomes "plan-v2.png", and ".png", whose stem is
    // empty, becomes "media.png".
    const std::size_t dot = file_name.rfind('.');
    const std::string_view stem_part = dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
    const std::string_view ext_part =
        dot == std::string_view::npos ? std::string_view{} : file_name.substr(dot + 1);
    std::string stem = slugify(stem_part);
    if (stem.empty()) stem = "media";
    const std::string ext = slugify(ext_part);
    if (ext.empty()) return format::bounded_file_name(stem, "");
    return format::bounded_file_name(stem, "." + ext);
}

std::optional<std::string> add_media(Draft& draft, std::string_view file_name, Bytes bytes) {
    const std::string name = media_file_name(file_name);
    if (!format::media_kind_of_path(name)) return std::nullopt;
    // A media kind needs an extension, so the name holds a ".".
    const std::size_t dot = name.rfind('.');
    // Both views point into `name`, which must stay unchanged while the loop rebuilds `path`.
    const std::string_view stem = std::string_view(name).substr(0, dot);
    const std::string_view ext = std::string_view(name).substr(dot + 1);

    std::string path = "media/" + name;
    for (std::uint64_t n = 2;; ++n) {
        auto it = draft.media.find(path);
        if (it == draft.media.end()) {
            // The bytes are moved only on the branch that returns, so the comparison below still
            // sees them whole in later rounds.
            draft.media.emplace(path, std::move(bytes));
            return path;
        }
        // Equal bytes are reused only under a path this loop tries; with other bytes at
        // "media/a.png" the next try is "media/a-2.png".
        if (it->second == bytes) return path;
        // The number goes before the extension, cutting the stem if the name
        // would grow past what a file name holds.
        path = "media/" + format::bounded_file_name(stem, "-" + std::to_string(n) + "." + std::string(ext));
    }
}

std::vector<std::string> used_media_paths(const format::Paper& paper) {
    std::vector<std::string> paths;
    // The views point into the paper's blocks, not into `paths`, whose strings can move as it
    // grows.
    std::unordered_set<std::string_view> seen;
    for (const format::Question& q : paper.questions) {
        for (const format::Block& block : q.blocks) {
            const auto* media = std::get_if<format::MediaBlock>(&block);
            if (media == nullptr) continue;
            if (seen.insert(media->path).second) paths.push_back(media->path);
        }
    }
    return paths;
}

void prune_unused_media(Draft& draft) {
    std::unordered_set<std::string_view> used;
    for (const format::Question& q : draft.paper.questions)
        for (const format::Block& block : q.blocks)
            if (const auto* media = std::get_if<format::MediaBlock>(&block)) used.insert(media->path);
    // Erasing media leaves the views in `used` valid, since they belong to the paper.
    std::erase_if(draft.media, [&](const auto& entry) { return !used.contains(entry.first); });
}

}  // namespace kiv::edit
