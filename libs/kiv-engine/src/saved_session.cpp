/*
 * Turns an exam session into a versioned binary record and back. encode_session writes the current
 * version, while decode_session also reads the lower ones, leaving fields they lack at their
 * defaults. Both go through the fields in the same order, so a change to one needs the same change
 * in the other and in encoded_size. Decoding stops at the first error and returns it, so a caller
 * gets a whole session or none.
 */
#include "kiv/engine/saved_session.hpp"

#include <algorithm>
#include <string_view>

#include "kiv/format/records.hpp"
#include "kiv/format/try.hpp"

namespace kiv::engine {

namespace fmt = kiv::format;
using fmt::BinaryError;
using fmt::BinaryReader;

namespace {

constexpr std::string_view kMagic = "KIVS";
// Version 2 records carry the extension byte and version 3 records the reported flag of each
// question. A further field needs a higher number here and a version test in the reader.
constexpr std::uint8_t kVersion = 3;
constexpr const char* kTooMany = "fewer than 4 billion items";
// Smallest question state the count of the list is checked against.
constexpr std::size_t kMinStateBytes = 13;
// Even an empty id takes its four length bytes.
constexpr std::size_t kMinIdBytes = 4;

std::size_t ids_size(const std::vector<std::string>& ids) {
    std::size_t n = 4;
    for (const std::string& id : ids) n += 4 + id.size();
    return n;
}

std::size_t encoded_size(const ExamSession& s) {
    // The terms follow the write order: magic, version, package id, name, current, elapsed,
    // finished, departures, away, behind, extension, question count. With an empty name and no
    // questions or events the total is 52 bytes, including the event count added below.
    std::size_t n = 4 + 1 + 16 + 4 + s.name.size() + 4 + 4 + 1 + 4 + 4 + 1 + 1 + 4;
    for (const QuestionState& q : s.questions) {
        n += 4 + q.question_id.size() + 1 + 1 + 4 + ids_size(q.shown) + ids_size(q.ticked);
    }
    n += 4;
    for (const fmt::CopyEvent& e : s.events) n += 4 + 1 + 4 + e.question_id.size() + 4 + e.option_id.size();
    return n;
}

void put_ids(fmt::BinaryWriter& w, const std::vector<std::string>& ids) {
    w.put_count(ids.size(), kTooMany);
    for (const std::string& id : ids) w.put_str(id);
}

// Accepts just 0 and 1, so a damaged byte is reported instead of being read as true.
std::expected<bool, BinaryError> take_flag(BinaryReader& in) {
    const std::uint8_t b = KIV_TRY(in.take_u8());
    if (b > 1) return std::unexpected(BinaryError::invalid("flag"));
    return b == 1;
}

std::expected<std::vector<std::string>, BinaryError> take_ids(BinaryReader& in) {
    const std::uint32_t count = KIV_TRY(in.take_count(kMinIdBytes));
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) ids.push_back(KIV_TRY(in.take_str()));
    return ids;
}

// Sorted look-up, so that a hostile record with long lists costs n log n, not n².
bool all_shown(const std::vector<std::string>& ticked, const std::vector<std::string>& shown) {
    // Saves the copy and the sort for an unanswered question.
    if (ticked.empty()) return true;
    std::vector<std::string_view> sorted(shown.begin(), shown.end());
    std::sort(sorted.begin(), sorted.end());
    return std::all_of(ticked.begin(), ticked.end(), [&](const std::string& id) {
        return std::binary_search(sorted.begin(), sorted.end(), std::string_view(id));
    });
}

std::expected<QuestionState, BinaryError> take_state(BinaryReader& in, std::uint8_t version) {
    QuestionState q;
    q.question_id = KIV_TRY(in.take_str());
    q.flagged = KIV_TRY(take_flag(in));
    // Lower versions have no byte here; reading one would swallow the start of `seconds` and shift
    // every later field.
    if (version >= 3) q.reported = KIV_TRY(take_flag(in));
    q.seconds = KIV_TRY(in.take_u32());
    q.shown = KIV_TRY(take_ids(in));
    q.ticked = KIV_TRY(take_ids(in));
    // toggle_option ticks nothing outside `shown`, so a record that does so cannot match a session
    // built by it.
    if (!all_shown(q.ticked, q.shown))
        return std::unexpected(BinaryError::invalid("selected option not shown"));
    return q;
}

}  // namespace

