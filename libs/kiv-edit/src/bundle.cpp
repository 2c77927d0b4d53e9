#include "kiv/edit/bundle.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "kiv/edit/paper.hpp"
#include "kiv/format/binary.hpp"
#include "kiv/format/text.hpp"
#include "kiv/format/try.hpp"

namespace kiv::edit {

namespace {

// Every entry is stamped 1980-01-01 00:00:00 (MS-DOS date 0x0021, time 0).
// zip_file_set_mtime would go through the local time zone.
constexpr zip_uint16_t kDosTime = 0x0000;
constexpr zip_uint16_t kDosDate = 0x0021;

bool ends_with_ascii_nocase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return format::ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct SourceFreer {
    void operator()(zip_source_t* src) const { zip_source_free(src); }
};
using Source = std::unique_ptr<zip_source_t, SourceFreer>;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using EntryFile = std::unique_ptr<zip_file_t, FileCloser>;

// --- Writing -----------------------------------------------------------------

std::expected<void, BundleError> add_entry(zip_t* za, const std::string& name, const void* data,
                                           std::size_t size, zip_int32_t method) {
    // The buffer is borrowed: the draft and the paper text outlive zip_close.
    zip_source_t* src = zip_source_buffer(za, data, size, 0);
    if (src == nullptr) return std::unexpected(BundleError::WriteFailed);
    const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(src);
        return std::unexpected(BundleError::WriteFailed);
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, i, method, 0) != 0) return std::unexpected(BundleError::WriteFailed);
    if (zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0)
        return std::unexpected(BundleError::WriteFailed);
    return {};
}

std::expected<std::vector<std::uint8_t>, BundleError> source_bytes(zip_source_t* src) {
    if (zip_source_open(src) != 0) return std::unexpected(BundleError::WriteFailed);
    std::vector<std::uint8_t> out;
    bool ok = zip_source_seek(src, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(src) : -1;
    ok = size >= 0 && zip_source_seek(src, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = out.empty() || zip_source_read(src, out.data(), out.size()) == size;
    }
    zip_source_close(src);
    if (!ok) return std::unexpected(BundleError::WriteFailed);
    return out;
}

// --- Reading -----------------------------------------------------------------

// The stored name made safe: cut at "/" and "\", a leading drive or root
// dropped, empty and "." parts dropped, ".." taking back the part before it.
// None for a name with a NUL byte or one that climbs above the top.
std::optional<std::string> safe_entry_name(std::string_view stored) {
    if (stored.find('\0') != std::string_view::npos) return std::nullopt;
    if (stored.size() >= 2 && stored[1] == ':' &&
        ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z')))
        stored.remove_prefix(2);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= stored.size()) {
        std::size_t end = stored.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = stored.size();
        const std::string_view part = stored.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) out.push_back('/');
        out += part;
    }
    return out;
}

struct ListedEntry {
    zip_uint64_t index = 0;
    std::string name;  // safe name
};

// --- Stored names ------------------------------------------------------------
// libzip hands a stored name over with every NUL byte turned into a space, so
// which names hold a NUL is read from the central directory itself.

using format::BinaryError;
using format::BinaryReader;
using format::ByteView;

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::size_t kEndBytes = 22;  // the end record without its comment

std::expected<std::uint16_t, BinaryError> take_u16(BinaryReader& in) {
    const std::uint8_t low = KIV_TRY(in.take_u8());
    const std::uint8_t high = KIV_TRY(in.take_u8());
    return static_cast<std::uint16_t>(low | high << 8);
}

std::expected<std::uint64_t, BinaryError> take_u64(BinaryReader& in) {
    const std::uint64_t low = KIV_TRY(in.take_u32());
    const std::uint64_t high = KIV_TRY(in.take_u32());
    return low | high << 32;
}

std::expected<void, BinaryError> expect_signature(BinaryReader& in, std::uint32_t signature) {
    if (KIV_TRY(in.take_u32()) != signature) return std::unexpected(BinaryError::invalid("signature"));
    return {};
}

