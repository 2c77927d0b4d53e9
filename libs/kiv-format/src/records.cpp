/*
 * Converts media bundles and copy records to and from their binary forms. Both forms start with a
 * version byte, followed by fields and counted lists in a fixed order without names, so each
 * writer and its reader must be changed together. The readers check the version first, pass the
 * first error on to the caller and finally require that no bytes are left over. The size, entry
 * and event helpers follow the same layouts.
 */
#include "kiv/format/records.hpp"

#include <string_view>
#include <unordered_set>

#include "kiv/format/try.hpp"

namespace kiv::format {

namespace {

// The bundle reader accepts exactly this version.
constexpr std::uint8_t kBundleVersion = 1;
// The version written. The reader also takes 1 and 2: the time extension is present from 2 and the
// reported flag from 3, so a further field needs a new version and a test for it when reading.
constexpr std::uint8_t kCopyVersion = 3;

// Smallest encodings of one list element, so that a forged count cannot make
// the reader reserve more than its input could describe.
constexpr std::size_t kMinEntryBytes = 8;    // path length + data length
// The reported flag of version 3 is left out, so that the bound also holds for versions 1 and 2.
constexpr std::size_t kMinAnswerBytes = 12;  // id length + seconds + option count
constexpr std::size_t kMinOptionBytes = 4;   // id length

// The paths of the entries read so far, looked up in constant time so that a
// bundle of many small entries is read in linear time. The views point into
// the entries' own strings, which stay put: the entry list is reserved once.
using PathSet = std::unordered_set<std::string_view>;

// Only checks the path against the earlier ones. The caller adds it to the set once the entry has
// reached its final place.
std::expected<MediaEntryView, BinaryError> take_entry(BinaryReader& in, const PathSet& earlier) {
    MediaEntryView entry;
    entry.path = KIV_TRY(in.take_str());
    // Both path rules are decided before the entry's data is looked at.
    if (!is_safe_relative_path(entry.path)) return std::unexpected(BinaryError::invalid("unsafe file path"));
    if (earlier.contains(entry.path)) return std::unexpected(BinaryError::invalid("repeated file path"));
    entry.data = KIV_TRY(in.take_len_bytes());
    return entry;
}

std::expected<bool, BinaryError> take_reported(BinaryReader& in) {
    const std::uint8_t b = KIV_TRY(in.take_u8());
    // Only 0 and 1 are accepted, so a flag has a single valid encoding for each value.
    if (b > 1) return std::unexpected(BinaryError::invalid("reported flag"));
    return b == 1;
}

std::expected<CopyAnswer, BinaryError> take_answer(BinaryReader& in, std::uint8_t version) {
    CopyAnswer answer;
    answer.question_id = KIV_TRY(in.take_str());
    answer.seconds = KIV_TRY(in.take_u32());
    // For older versions the field keeps its default and no byte is consumed.
    if (version >= 3) answer.reported = KIV_TRY(take_reported(in));
    const std::uint32_t count = KIV_TRY(in.take_count(kMinOptionBytes));
    answer.option_ids.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) answer.option_ids.push_back(KIV_TRY(in.take_str()));
    return answer;
}

}  // namespace

// Must match put_media_bundle byte for byte. An entry costs two 4-byte lengths plus its contents:
// one with the path "a.png" and 10 data bytes gives 5 + 8 + 5 + 10 = 28.
std::size_t media_bundle_size(std::span<const MediaEntry* const> entries) {
    std::size_t size = 5;  // version and count
    for (const MediaEntry* e : entries) size += 8 + e->path.size() + e->data.size();
    return size;
}

// Takes pointers, so that a caller can choose and order entries without copying them; none may be
// null.
void put_media_bundle(BinaryWriter& out, std::span<const MediaEntry* const> entries) {
    out.put_u8(kBundleVersion).put_count(entries.size(), "fewer than 4 billion files");
    for (const MediaEntry* e : entries) out.put_str(e->path).put_str(ByteView(e->data));
}

Bytes write_media_bundle(const std::vector<MediaEntry>& entries) {
    std::vector<const MediaEntry*> list;
    list.reserve(entries.size());
    for (const MediaEntry& e : entries) list.push_back(&e);
    BinaryWriter out;
    // Reserves the computed size up front, so the buffer need not grow while large files are
    // added.
    out.reserve(media_bundle_size(list));
    put_media_bundle(out, list);
    return std::move(out).take();
}

// The data of each entry is a view into the given bytes, which must outlive the result.
std::expected<std::vector<MediaEntryView>, BinaryError> read_media_bundle_view(ByteView bytes) {
    BinaryReader in(bytes);
    const std::uint8_t version = KIV_TRY(in.take_u8());
    if (version != kBundleVersion) return std::unexpected(BinaryError::unsupported_version(version));
    const std::uint32_t count = KIV_TRY(in.take_count(kMinEntryBytes));
    std::vector<MediaEntryView> entries;
    entries.reserve(count);
    PathSet paths;
    paths.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        entries.push_back(KIV_TRY(take_entry(in, paths)));
        // Inserted from the stored entry, not before the push_back: a view of a short string can
        // point into the string object itself and would dangle once that object is moved.
        paths.insert(entries.back().path);
    }
    KIV_TRY(in.expect_end());
    return entries;
}

