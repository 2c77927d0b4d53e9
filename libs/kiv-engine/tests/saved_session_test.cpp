/*
 * Pins the byte layout of a saved exam session and the decoder's refusals, through encode_session
 * and decode_session. Sessions are built in two ways: by hand as bytes, so that one byte can be
 * corrupted at a known offset, and through the engine's own calls, so that records hold states a
 * running exam produces. The hand-written records fix the version 3 layout and the fields that
 * versions 1 and 2 lack. The engine-built ones go through round trips, cuts at each length and
 * random edits. A change of layout has to reach the constant, the offsets and the hand-written
 * records together.
 */
#include "kiv/engine/saved_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "fixtures.hpp"
#include "kiv/engine/clock.hpp"

namespace kiv::engine {
namespace {

using kiv::format::BinaryError;
using kiv::format::BinaryWriter;
using kiv::format::Bytes;
using kiv::format::Paper;
using kiv::format::TimeExtension;

// Two digits make one byte, high digit first, so "4b" gives 4 * 16 + 11 = 75. Spaces are skipped,
// which lets the constants group their fields. Letters must be lower case, because the values 10
// to 15 are counted from 'a', and a single digit left at the end adds no byte.
Bytes hex(const char* text) {
    Bytes out;
    unsigned v = 0;
    int digits = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == ' ') continue;
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        if (++digits == 2) {
            out.push_back(static_cast<std::uint8_t>(v));
            v = 0;
            digits = 0;
        }
    }
    return out;
}

// "KIVS", version 3, id 00..0f, empty name, current, elapsed, finished,
// departures, away, behind, extension, question count, event count.
const char* const kEmptySession =
    "4b495653 03 000102030405060708090a0b0c0d0e0f 00000000"
    " 00000000 00000000 00 00000000 00000000 00 00 00000000 00000000";

// Must match kEmptySession field for field: the default package id is the bytes 00 to 0f, and a
// paper without questions leaves both lists empty.
ExamSession empty_session() {
    return start_session(Paper{}, testing::package_id(), "");
}

TEST(SavedSession, EmptySessionKnownBytes) {
    const Bytes bytes = hex(kEmptySession);
    // Magic 4, version 1, id 16 and name length 4 put current at offset 25. Then come 8 bytes for
    // current and elapsed, 1 finished, 8 for departures and away and 1 behind, so the extension is
    // at 43; the two counts bring the total to 52.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(encode_session(empty_session()), bytes);
    const auto back = decode_session(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, empty_session());
}

TEST(SavedSession, OlderVersions) {
    // Version 1: no extension byte.
    Bytes v1 = hex(kEmptySession);
    v1[4] = 1;
    v1.erase(v1.begin() + 43);
    ASSERT_EQ(v1.size(), 51u);
    const auto one = decode_session(v1);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->extension, TimeExtension::None);
    EXPECT_EQ(*one, empty_session());

    // Versions 1 and 2 have no reported byte per question.
    for (std::uint8_t version : {1, 2}) {
        SCOPED_TRACE(int(version));
        BinaryWriter w;
        w.put_bytes(kiv::format::as_bytes("KIVS")).put_u8(version).put_bytes(testing::package_id());
        w.put_str("Ann").put_u32(0).put_u32(9).put_u8(0).put_u32(0).put_u32(0).put_u8(1);
        if (version == 2) w.put_u8(2);
        // The seconds follow the flagged byte at once. Read by the version 3 layout, the low byte
        // of 9 would land in the reported flag, which accepts only 0 or 1.
        w.put_u32(1).put_str("q").put_u8(1).put_u32(9);
        w.put_u32(2).put_str("q-o1").put_str("q-o2");
        w.put_u32(1).put_str("q-o2");
        w.put_u32(1).put_u32(4).put_u8(1).put_str("q").put_str("q-o2");
        const auto s = decode_session(w.bytes());
        ASSERT_TRUE(s.has_value()) << binary_error_text(s.error());
        EXPECT_EQ(s->name, "Ann");
        EXPECT_EQ(s->elapsed, 9u);
        EXPECT_TRUE(s->behind);
        EXPECT_EQ(s->extension, version == 2 ? TimeExtension::Half : TimeExtension::None);
        ASSERT_EQ(s->questions.size(), 1u);
        EXPECT_TRUE(s->questions[0].flagged);
        EXPECT_FALSE(s->questions[0].reported);
        EXPECT_EQ(s->questions[0].seconds, 9u);
        EXPECT_EQ(s->questions[0].ticked, std::vector<std::string>{"q-o2"});
        EXPECT_EQ(count_answered(*s), 1u);
        ASSERT_EQ(s->events.size(), 1u);
        EXPECT_EQ(s->events[0], (kiv::format::CopyEvent{4, kiv::format::CopyEventKind::Select, "q", "q-o2"}));
    }
}