// Whether `stored` is what libzip shows as `shown`: the same bytes, a NUL
// standing where a space is shown.
bool shows_as(std::string_view stored, std::string_view shown) {
    if (stored.size() != shown.size()) return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i] == '\0' ? ' ' : stored[i];
        if (c != shown[i]) return false;
    }
    return true;
}

// Per entry, whether its stored name holds a NUL, read from the central
// directory that the end record at `end` describes; an error as soon as that
// directory is not the one whose names libzip shows.
std::expected<std::vector<bool>, BinaryError> stored_nul_names(ByteView zip, std::size_t end,
                                                               const std::vector<std::string>& shown) {
    const auto other = [] { return std::unexpected(BinaryError::invalid("another directory")); };
    BinaryReader record(zip.subspan(end));
    KIV_TRY(expect_signature(record, kEndSignature));
    KIV_TRY(record.take_bytes(6));  // disk numbers, entries on this disk
    std::uint64_t count = KIV_TRY(take_u16(record));
    std::uint64_t size = KIV_TRY(record.take_u32());
    std::uint64_t offset = KIV_TRY(record.take_u32());
    if (count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
        // ZIP64: the locator stands right before the end record.
        if (end < 20) return std::unexpected(BinaryError::truncated());
        BinaryReader locator(zip.subspan(end - 20));
        KIV_TRY(expect_signature(locator, kEnd64LocatorSignature));
        KIV_TRY(locator.take_bytes(4));  // disk of the ZIP64 end record
        const std::uint64_t at = KIV_TRY(take_u64(locator));
        if (at > zip.size()) return std::unexpected(BinaryError::truncated());
        BinaryReader record64(zip.subspan(static_cast<std::size_t>(at)));
        KIV_TRY(expect_signature(record64, kEnd64Signature));
        KIV_TRY(record64.take_bytes(28));  // record size, versions, disks, entries on this disk
        count = KIV_TRY(take_u64(record64));
        size = KIV_TRY(take_u64(record64));
        offset = KIV_TRY(take_u64(record64));
    }
    if (count != shown.size()) return other();
    if (offset > zip.size() || size > zip.size() - offset) return std::unexpected(BinaryError::truncated());
    BinaryReader directory(zip.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
    std::vector<bool> nul;
    nul.reserve(shown.size());
    for (const std::string& name_shown : shown) {
        KIV_TRY(expect_signature(directory, kCentralSignature));
        KIV_TRY(directory.take_bytes(24));  // versions, flags, method, time, date, CRC, sizes
        const std::uint16_t name_length = KIV_TRY(take_u16(directory));
        const std::uint16_t extra_length = KIV_TRY(take_u16(directory));
        const std::uint16_t comment_length = KIV_TRY(take_u16(directory));
        KIV_TRY(directory.take_bytes(12));  // disk, attributes, local header offset
        const ByteView bytes = KIV_TRY(directory.take_bytes(name_length));
        KIV_TRY(directory.take_bytes(std::size_t{extra_length} + comment_length));
        const std::string_view name(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!shows_as(name, name_shown)) return other();
        nul.push_back(name.find('\0') != std::string_view::npos);
    }
    return nul;
}

// Per entry, whether its stored name holds a NUL. Every end record near the
// end of the archive whose directory matches the names libzip shows is taken
// at its word; when none matches, libzip's names are all there is.
std::vector<bool> names_holding_nul(ByteView zip, const std::vector<std::string>& shown) {
    std::vector<bool> nul(shown.size(), false);
    if (zip.size() < kEndBytes) return nul;
    // The end record is followed only by its comment, of at most 65535 bytes.
    const std::size_t last = zip.size() - kEndBytes;
    const std::size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    static constexpr std::uint8_t kSignature[4] = {'P', 'K', 5, 6};
    for (std::size_t end = last + 1; end-- > first;) {
        if (!std::equal(kSignature, kSignature + 4, zip.begin() + static_cast<std::ptrdiff_t>(end))) continue;
        const auto found = stored_nul_names(zip, end, shown);
        if (!found) continue;
        for (std::size_t i = 0; i < found->size(); ++i)
            if ((*found)[i]) nul[i] = true;
    }
    return nul;
}

class EntryReader {
  public:
    explicit EntryReader(zip_t* za) : za_(za) {}

    // One entry whole, counted against the entry and running total limits,
    // both checked from the declared size before inflating and from the bytes
    // actually produced while inflating.
    std::expected<std::vector<std::uint8_t>, BundleError> read(zip_uint64_t index) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, index, 0, &st) != 0) return std::unexpected(BundleError::NotZip);
        if ((st.valid & ZIP_STAT_SIZE) != 0) {
            if (st.size > MAX_ENTRY_BYTES || st.size > MAX_TOTAL_BYTES - total_)
                return std::unexpected(BundleError::TooLarge);
        }
        EntryFile file(zip_fopen_index(za_, index, 0));
        if (!file) return std::unexpected(BundleError::NotZip);

        // Never hold more than one byte past what either limit allows.
        const std::uint64_t allowed = std::min(MAX_ENTRY_BYTES, MAX_TOTAL_BYTES - total_);
        std::vector<std::uint8_t> data;
        if ((st.valid & ZIP_STAT_SIZE) != 0) data.reserve(static_cast<std::size_t>(st.size));
        std::uint8_t chunk[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
            if (n < 0) return std::unexpected(BundleError::NotZip);
            if (n == 0) break;  // the end: the CRC has been checked
            const auto count = static_cast<std::size_t>(n);
            if (data.size() + count > allowed) return std::unexpected(BundleError::TooLarge);
            data.insert(data.end(), chunk, chunk + count);
        }
        // A declared size larger than the data must not leave its reservation
        // behind: many such entries would otherwise hold gigabytes.
        if (data.capacity() - data.size() > kSlack) data.shrink_to_fit();
        total_ += data.size();
        return data;
    }

  private:
    static constexpr std::size_t kSlack = 65536;
    zip_t* za_;
    std::uint64_t total_ = 0;
};