// Copies the data out of the views, so the result does not depend on the given bytes. The paths
// are already owned and are just moved.
std::expected<MediaBundle, BinaryError> read_media_bundle(ByteView bytes) {
    std::vector<MediaEntryView> views = KIV_TRY(read_media_bundle_view(bytes));
    MediaBundle bundle;
    bundle.entries.reserve(views.size());
    for (MediaEntryView& v : views)
        bundle.entries.push_back(MediaEntry{std::move(v.path), Bytes(v.data.begin(), v.data.end())});
    return bundle;
}

// Writes the current version, with each list preceded by its count. The order here is the one
// read_copy_record and take_answer rely on.
Bytes write_copy_record(const CopyRecord& record) {
    BinaryWriter out;
    out.put_u8(kCopyVersion).put_bytes(record.package_id).put_str(record.name);
    out.put_u32(record.elapsed).put_u32(record.departures).put_u32(record.away);
    out.put_u8(static_cast<std::uint8_t>(record.extension));
    out.put_count(record.answers.size(), "fewer than 4 billion answers");
    for (const CopyAnswer& a : record.answers) {
        out.put_str(a.question_id).put_u32(a.seconds).put_u8(a.reported ? 1 : 0);
        out.put_count(a.option_ids.size(), "fewer than 4 billion options");
        for (const std::string& id : a.option_ids) out.put_str(id);
    }
    out.put_count(record.events.size(), "fewer than 4 billion events");
    for (const CopyEvent& e : record.events) put_copy_event(out, e);
    return std::move(out).take();
}

std::expected<CopyRecord, BinaryError> read_copy_record(ByteView bytes) {
    BinaryReader in(bytes);
    const std::uint8_t version = KIV_TRY(in.take_u8());
    if (version == 0 || version > kCopyVersion) return std::unexpected(BinaryError::unsupported_version(version));
    CopyRecord record;
    record.package_id = KIV_TRY(in.take_array16());
    record.name = KIV_TRY(in.take_str());
    record.elapsed = KIV_TRY(in.take_u32());
    record.departures = KIV_TRY(in.take_u32());
    record.away = KIV_TRY(in.take_u32());
    // A version 1 record has no such byte, and the field keeps its default.
    if (version >= 2) {
        const auto extension = time_extension_from_byte(KIV_TRY(in.take_u8()));
        if (!extension) return std::unexpected(BinaryError::invalid("unknown time extension"));
        record.extension = *extension;
    }
    const std::uint32_t answers = KIV_TRY(in.take_count(kMinAnswerBytes));
    record.answers.reserve(answers);
    for (std::uint32_t i = 0; i < answers; ++i) record.answers.push_back(KIV_TRY(take_answer(in, version)));
    const std::uint32_t events = KIV_TRY(in.take_count(kCopyEventMinBytes));
    record.events.reserve(events);
    for (std::uint32_t i = 0; i < events; ++i) record.events.push_back(KIV_TRY(take_copy_event(in)));
    KIV_TRY(in.expect_end());
    return record;
}

// Relies on Unlimited being the highest enumerator and on no gaps below it; an enumerator added
// after it would be refused.
std::optional<TimeExtension> time_extension_from_byte(std::uint8_t b) {
    if (b > static_cast<std::uint8_t>(TimeExtension::Unlimited)) return std::nullopt;
    return static_cast<TimeExtension>(b);
}

void put_copy_event(BinaryWriter& out, const CopyEvent& e) {
    // Kinds are stored from 1, so that a zero byte is never a valid event. The addition is done in
    // int, hence the outer cast.
    out.put_u32(e.time).put_u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(e.kind) + 1));
    out.put_str(e.question_id).put_str(e.option_id);
}

std::expected<CopyEvent, BinaryError> take_copy_event(BinaryReader& in) {
    CopyEvent event;
    event.time = KIV_TRY(in.take_u32());
    const std::uint8_t kind = KIV_TRY(in.take_u8());
    // The stored values 1 to 5 map back to the enumerators 0 to 4. This limit must rise together
    // with the enumeration, or new events could be written but not read.
    if (kind == 0 || kind > 5) return std::unexpected(BinaryError::invalid("unknown event"));
    event.kind = static_cast<CopyEventKind>(kind - 1);
    event.question_id = KIV_TRY(in.take_str());
    event.option_id = KIV_TRY(in.take_str());
    return event;
}

// Copies both ids, so the event does not depend on the strings passed in.
CopyEvent new_copy_event(std::uint32_t time, CopyEventKind kind, std::string_view question_id,
                         std::string_view option_id) {
    return CopyEvent{time, kind, std::string(question_id), std::string(option_id)};
}

}  // namespace kiv::format