// A session with one question and one event, written by hand so that each
// byte to corrupt has a known offset.
struct Layout {
    Bytes bytes;
    // Offsets into bytes. Each is the one byte to overwrite, except question_count, which is the
    // first of four little-endian bytes.
    std::size_t finished, behind, extension, question_count, flagged, reported, ticked_id, event_kind;
};

// Each offset is the writer's size just before its field is written, so it follows when an earlier
// field changes length. The call chains have to break wherever an offset is taken.
Layout one_question_record() {
    Layout l;
    BinaryWriter w;
    w.put_bytes(kiv::format::as_bytes("KIVS")).put_u8(3).put_bytes(testing::package_id());
    w.put_str("Bo").put_u32(0).put_u32(5);
    l.finished = w.bytes().size();
    w.put_u8(0).put_u32(0).put_u32(0);
    l.behind = w.bytes().size();
    w.put_u8(0);
    l.extension = w.bytes().size();
    w.put_u8(0);
    l.question_count = w.bytes().size();
    w.put_u32(1).put_str("q");
    l.flagged = w.bytes().size();
    w.put_u8(0);
    l.reported = w.bytes().size();
    w.put_u8(0).put_u32(3).put_u32(2).put_str("q-o1").put_str("q-o2").put_u32(1);
    // The ticked id is "q-o1", so four length bytes and the three characters "q-o" precede the
    // digit. Changing the digit to '3' gives "q-o3", which is well formed but not among the shown
    // options.
    l.ticked_id = w.bytes().size() + 4 + 3;  // last character of the ticked id
    w.put_str("q-o1");
    w.put_u32(1).put_u32(5);
    l.event_kind = w.bytes().size();
    w.put_u8(1).put_str("q").put_str("q-o1");
    l.bytes = w.bytes();
    return l;
}

BinaryError error_of(const Bytes& b) {
    const auto r = decode_session(b);
    // A default BinaryError has the kind Truncated, so a wrongly accepted record would compare
    // equal to an expected truncation. This expectation is what makes the test fail in that case.
    EXPECT_FALSE(r.has_value());
    return r.has_value() ? BinaryError{} : r.error();
}

TEST(SavedSession, RefusedRecords) {
    const Layout l = one_question_record();
    // The untouched record has to decode, or the refusals below could not be put down to the one
    // changed byte.
    ASSERT_TRUE(decode_session(l.bytes).has_value());

    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        BinaryError error;
    };
    // With the name "Bo", offset 25 is the 'B' and 25 + 2 the low byte of current. 0xC3 opens a
    // two-byte UTF-8 sequence that 'o' cannot continue. question_count + 3 is the high byte, so
    // the count becomes 0x7F000001, far more questions than the remaining bytes can hold.
    const Case cases[] = {
        {"magic", 3, 'P', BinaryError::invalid("not a saved session")},
        {"version 0", 4, 0, BinaryError::unsupported_version(0)},
        {"version 4", 4, 4, BinaryError::unsupported_version(4)},
        {"finished 2", l.finished, 2, BinaryError::invalid("flag")},
        {"behind 2", l.behind, 2, BinaryError::invalid("flag")},
        {"extension 5", l.extension, 5, BinaryError::invalid("unknown time extension")},
        {"flagged 2", l.flagged, 2, BinaryError::invalid("flag")},
        {"reported 2", l.reported, 2, BinaryError::invalid("flag")},
        {"ticked not shown", l.ticked_id, '3', BinaryError::invalid("selected option not shown")},
        {"event kind 0", l.event_kind, 0, BinaryError::invalid("unknown event")},
        {"event kind 6", l.event_kind, 6, BinaryError::invalid("unknown event")},
        {"current 1 of 1", 25 + 2, 1, BinaryError::invalid("current question out of range")},
        {"name not UTF-8", 25, 0xC3, BinaryError::not_utf8()},
        {"huge question count", l.question_count + 3, 0x7F, BinaryError::truncated()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = l.bytes;
        b[c.at] = c.value;
        EXPECT_EQ(error_of(b), c.error) << binary_error_text(error_of(b));
    }

    Bytes trailing = l.bytes;
    trailing.push_back(0);
    EXPECT_EQ(error_of(trailing), BinaryError::trailing_bytes());

    // Three bytes that agree with the magic so far count as a cut record, not as a foreign one.
    EXPECT_EQ(error_of(hex("4b4956")), BinaryError::truncated());
    EXPECT_EQ(error_of({}), BinaryError::truncated());

    // The range of `current` is checked after the end of the record.
    Bytes empty_current_one = hex(kEmptySession);
    empty_current_one[25] = 1;
    EXPECT_EQ(error_of(empty_current_one), BinaryError::invalid("current question out of range"));
    empty_current_one.push_back(0);
    EXPECT_EQ(error_of(empty_current_one), BinaryError::trailing_bytes());

    // A question count of 1 with only 12 bytes left.
    Bytes short_state(l.bytes.begin(), l.bytes.begin() + static_cast<std::ptrdiff_t>(l.question_count + 4));
    // Read field by field, the 12 zeros give an empty id (4), two flags (2) and the seconds (4),
    // which leaves 2 bytes for the 4-byte count of shown options.
    short_state.resize(short_state.size() + 12, 0);
    EXPECT_EQ(error_of(short_state), BinaryError::truncated());
}