std::expected<std::vector<ListedEntry>, BundleError> list_entries(zip_t* za, ByteView bytes) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return std::unexpected(BundleError::NotZip);
    std::vector<zip_stat_t> stats(static_cast<std::size_t>(count));
    std::vector<std::string> shown;
    shown.reserve(stats.size());
    for (zip_uint64_t i = 0; i < stats.size(); ++i) {
        zip_stat_t& st = stats[i];
        zip_stat_init(&st);
        if (zip_stat_index(za, i, ZIP_FL_ENC_RAW, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0)
            return std::unexpected(BundleError::NotZip);
        shown.emplace_back(st.name);
    }
    const std::vector<bool> holds_nul = names_holding_nul(bytes, shown);

    std::vector<ListedEntry> listed;
    for (zip_uint64_t i = 0; i < stats.size(); ++i) {
        const zip_stat_t& st = stats[i];
        // Only plain STORED and DEFLATE entries can be opened.
        const bool plain =
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) == 0 || st.encryption_method == ZIP_EM_NONE;
        const bool method = (st.valid & ZIP_STAT_COMP_METHOD) == 0 || st.comp_method == ZIP_CM_STORE ||
                            st.comp_method == ZIP_CM_DEFLATE;
        if (!plain || !method) return std::unexpected(BundleError::NotZip);
        // Opening locates the entry's data: an entry whose data lies outside
        // the archive fails here, even one that is neither paper nor media.
        if (!EntryFile(zip_fopen_index(za, i, 0))) return std::unexpected(BundleError::NotZip);
        const std::string_view stored = shown[i];
        if (stored.empty() || stored.back() == '/' || stored.back() == '\\') continue;
        if (holds_nul[i]) continue;
        if (auto safe = safe_entry_name(stored)) listed.push_back({i, std::move(*safe)});
    }
    return listed;
}

