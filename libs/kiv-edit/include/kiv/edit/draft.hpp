#pragma once
// The paper the studio edits together with its media files, and the functions
// that name things: slugs, export stems and the safe names of stored media.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::edit {

using Bytes = std::vector<std::uint8_t>;

// One media file's bytes, never changed once stored: copies of a draft and
// the registry that serves the file to the page hold the same bytes, so that
// adding a large picture copies it nowhere. Reads as the byte vector it holds.
class SharedBytes {
public:
    SharedBytes() : bytes_(std::make_shared<const Bytes>()) {}
    SharedBytes(Bytes bytes) : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {}  // NOLINT: reads as Bytes
    SharedBytes(std::initializer_list<std::uint8_t> bytes) : SharedBytes(Bytes(bytes)) {}
    operator const Bytes&() const { return *bytes_; }  // NOLINT: reads as Bytes
    const Bytes& get() const { return *bytes_; }
    // The bytes themselves, for a holder that outlives this draft.
    const std::shared_ptr<const Bytes>& shared() const { return bytes_; }
    std::size_t size() const { return bytes_->size(); }
    bool empty() const { return bytes_->empty(); }
    const std::uint8_t* data() const { return bytes_->data(); }
    Bytes::const_iterator begin() const { return bytes_->begin(); }
    Bytes::const_iterator end() const { return bytes_->end(); }
    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return a.bytes_ == b.bytes_ || *a.bytes_ == *b.bytes_;
    }
    friend bool operator==(const SharedBytes& a, const Bytes& b) { return *a.bytes_ == b; }

private:
    std::shared_ptr<const Bytes> bytes_;
};

// Media paths map to file bytes. std::string compares as unsigned bytes, so the
// map is in ascending byte order of the path, as the bundle writer needs.
using MediaFiles = std::map<std::string, SharedBytes>;

struct Draft {
    format::Paper paper;
    // Paths start with "media/". Files no block uses and blocks naming missing
    // files are both allowed here; the full check reports the latter.
    MediaFiles media;
    bool operator==(const Draft&) const = default;
};

// Lower-cased, Latin accents folded by the fixed table, ASCII letters, digits
// and "_" kept, every other run of characters one "-", no "-" at either end.
// Empty when nothing survives.
std::string slugify(std::string_view text);

// slugify of the title, or "paper" when that is empty.
std::string export_stem(const format::Paper& paper);
inline std::string export_stem(const Draft& draft) {
    return export_stem(draft.paper);
}
// The export stem followed by `ending` (".zuvz", "-handout.md", ...), the stem
// cut short when the whole would not hold in a file name (255 bytes).
std::string export_file_name(const format::Paper& paper, std::string_view ending);

// The file name after the last "/" or "\", its stem and extension slugged
// ("media" for an empty stem; no "." when the extension slugs to nothing).
// Never empty.
std::string media_file_name(std::string_view file_name);

// Stores the bytes under media/<safe name>, or media/<stem>-2.<ext>, -3, ...:
// the first path that is free or already holds equal bytes. None, with the
// draft untouched, when the name has no known media kind.
std::optional<std::string> add_media(Draft& draft, std::string_view file_name, Bytes bytes);

// Distinct paths of the Media blocks of all questions, in order of first use.
std::vector<std::string> used_media_paths(const format::Paper& paper);

// Drops every file that no Media block of the paper shows.
void prune_unused_media(Draft& draft);

}  // namespace kiv::edit
