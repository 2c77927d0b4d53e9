/*
 * Pins the byte layouts of the media bundle and the copy record and checks how their readers treat
 * input that does not fit. Expected bytes are put together by hand with the helpers of
 * test_bytes.hpp, because a round trip alone would miss an error made the same way in writer and
 * reader. sample_record supplies the copy record for the round trip, prefix and mutation tests.
 * The last two tests put both formats through cuts and random edits.
 */
#include "kiv/format/records.hpp"

#include <gtest/gtest.h>

#include <random>

#include "kiv/testing/growth.hpp"
#include "test_bytes.hpp"

namespace kiv::format {
namespace {

using test::b;
using test::cat;
using test::str;
using test::u32;

PackageId sample_id() {
    PackageId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(0xA0 + i);
    return id;
}

CopyRecord sample_record() {
    CopyRecord r;
    r.package_id = sample_id();
    // Three characters but four bytes in UTF-8, so the stored length has to be counted in bytes.
    r.name = "Zoé";
    r.elapsed = 754;
    r.departures = 2;
    r.away = 31;
    r.extension = TimeExtension::Half;
    // The answers cover one option, two options and none, and both values of the reported flag.
    r.answers = {{"q1", {"q1-o2"}, 40, false}, {"q2", {"q2-o1", "q2-o3"}, 95, true}, {"q3", {}, 0, false}};
    r.events = {new_copy_event(12, CopyEventKind::Select, "q1", "q1-o2"),
                new_copy_event(20, CopyEventKind::WindowLeft, "", ""),
                new_copy_event(51, CopyEventKind::WindowBack, "", ""),
                new_copy_event(60, CopyEventKind::Deselect, "q2", "q2-o2"),
                new_copy_event(754, CopyEventKind::Finished, "", "")};
    return r;
}

// ---- media bundle -----------------------------------------------------------

TEST(MediaBundle, EmptyBundleIsFiveBytes) {
    EXPECT_EQ(write_media_bundle({}), b({1, 0, 0, 0, 0}));
    EXPECT_EQ(read_media_bundle(b({1, 0, 0, 0, 0})).value(), MediaBundle{});
}

TEST(MediaBundle, LayoutAtItsOffsets) {
    const Bytes bytes = write_media_bundle({{"paper.zuv.md", b({'#'})}, {"media/a.png", b({0, 0xFF})}});
    const Bytes expected = cat({b({1}), u32(2), str("paper.zuv.md"), u32(1), b({'#'}), str("media/a.png"), u32(2),
                                b({0, 0xFF})});
    EXPECT_EQ(bytes, expected);
}

TEST(MediaBundle, RoundTripKeepsOrderAndBytes) {
    std::vector<MediaEntry> entries = {{"z.txt", b({1, 2, 3})}, {"media/é b.png", {}}, {".hidden/x", b({0})}};
    const auto read = read_media_bundle(write_media_bundle(entries));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->entries, entries);
}

// Read in place, each entry is the very range of the bundle that holds it.
TEST(MediaBundle, InPlaceEntriesBorrowTheBundle) {
    const std::vector<MediaEntry> entries = {{"a.png", b({7, 8, 9})}, {"e.txt", {}}, {"b.ogg", Bytes(300, 0x42)}};
    const Bytes bytes = write_media_bundle(entries);
    // The views point into bytes, so bytes has to be a named variable that outlives them.
    const auto views = read_media_bundle_view(bytes);
    ASSERT_TRUE(views.has_value());
    ASSERT_EQ(views->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MediaEntryView& v = (*views)[i];
        EXPECT_EQ(v.path, entries[i].path);
        EXPECT_EQ(Bytes(v.data.begin(), v.data.end()), entries[i].data) << v.path;
        // An empty entry has no bytes to locate, so its pointer is left unchecked.
        if (v.data.empty()) continue;
        EXPECT_GE(v.data.data(), bytes.data()) << v.path;
        EXPECT_LE(v.data.data() + v.data.size(), bytes.data() + bytes.size()) << v.path;
    }
    // The writer accepts a repeated path, which is what lets it build this input; refusing it is
    // the reader's work.
    EXPECT_EQ(read_media_bundle_view(write_media_bundle({{"x", {}}, {"x", {}}})).error(),
              BinaryError::invalid("repeated file path"));
}

TEST(MediaBundle, RefusesBadInput) {
    struct Case {
        const char* what;
        Bytes bytes;
        BinaryError error;
    };
    // The exact error shows which check stopped the reader. The single byte 0 gives an unsupported
    // version, not truncation, so the version is judged before the count is read. The huge count
    // has 10 bytes after it, while an entry takes at least 8 for its two lengths, so it has to end
    // as truncated.
    const Case cases[] = {
        {"empty", {}, BinaryError::truncated()},
        {"version 2", b({2, 0, 0, 0, 0}), BinaryError::unsupported_version(2)},
        {"version 0", b({0}), BinaryError::unsupported_version(0)},
        {"huge count", cat({b({1}), u32(0xFFFFFFFF), Bytes(10, 0)}), BinaryError::truncated()},
        {"parent path", cat({b({1}), u32(1), str("../x"), u32(0)}), BinaryError::invalid("unsafe file path")},
        {"absolute path", cat({b({1}), u32(1), str("/x"), u32(0)}), BinaryError::invalid("unsafe file path")},
        // The repeat is found before the second entry's short data is read.
        {"repeated path", cat({b({1}), u32(2), str("a"), u32(0), str("a"), u32(9)}),
         BinaryError::invalid("repeated file path")},
        {"path not UTF-8", cat({b({1}), u32(1), u32(1), b({0xFF}), u32(0)}), BinaryError::not_utf8()},
        {"trailing byte", b({1, 0, 0, 0, 0, 0}), BinaryError::trailing_bytes()},
    };
    for (const Case& c : cases) {
        const auto read = read_media_bundle(c.bytes);
        ASSERT_FALSE(read.has_value()) << c.what;
        EXPECT_EQ(read.error(), c.error) << c.what;
    }
}

TEST(MediaBundle, PathsDifferingOnlyInCaseAreDistinct) {
    const auto read = read_media_bundle(write_media_bundle({{"A.png", {}}, {"a.png", {}}}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->entries.size(), 2u);
}

// A package may hold a great many small entries: looking each path up among
// all the earlier ones made such a bundle cost minutes to read.
TEST(MediaBundle, ManyEntriesReadInLinearTime) {
    const auto entries = [](std::size_t n) {
        std::vector<MediaEntry> list;
        for (std::size_t i = 0; i < n; ++i) list.push_back({"m/" + std::to_string(i), {}});
        return list;
    };
    const auto bundle = [&](std::size_t n) { return write_media_bundle(entries(n)); };
    const auto read = [](const Bytes& bytes) { return read_media_bundle(bytes).value().entries.size(); };
    // The two sizes differ by a factor of 64, the number handed to the bound. A reader that
    // compared each path with all the earlier ones would take about 64 * 64 = 4096 times as long.
    EXPECT_LT(kiv::testing::growth(bundle, read, 1000, 64000), kiv::testing::linear_growth_bound(64));
    EXPECT_EQ(read(bundle(100000)), 100000u);

    // The repeat is still found, here at the very end of the list.
    auto repeated = entries(100000);
    // m/0 is also the first entry, so the pair lies 100000 entries apart and a check against
    // neighbours would miss it.
    repeated.push_back({"m/0", {}});
    EXPECT_EQ(read_media_bundle(write_media_bundle(repeated)).error(), BinaryError::invalid("repeated file path"));
}

// ---- copy record ------------------------------------------------------------

TEST(CopyRecord, Version3LayoutAtItsOffsets) {
    CopyRecord r;
    r.package_id = sample_id();
    r.name = "Al";
    // Four different bytes, so the expected 4, 3, 2, 1 proves little-endian order.
    r.elapsed = 0x01020304;
    r.departures = 5;
    r.away = 6;
    r.extension = TimeExtension::Double;
    r.answers = {{"q", {"q-o1"}, 7, true}};
    r.events = {new_copy_event(9, CopyEventKind::Finished, "", "")};
    const Bytes bytes = write_copy_record(r);
    const Bytes expected = cat({b({3}), Bytes(r.package_id.begin(), r.package_id.end()), str("Al"),
                                b({4, 3, 2, 1}), u32(5), u32(6), b({3}),            // elapsed, departures, away, extension
                                u32(1), str("q"), u32(7), b({1}), u32(1), str("q-o1"),  // one answer
                                u32(1), u32(9), b({5}), str(""), str("")});         // one event, kind stored + 1
    EXPECT_EQ(bytes, expected);
    // L is the name's byte length, here 2. The version takes 1 byte and the id 16, so the name
    // length sits at 17 and the name at 21. Elapsed, departures and away then take 12 bytes from
    // 23, which puts the extension at 35.
    EXPECT_EQ(bytes[17], 2);      // name length at offset 17
    EXPECT_EQ(bytes[21 + 2], 4);  // elapsed at 21 + L
    EXPECT_EQ(bytes[33 + 2], 3);  // extension at 33 + L
}

TEST(CopyRecord, RoundTripIsEqual) {
    const CopyRecord r = sample_record();
    const auto read = read_copy_record(write_copy_record(r));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, r);
}

TEST(CopyRecord, ReadsEarlierVersions) {
    const PackageId id = sample_id();
    // The version byte is left out so that versions 1 and 2 can share these bytes. They end after
    // away, where version 2 has its extension byte and version 1 goes straight on to the answers.
    const Bytes head = cat({Bytes(id.begin(), id.end()), str("Lu"), u32(100), u32(1), u32(3)});
    const Bytes answer = cat({u32(1), str("q1"), u32(30), u32(1), str("q1-o1")});  // no reported byte
    const Bytes events = cat({u32(1), u32(4), b({1}), str("q1"), str("q1-o1")});

    const auto v1 = read_copy_record(cat({b({1}), head, answer, events}));
    ASSERT_TRUE(v1.has_value());
    EXPECT_EQ(v1->extension, TimeExtension::None);
    ASSERT_EQ(v1->answers.size(), 1u);
    EXPECT_FALSE(v1->answers[0].reported);
    EXPECT_EQ(v1->answers[0].option_ids, std::vector<std::string>{"q1-o1"});
    ASSERT_EQ(v1->events.size(), 1u);
    EXPECT_EQ(v1->events[0], new_copy_event(4, CopyEventKind::Select, "q1", "q1-o1"));

    // Differs from the version 1 input by the version and the one byte 4 after head. Version 1 had
    // to fill in None for it; the reported flag is absent from both and reads as false.
    const auto v2 = read_copy_record(cat({b({2}), head, b({4}), answer, events}));
    ASSERT_TRUE(v2.has_value());
    EXPECT_EQ(v2->extension, TimeExtension::Unlimited);
    EXPECT_FALSE(v2->answers[0].reported);
    EXPECT_EQ(v2->away, 3u);
}

TEST(CopyRecord, RefusesBadInput) {
    const PackageId id = sample_id();
    // A valid version 3 start with an empty name, ending right before the extension byte; the
    // cases add the rest from there.
    const Bytes head = cat({b({3}), Bytes(id.begin(), id.end()), str(""), u32(0), u32(0), u32(0)});
    const Bytes no_lists = cat({u32(0), u32(0)});
    struct Case {
        const char* what;
        Bytes bytes;
        BinaryError error;
    };
    // Where a case is about one field, the bytes around it are well formed, so the error comes
    // from that field. In "reported 2", one answer with id q and a zero u32 carries flag 2, then
    // no options and no events. Stored event kinds run from 1 to 5, so 0 and 6 lie just outside at
    // both ends.
    const Case cases[] = {
        {"empty", {}, BinaryError::truncated()},
        {"version 0", b({0}), BinaryError::unsupported_version(0)},
        {"version 4", b({4}), BinaryError::unsupported_version(4)},
        {"short id", b({3, 1, 2, 3}), BinaryError::truncated()},
        {"version and id only", cat({b({3}), Bytes(16, 0)}), BinaryError::truncated()},
        {"extension 5", cat({head, b({5}), no_lists}), BinaryError::invalid("unknown time extension")},
        {"reported 2", cat({head, b({0}), u32(1), str("q"), u32(0), b({2}), u32(0), u32(0)}),
         BinaryError::invalid("reported flag")},
        {"event kind 0", cat({head, b({0}), u32(0), u32(1), u32(0), b({0}), str(""), str("")}),
         BinaryError::invalid("unknown event")},
        {"event kind 6", cat({head, b({0}), u32(0), u32(1), u32(0), b({6}), str(""), str("")}),
         BinaryError::invalid("unknown event")},
        {"huge answer count", cat({head, b({0}), u32(0xFFFFFFFF), Bytes(10, 0)}), BinaryError::truncated()},
        {"name not UTF-8", cat({b({3}), Bytes(16, 0), u32(1), b({0xFF})}), BinaryError::not_utf8()},
        {"trailing byte", cat({head, b({0}), no_lists, b({0})}), BinaryError::trailing_bytes()},
    };
    for (const Case& c : cases) {
        const auto read = read_copy_record(c.bytes);
        ASSERT_FALSE(read.has_value()) << c.what;
        EXPECT_EQ(read.error(), c.error) << c.what;
    }
}

TEST(CopyRecord, TimeExtensionFromByte) {
    // 0 and 4 are the ends of the known range, 5 is the first value past it and 255 the largest a
    // byte can hold.
    EXPECT_EQ(time_extension_from_byte(0), TimeExtension::None);
    EXPECT_EQ(time_extension_from_byte(4), TimeExtension::Unlimited);
    EXPECT_EQ(time_extension_from_byte(5), std::nullopt);
    EXPECT_EQ(time_extension_from_byte(255), std::nullopt);
}

// ---- outside bytes ----------------------------------------------------------

TEST(Records, EveryProperPrefixIsRefused) {
    const Bytes copy = write_copy_record(sample_record());
    // n stays below the full size, since the whole record is valid. Refusal is enough here; the
    // kind of error is not compared.
    for (std::size_t n = 0; n < copy.size(); ++n)
        EXPECT_FALSE(read_copy_record(ByteView(copy).first(n)).has_value()) << "copy prefix " << n;
    const Bytes bundle = write_media_bundle({{"paper.zuv.md", b({'a', 'b'})}, {"media/x.png", b({1, 2, 3})}});
    for (std::size_t n = 0; n < bundle.size(); ++n)
        EXPECT_FALSE(read_media_bundle(ByteView(bundle).first(n)).has_value()) << "bundle prefix " << n;
}

// Random mutations never crash a reader, and whatever a reader accepts writes
// back to a record it reads again as the same value.
TEST(Records, RandomMutationsAreRefusedOrReadConsistently) {
    // The fixed seed makes each run try the same edits, so a failure can be repeated. Both formats
    // draw from this one generator, so adding or removing a draw changes the edits of both.
    std::mt19937 rng(20261221);
    const Bytes copy = write_copy_record(sample_record());
    const Bytes bundle = write_media_bundle({{"paper.zuv.md", b({'a', 'b'})}, {"media/x.png", b({1, 2, 3})}});
    for (int round = 0; round < 3000; ++round) {
        Bytes c = copy;
        Bytes m = bundle;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Overwriting keeps the length, so size() stays above zero for the remainder. Cutting
            // waits until the edits are done, as it may leave nothing.
            c[rng() % c.size()] = static_cast<std::uint8_t>(rng());
            m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
        }
        if (rng() % 4 == 0) c.resize(rng() % (c.size() + 1));
        if (rng() % 4 == 0) m.push_back(static_cast<std::uint8_t>(rng()));
        if (const auto r = read_copy_record(c); r) {
            // Values are compared, not bytes: an edit may turn the version into 1 or 2, and such a
            // record, if accepted, need not be written back as the same bytes.
            EXPECT_EQ(read_copy_record(write_copy_record(*r)).value(), *r);
        }
        if (const auto r = read_media_bundle(m); r) {
            EXPECT_EQ(read_media_bundle(write_media_bundle(r->entries)).value(), *r);
        }
    }
}

}  // namespace
}  // namespace kiv::format
