// The page channel's JSON reader and writer take a short cut for long texts
// that need no escaping; whatever the texts hold, they must give what the
// general code gives.
#include "message_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kiv::ui::detail::dump_message;
using kiv::ui::detail::Json;
using kiv::ui::detail::long_text;
using kiv::ui::detail::parse_message;

// Seven characters past long_text, so a text joined to it is long whatever it holds. It is made of
// plain letters, so it adds nothing of its own that would need escaping.
const std::string padding(long_text + 7, 'A');

// Texts as they stand between the quotes of a message: some need no
// escaping, some are escaped, some are malformed.
const std::vector<std::string> raw_texts = {
    "",
    "plain text",
    "with \\\"quotes\\\" and \\\\ backslashes",
    "escapes \\n \\t \\r \\b \\f \\/ \\u0041",
    "\\u0000 \\u001f \\u007f",
    "non-ASCII \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
    "escaped pair \\ud83d\\ude00",
    "lone high surrogate \\ud800 end",
    "lone low surrogate \\udc00 end",
    "high surrogate at the end \\ud800",
    "raw control \x01 byte",
    "raw tab \t inside",
    "raw line break \n inside",
    "raw DEL \x7f byte",
    "invalid UTF-8 \xff\xfe",
    "truncated UTF-8 \xe2\x82",
    "overlong UTF-8 \xc0\xaf",
    "encoded surrogate \xed\xa0\x80",
    "bad escape \\x41",
    "short unicode escape \\u12",
    "ends with a backslash \\",
    "Base64 Zm9vYmFy+/+/==",
};

// Each text short, long with the oddity at either end, and long alone.
std::vector<std::string> text_variants() {
    std::vector<std::string> out;
    std::string escapes;
    // Builds 20000 escapes of two characters each, a quote at i = 0, 3, 6 and a line break
    // otherwise. The result is a 40000-character text with no unescaped stretch anywhere.
    for (int i = 0; i < 20000; ++i) escapes += i % 3 ? "\\n" : "\\\"";
    out.push_back(escapes);
    for (const auto& t : raw_texts) {
        out.push_back(t);
        out.push_back(padding + t);
        out.push_back(t + padding);
    }
    out.push_back(padding);
    // A slash may stand bare or escaped in JSON. Here it stands bare, with the closing = of
    // Base64, so the text is long and needs no escaping.
    out.push_back(std::string(3 * long_text, '/') + "=");
    return out;
}

// Both parses run without exceptions, so a malformed message comes back as a discarded value
// instead of ending the test. The ASSERT returns from this helper alone and the caller's loop goes
// on to its next message. Failures print only the first 80 characters, since the messages can be
// very long.
void expect_same_parse(const std::string& message) {
    const Json general = Json::parse(message.begin(), message.end(), nullptr, false);
    const Json fast = parse_message(message);
    ASSERT_EQ(fast.is_discarded(), general.is_discarded()) << message.substr(0, 80);
    // The values are compared only when the general parser accepted the message. A discarded
    // result holds nothing to compare, and agreement on the refusal is already checked above.
    if (!general.is_discarded()) {
        EXPECT_EQ(fast, general) << message.substr(0, 80);
    }
}

// Each text goes unescaped between the quotes, so its backslashes are read as JSON escapes and a
// malformed text spoils the whole message. The shapes put it last in an object, ahead of another
// long text, among numbers, as a member name, under a repeated name and as the whole message.
TEST(MessageJson, ReadsEveryTextAsTheGeneralParser) {
    for (const auto& t : text_variants()) {
        const std::string shapes[] = {
            "{\"t\":\"done\",\"id\":3,\"ok\":true,\"value\":\"" + t + "\"}",
            "{\"files\":[{\"name\":\"a.xml\",\"data\":\"" + t + "\"},{\"name\":\"b\",\"data\":\"" + padding +
                "\"}],\"t\":\"event\"}",
            "[\"" + padding + "\", \"" + t + "\" , 1.5e3, -2, 18446744073709551615, null, true]",
            "{\"" + t + "\": \"" + padding + "\"}",                     // a long member name
            "{\"value\":\"" + padding + "\",\"value\":\"" + t + "\"}",  // the last one holds
            "\"" + t + "\"",
        };
        for (const auto& m : shapes) expect_same_parse(m);
    }
}

// The list also holds messages the general parser accepts, such as the one framed by spaces and
// line breaks. So the check is agreement in both directions, not refusal alone.
TEST(MessageJson, RefusesWhatTheGeneralParserRefuses) {
    const std::string bad[] = {
        "{\"value\":\"" + padding + "\"",            // unclosed object
        "{\"value\":\"" + padding,                   // unclosed text
        "{\"value\":\"" + padding + "\"} trailing",  // text after the value
        "[\"" + padding + "\" : 1]",                 // a name inside an array
        "{\"value\" \"" + padding + "\"}",           // no colon
        "{\"value\":\"" + padding + "\",}",          // trailing comma
        "{\"value\":\"" + padding + "\"}{\"t\":\"" + padding + "\"}",
        "{\"a\":tru\"" + padding + "\"}",
        "\xef\xbb\xbf{\"value\":\"" + padding + "\"}",  // a byte order mark is read as nlohmann does
        "  \n{\"value\":\"" + padding + "\"}\n  ",
    };
    for (const auto& m : bad) expect_same_parse(m);
}

