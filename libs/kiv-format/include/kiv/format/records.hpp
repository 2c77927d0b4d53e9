#pragma once
// The media bundle (named files of a package) and the candidate's copy record.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kiv/format/binary.hpp"

namespace kiv::format {

using PackageId = std::array<std::uint8_t, 16>;

struct MediaEntry {
    std::string path;
    Bytes data;
    bool operator==(const MediaEntry&) const = default;
};

// An entry read in place: its data borrows the bundle's bytes, which must
// outlive it (a large bundle is then never held twice).
struct MediaEntryView {
    std::string path;
    ByteView data;
};

// Entries in written order; when read from bytes, paths are safe and distinct.
struct MediaBundle {
    std::vector<MediaEntry> entries;
    bool operator==(const MediaBundle&) const = default;
};

enum class TimeExtension : std::uint8_t { None = 0, Third = 1, Half = 2, Double = 3, Unlimited = 4 };

enum class CopyEventKind : std::uint8_t { Select = 0, Deselect = 1, WindowLeft = 2, WindowBack = 3, Finished = 4 };

struct CopyAnswer {
    std::string question_id;
    std::vector<std::string> option_ids;  // in the order recorded; empty: blank
    std::uint32_t seconds = 0;
    bool reported = false;
    bool operator==(const CopyAnswer&) const = default;
};

struct CopyEvent {
    std::uint32_t time = 0;  // elapsed exam second
    CopyEventKind kind = CopyEventKind::Select;
    std::string question_id;  // empty for window and finish events
    std::string option_id;
    bool operator==(const CopyEvent&) const = default;
};

struct CopyRecord {
    PackageId package_id{};
    std::string name;
    std::uint32_t elapsed = 0;
    std::uint32_t departures = 0;
    std::uint32_t away = 0;
    TimeExtension extension = TimeExtension::None;
    std::vector<CopyAnswer> answers;
    std::vector<CopyEvent> events;
    bool operator==(const CopyRecord&) const = default;
};

// Paths are written unchanged (the writer does not check them).
Bytes write_media_bundle(const std::vector<MediaEntry>& entries);
// The same layout appended to `out`, from entries that need not sit in one
// list (a sealed package writes its paper entry and the caller's entries
// straight into the file, without copying the media first).
void put_media_bundle(BinaryWriter& out, std::span<const MediaEntry* const> entries);
// The number of bytes put_media_bundle appends.
std::size_t media_bundle_size(std::span<const MediaEntry* const> entries);
std::expected<MediaBundle, BinaryError> read_media_bundle(ByteView bytes);
// The same checks; the entries borrow `bytes` instead of copying them.
std::expected<std::vector<MediaEntryView>, BinaryError> read_media_bundle_view(ByteView bytes);

// Always version 3; the reader takes versions 1, 2 and 3.
Bytes write_copy_record(const CopyRecord& record);
std::expected<CopyRecord, BinaryError> read_copy_record(ByteView bytes);

std::optional<TimeExtension> time_extension_from_byte(std::uint8_t b);

// One event as the copy record and the saved session both store it: time u32,
// kind u8 (its value plus one, so that a zeroed byte is no kind), question id
// and option id as texts. An unknown kind is Invalid "unknown event".
inline constexpr std::size_t kCopyEventMinBytes = 13;  // time + kind + two text lengths
void put_copy_event(BinaryWriter& out, const CopyEvent& e);
std::expected<CopyEvent, BinaryError> take_copy_event(BinaryReader& in);

CopyEvent new_copy_event(std::uint32_t time, CopyEventKind kind, std::string_view question_id,
                         std::string_view option_id);

}  // namespace kiv::format
