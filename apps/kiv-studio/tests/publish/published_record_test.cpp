// The stored form of the last publication: round trips and every refusal.
#include <gtest/gtest.h>

#include <kiv/format/base64.hpp>
#include <kiv/format/binary.hpp>

#include "publish/published_record.hpp"

namespace {

using kiv::studio::decode_published;
using kiv::studio::encode_published;
using kiv::studio::PublishedRecord;

// Builds records and hand-made texts, then checks that encoding followed by decoding gives back an
// equal record and that a malformed text gives no record at all. A stored record is three Base64
// pieces joined by line feeds: file name, title, package bytes. The two helpers build the expected
// pieces independently of the encoder, so a change of format shows up even when encoder and
// decoder still agree with each other.
std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::string b64(std::string_view s) {
    return kiv::format::base64_encode(kiv::format::as_bytes(s));
}

TEST(PublishedRecord, RoundTrips) {
    const PublishedRecord records[] = {
        {"algebra.kivpack", "Algebra", bytes("KIVP\x01\x00 rest of the package")},
        {"x.kivpack", "", bytes("KIVP")},
        {"r\xc3\xa9sum\xc3\xa9.kivpack", "Two\nlines\n", bytes("KIVP\n\n")},
    };
    for (const PublishedRecord& r : records) {
        const std::string text = encode_published(r);
        // A title with line feeds of its own still gives two separators, because Base64 output
        // holds none.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        EXPECT_NE(text.back(), '\n');
        EXPECT_EQ(decode_published(text), r) << text;
    }
    // Pins the order of the pieces and the missing final line feed, which a round trip alone would
    // not reveal.
    EXPECT_EQ(encode_published({"a", "b", bytes("KIVP")}), b64("a") + "\n" + b64("b") + "\n" + b64("KIVP"));
}

// Each case spoils one thing in an otherwise valid text. The package must start with the four
// bytes KIVP, so KIVR and the three-byte KIV both fail. A final line feed counts as a separator
// and makes a fourth, empty piece.
TEST(PublishedRecord, RefusesWhatIsNoRecord) {
    const std::string name = b64("a.kivpack");
    const std::string title = b64("T");
    const std::string package = b64("KIVP....");
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"two pieces", name + "\n" + title},
        {"four pieces", name + "\n" + title + "\n" + package + "\n" + package},
        {"a trailing line feed", name + "\n" + title + "\n" + package + "\n"},
        {"a copy inside", name + "\n" + title + "\n" + b64("KIVR....")},
        {"too short for a magic", name + "\n" + title + "\n" + b64("KIV")},
        {"a name that is not UTF-8", b64("\xff\xfe") + "\n" + title + "\n" + package},
        {"a title that is not UTF-8", name + "\n" + b64("\xc3") + "\n" + package},
        {"not Base64", name + "\n" + title + "\n" + package.substr(0, 4) + "*" + package.substr(4)},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_published(c.text), std::nullopt) << c.what;
}

// Splitting at line feeds leaves a carriage return at the end of each piece, the last included,
// which must be dropped before Base64 decoding.
TEST(PublishedRecord, CarriageReturnsAroundPiecesAreWhiteSpace) {
    const auto r = decode_published(b64("a.kivpack") + "\r\n" + b64("T") + "\r\n" + b64("KIVP") + "\r");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "a.kivpack");
    EXPECT_EQ(r->title, "T");
    EXPECT_EQ(r->bytes, bytes("KIVP"));
}

}  // namespace