// Sessions in every state the player can save.
std::vector<ExamSession> sessions_in_every_state() {
    Paper p;
    p.duration = 10;
    p.questions = {testing::four("a", "t1"), testing::four("b", "t1", {1, 2}), testing::four("c", "t2"),
                   testing::question("d", "t2", {"True", "False"}), testing::question("é", "", {"ü", "ß"})};
    // One session moves through its life and each push_back copies it as it stands, so the steps
    // below depend on their order.
    std::vector<ExamSession> out;

    out.push_back(empty_session());
    ExamSession s = start_session(p, testing::package_id(7), "  Zoë  Straße ");
    out.push_back(s);  // fresh, on the intro screen

    s.extension = TimeExtension::Double;
    out.push_back(s);

    s.elapsed = 95;
    s.questions[0].seconds = 95;
    // toggle_option works on the current question, still 0 here. Ids are taken from shown instead
    // of being spelled out, so the order of the options does not matter.
    toggle_option(s, p, s.questions[0].shown[2]);
    s.current = 1;
    toggle_option(s, p, s.questions[1].shown[0]);
    toggle_option(s, p, s.questions[1].shown[3]);
    s.questions[1].flagged = true;
    s.questions[2].reported = true;
    note_window_left(s);
    s.elapsed = 120;
    // 25 is 120 - 95, the time since the window was left.
    note_window_back(s, 25);
    refresh_clock(s, p);
    out.push_back(s);  // mid-exam

    // The last window event was a return, so the gap adds its own leave and return events and 600
    // to both elapsed and away.
    account_gap(s, 600);
    s.behind = true;
    out.push_back(s);  // resumed after a gap, latched

    note_window_left(s);
    out.push_back(s);  // away

    // Index 4 is the last of five questions, the highest value the range check accepts.
    s.current = 4;
    s.elapsed = kMaxSeconds;
    s.away = kMaxSeconds;
    s.questions[4].seconds = kMaxSeconds;
    out.push_back(s);  // saturated counters, last question

    finish_session(s);
    out.push_back(s);  // finished
    return out;
}

TEST(SavedSession, RoundTripInEveryState) {
    for (const ExamSession& s : sessions_in_every_state()) {
        const Bytes bytes = encode_session(s);
        const auto back = decode_session(bytes);
        ASSERT_TRUE(back.has_value()) << binary_error_text(back.error());
        EXPECT_EQ(*back, s);
        EXPECT_EQ(encode_session(*back), bytes);
    }
}

TEST(SavedSession, EveryPrefixIsTruncated) {
    for (const ExamSession& s : sessions_in_every_state()) {
        const Bytes bytes = encode_session(s);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const auto r = decode_session(kiv::format::ByteView(bytes.data(), n));
            ASSERT_FALSE(r.has_value()) << n;
            // A cut must not surface as any other error. Some of these sessions have current at 4,
            // so a decoder that checked the range against the questions read so far would fail
            // here.
            EXPECT_EQ(r.error(), BinaryError::truncated()) << n << " of " << bytes.size();
        }
    }
}

// Recounts what a decoded session must satisfy instead of relying on the decoder. The max with 1
// lets a session without questions keep current at 0.
bool consistent(const ExamSession& s) {
    std::size_t answered = 0;
    for (const QuestionState& q : s.questions) {
        for (const std::string& id : q.ticked) {
            if (std::find(q.shown.begin(), q.shown.end(), id) == q.shown.end()) return false;
        }
        answered += q.ticked.empty() ? 0 : 1;
    }
    return answered == count_answered(s) && s.current < std::max<std::size_t>(1, s.questions.size());
}

TEST(SavedSession, RandomMutations) {
    const auto sessions = sessions_in_every_state();
    // A fixed seed gives the same edits in each run, so a failure can be repeated.
    std::mt19937 rng(20261221);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes b = encode_session(sessions[rng() % sessions.size()]);
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits && !b.empty(); ++e) {
            const std::size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0:
                    b[at] = static_cast<std::uint8_t>(rng());
                    break;
                case 1:
                    b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    break;
                case 2:
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                case 3:
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
                    break;
            }
        }
        const auto r = decode_session(b);
        if (!r.has_value()) continue;
        ++accepted;
        // Version 3 has one encoding per session: an accepted record reads back to itself.
        EXPECT_TRUE(consistent(*r));
        // An accepted record is long enough for b[4] to exist. An edit may have changed the
        // version, as flipping the lowest bit turns 3 into 2; encode_session writes version 3, so
        // the bytes of an older record are not expected to match.
        if (b[4] == 3) {
            EXPECT_EQ(encode_session(*r), b);
        }
    }
    EXPECT_GT(accepted, 0);  // some mutations (times, seconds) keep a valid record
}

}  // namespace
}  // namespace kiv::engine