TEST(MessageJson, WritesEveryTextAsTheGeneralWriter) {
    std::vector<std::string> texts;
    // Here the texts are string contents and no longer JSON source. A backslash followed by n is
    // two characters, and the writer has to escape the backslash itself.
    for (const auto& t : text_variants()) texts.push_back(t);
    // Raw bytes that must be escaped or replaced when written.
    for (const std::string t : {"\x01\x1f", "\"\\", "\xff", "\xed\xa0\x80", "\xc3\xa9", "\x7f"}) {
        texts.push_back(t);
        texts.push_back(padding + t);
        texts.push_back(t + padding);
    }
    for (const auto& t : texts) {
        const Json values[] = {
            Json(t),
            Json{{"t", "send"}, {"id", 9}, {"value", Json::array({"current", t})}},
            Json{{t, padding},
                 {"n", 1.25},
                 {"m", -3},
                 {"z", nullptr},
                 {"e", Json::object()},
                 {"a", Json::array()}},
            Json::array({padding, Json::array({t, 18446744073709551615ull}), Json::object({{"k", t}})}),
        };
        // The reference call writes compact JSON, leaves non-ASCII characters as they are and puts
        // U+FFFD in place of invalid UTF-8. With the library's default error handler, a text such
        // as "\xff" would throw instead.
        for (const auto& v : values)
            EXPECT_EQ(dump_message(v), v.dump(-1, ' ', false, Json::error_handler_t::replace))
                << t.substr(0, 40);
    }
}

// PatchOps writes the operations as text directly, so each add is paired with the same array built
// as Json, and the two texts must match byte for byte. The calls mix 32-bit and 64-bit numbers,
// texts and booleans, up to the largest value of both number types.
TEST(MessageJson, WritesPatchOperationsAsTheGeneralWriter) {
    std::vector<std::string> texts;
    for (const auto& t : text_variants()) texts.push_back(t);
    for (const std::string t : {"\x01\x1f", "\"\\", "\xff", "\xed\xa0\x80", "\xc3\xa9", "\x7f"}) texts.push_back(t);
    using kiv::ui::detail::PatchOps;
    PatchOps none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.take(), "[]");
    for (const auto& t : texts) {
        PatchOps ops;
        Json want = Json::array();
        ops.add("t", std::uint32_t{7}, t);
        want.push_back(Json::array({"t", 7, t}));
        ops.add("a", std::uint32_t{4294967295u}, "class", t);
        want.push_back(Json::array({"a", 4294967295u, "class", t}));
        ops.add("i", std::uint32_t{1}, std::uint32_t{2}, std::uint32_t{0});
        want.push_back(Json::array({"i", 1, 2, 0}));
        ops.add("p", std::uint32_t{3}, "checked", true);
        want.push_back(Json::array({"p", 3, "checked", true}));
        ops.add("p", std::uint32_t{3}, "selected", false);
        want.push_back(Json::array({"p", 3, "selected", false}));
        ops.add("r", std::uint64_t{18446744073709551615ull});
        want.push_back(Json::array({"r", 18446744073709551615ull}));
        // The size counts operations, not their parts: six calls of add give 6, though they carry
        // between one and three values after the name.
        EXPECT_EQ(ops.size(), 6u);
        EXPECT_EQ(ops.take(), want.dump(-1, ' ', false, Json::error_handler_t::replace)) << t.substr(0, 40);
        // Taken: the next patch starts empty.
        EXPECT_TRUE(ops.empty());
        // An operation added after take must open a new list. A separator left over from the
        // earlier six would give a comma before the first element.
        ops.add("r", std::uint32_t{5});
        EXPECT_EQ(ops.take(), "[[\"r\",5]]");
    }
}

TEST(MessageJson, WritesTheWindowsMessagesInAsciiForTheSameValue) {
    using kiv::ui::detail::append_ascii_json;
    std::vector<std::string> texts;
    for (const auto& t : text_variants()) texts.push_back(t);
    for (const std::string t : {"\xc2\xb7 \xc2\xab\xc2\xbb", "\xe2\x80\x9c quoted \xe2\x80\x9d", "\xf0\x9f\x98\x80 past",
                                "\xef\xbf\xbf \xf4\x8f\xbf\xbf", "\xed\x9f\xbf \xee\x80\x80"})
        texts.push_back(t);
    for (const auto& t : texts) {
        // dump_message has already replaced invalid bytes, so the message is valid UTF-8 here. The
        // throwing form of Json::parse can therefore be used on it below.
        const std::string message = dump_message(Json{{"t", "patch"}, {"ops", Json::array({Json::array({"t", 4, t})})}});
        // The output starts with some text of its own, to show that append_ascii_json adds to the
        // string and leaves what stood there before.
        std::string out = "f(";
        append_ascii_json(message, out);
        EXPECT_TRUE(out.starts_with("f(")) << t.substr(0, 40);
        const std::string ascii = out.substr(2);
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // would pass the comparison.
        EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << t.substr(0, 40);
        EXPECT_EQ(Json::parse(ascii), Json::parse(message)) << t.substr(0, 40);
    }
    // Bytes that are no UTF-8 stay as they are (a lead cut short, a lone
    // continuation, an overlong form, a surrogate's, past U+10FFFF).
    for (const std::string bad : {"\xe2\x82", "\x80", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"}) {
        std::string out;
        append_ascii_json("\"a" + bad + "b\"", out);
        EXPECT_EQ(out, "\"a" + bad + "b\"");
    }
}

// The writer's output goes straight to the reader, so the two short cuts are tried together on a
// text of 100000 characters that cycles through the Base64 alphabet.
TEST(MessageJson, RoundTripsFileBytes) {
    std::string data;
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i % 64]);
    const Json message{{"t", "event"}, {"files", Json::array({Json{{"name", "f"}, {"data", data}}})}};
    const Json back = parse_message(dump_message(message));
    EXPECT_EQ(back, message);
}

}  // namespace