std::expected<LoadedDraft, BundleError> read_archive(zip_t* za, ByteView bytes) {
    const std::vector<ListedEntry> listed = KIV_TRY(list_entries(za, bytes));

    const ListedEntry* paper = nullptr;
    for (const auto test : {is_paper_entry, is_markdown_entry}) {
        std::size_t found = 0;
        for (const ListedEntry& e : listed) {
            if (!test(e.name)) continue;
            if (++found == 1) paper = &e;
        }
        if (found > 1) return std::unexpected(BundleError::SeveralPapers);
        if (found == 1) break;
    }
    if (paper == nullptr) return std::unexpected(BundleError::NoPaper);
    const std::size_t slash = paper->name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : paper->name.substr(0, slash + 1);

    EntryReader reader(za);
    const std::vector<std::uint8_t> text = KIV_TRY(reader.read(paper->index));
    const std::string_view text_view(reinterpret_cast<const char*>(text.data()), text.size());
    if (!format::is_valid_utf8(text_view)) return std::unexpected(BundleError::NotUtf8);

    LoadedDraft loaded;
    loaded.diagnostics = parse_into_paper(loaded.draft.paper, text_view);

    for (const ListedEntry& e : listed) {
        if (&e == paper || !e.name.starts_with(folder)) continue;
        const std::string_view rest = std::string_view(e.name).substr(folder.size());
        if (!rest.starts_with("media/") || rest.size() == 6) continue;
        if (!format::is_safe_relative_path(rest) || !format::media_kind_of_path(rest)) continue;
        loaded.draft.media.insert_or_assign(std::string(rest), KIV_TRY(reader.read(e.index)));
    }
    return loaded;
}

}  // namespace

std::string_view bundle_error_text(BundleError error) {
    switch (error) {
        case BundleError::NotZip:
            return "not a .zuvz or zip file";
        case BundleError::NoPaper:
            return "no .zuv.md paper inside";
        case BundleError::SeveralPapers:
            return "several papers inside: keep one per file";
        case BundleError::TooLarge:
            return "too large to import";
        case BundleError::NotUtf8:
            return "the paper is not UTF-8 text";
        case BundleError::WriteFailed:
            return "cannot write the zip";
    }
    return "cannot write the zip";
}

bool is_paper_entry(std::string_view name) {
    return ends_with_ascii_nocase(name, ".zuv.md");
}
bool is_markdown_entry(std::string_view name) {
    return ends_with_ascii_nocase(name, ".md");
}

std::expected<std::vector<std::uint8_t>, BundleError> write_zuvz(const Draft& draft) {
    zip_error_t error;
    zip_error_init(&error);
    Source src(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!src) return std::unexpected(BundleError::WriteFailed);
    // Kept alive past zip_close, which would otherwise free it with the archive.
    zip_source_keep(src.get());
    zip_error_init(&error);
    Archive za(zip_open_from_source(src.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!za) {
        zip_source_free(src.get());  // the reference zip_open_from_source did not take
        return std::unexpected(BundleError::WriteFailed);
    }

    const std::string text = paper_text(draft.paper);
    KIV_TRY(add_entry(za.get(), export_file_name(draft.paper, ".zuv.md"), text.data(), text.size(),
                      ZIP_CM_DEFLATE));
    for (const auto& [path, bytes] : draft.media) {
        const zip_int32_t method = ends_with_ascii_nocase(path, ".svg") ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        KIV_TRY(add_entry(za.get(), path, bytes.data(), bytes.size(), method));
    }
    if (zip_close(za.get()) != 0) return std::unexpected(BundleError::WriteFailed);
    (void)za.release();  // zip_close freed it
    return source_bytes(src.get());
}

std::expected<LoadedDraft, BundleError> read_zuvz(std::span<const std::uint8_t> bytes) {
    // libzip opens an empty file as an empty archive; an empty file is no zip.
    if (bytes.empty()) return std::unexpected(BundleError::NotZip);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (src == nullptr) return std::unexpected(BundleError::NotZip);
    zip_error_init(&error);
    Archive za(zip_open_from_source(src, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!za) {
        zip_source_free(src);
        return std::unexpected(BundleError::NotZip);
    }
    return read_archive(za.get(), bytes);
}

}  // namespace kiv::edit
