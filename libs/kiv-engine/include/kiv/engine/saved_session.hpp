#pragma once
// The saved session record ("KIVS"): the whole unsealed session, stored on the
// candidate's own device after every change. Written as version 3; versions 1
// to 3 are read.
#include <expected>

#include "kiv/engine/session.hpp"
#include "kiv/format/binary.hpp"

namespace kiv::engine {

using SavedSession = kiv::format::Bytes;

// Linear in the session's size. Aborts with "fewer than 4 billion items" when
// `current` or a list length does not fit in a u32.
SavedSession encode_session(const ExamSession& session);

// Every malformed record is refused: truncated, trailing bytes, a flag byte
// above 1, an unknown extension or event kind, a ticked id not among the shown
// ids of its question, `current` out of range. Ids are not checked against
// any paper; the caller decides what a session read here may replace.
[[nodiscard]] std::expected<ExamSession, kiv::format::BinaryError> decode_session(
    kiv::format::ByteView bytes);

}  // namespace kiv::engine