SavedSession encode_session(const ExamSession& s) {
    fmt::BinaryWriter w;
    w.reserve(encoded_size(s));
    w.put_bytes(fmt::as_bytes(kMagic));
    w.put_u8(kVersion);
    w.put_bytes(s.package_id);
    w.put_str(s.name);
    w.put_count(s.current, kTooMany);
    w.put_u32(s.elapsed);
    w.put_u8(s.finished ? 1 : 0);
    w.put_u32(s.departures);
    w.put_u32(s.away);
    w.put_u8(s.behind ? 1 : 0);
    // The enumerator's numeric value goes into the record, so renumbering the enumeration would
    // change the meaning of saved sessions.
    w.put_u8(static_cast<std::uint8_t>(s.extension));
    w.put_count(s.questions.size(), kTooMany);
    for (const QuestionState& q : s.questions) {
        w.put_str(q.question_id);
        w.put_u8(q.flagged ? 1 : 0);
        w.put_u8(q.reported ? 1 : 0);
        w.put_u32(q.seconds);
        put_ids(w, q.shown);
        put_ids(w, q.ticked);
    }
    w.put_count(s.events.size(), kTooMany);
    for (const fmt::CopyEvent& e : s.events) fmt::put_copy_event(w, e);
    return std::move(w).take();
}

std::expected<ExamSession, BinaryError> decode_session(fmt::ByteView bytes) {
    BinaryReader in(bytes);
    const fmt::ByteView magic = KIV_TRY(in.take_bytes(kMagic.size()));
    if (!std::equal(magic.begin(), magic.end(), kMagic.begin(), kMagic.end(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
        return std::unexpected(BinaryError::invalid("not a saved session"));
    }
    const std::uint8_t version = KIV_TRY(in.take_u8());
    // Tested before the other fields because the layout that follows depends on it.
    if (version == 0 || version > kVersion) return std::unexpected(BinaryError::unsupported_version(version));

    ExamSession s;
    s.package_id = KIV_TRY(in.take_array16());
    s.name = KIV_TRY(in.take_str());
    s.current = KIV_TRY(in.take_u32());
    s.elapsed = KIV_TRY(in.take_u32());
    s.finished = KIV_TRY(take_flag(in));
    s.departures = KIV_TRY(in.take_u32());
    s.away = KIV_TRY(in.take_u32());
    s.behind = KIV_TRY(take_flag(in));
    if (version >= 2) {
        const auto extension = fmt::time_extension_from_byte(KIV_TRY(in.take_u8()));
        if (!extension) return std::unexpected(BinaryError::invalid("unknown time extension"));
        s.extension = *extension;
    }

    const std::uint32_t question_count = KIV_TRY(in.take_count(kMinStateBytes));
    s.questions.reserve(question_count);
    for (std::uint32_t i = 0; i < question_count; ++i) {
        s.questions.push_back(KIV_TRY(take_state(in, version)));
        // The count of answered questions is not stored. It is rebuilt from the ticked lists,
        // since toggle_option later only adds or subtracts one.
        if (!s.questions.back().ticked.empty()) ++s.answered;
    }

    const std::uint32_t event_count = KIV_TRY(in.take_count(fmt::kCopyEventMinBytes));
    s.events.reserve(event_count);
    for (std::uint32_t i = 0; i < event_count; ++i) s.events.push_back(KIV_TRY(fmt::take_copy_event(in)));

    // Left-over bytes are an error, so a record with a wrong count does not pass as a shorter one.
    KIV_TRY(in.expect_end());
    // A session without questions keeps `current` at 0.
    if (s.current >= std::max<std::size_t>(1, s.questions.size())) {
        // With five questions the positions 0 to 4 pass. The test comes this late because
        // `current` is stored ahead of the question count it is compared with.
        return std::unexpected(BinaryError::invalid("current question out of range"));
    }
    return s;
}

}  // namespace kiv::engine
