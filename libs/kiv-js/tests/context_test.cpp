/*
 * Checks the Context against a small embedded script whose functions live under kivTest. Each test
 * makes a context of its own, so globals set by one can't reach another. The tests cover the way
 * in and out for JSON, strings and bytes, then the failures, which must arrive as error values and
 * leave the context usable.
 */
#include "kiv/js/context.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace kiv::js {
namespace embedded {
std::span<const std::uint8_t> test_script();
}
namespace {

// Moves the context out of the expected, since a Context can't be copied.
Context test_context() {
    const auto bytes = embedded::test_script();
    auto ctx = Context::create(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               "test.js");
    EXPECT_TRUE(ctx.has_value()) << (ctx ? "" : ctx.error().message);
    return std::move(*ctx);
}

TEST(JsContext, EmbeddedFileEndsWithOneNulBeyondTheSpan) {
    const auto bytes = embedded::test_script();
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], '/');
    // Reads one byte past the span on purpose: the embedded data has a NUL there that its size
    // does not count.
    EXPECT_EQ(bytes.data()[bytes.size()], 0);
}

TEST(JsContext, CallsPassJsonInAndOut) {
    auto ctx = test_context();
    const nlohmann::json value = {{"a", {1, 2.5, "x"}}, {"b", nullptr}, {"c", true}};
    EXPECT_EQ(ctx.call("kivTest.echo", value).value(), value);
    EXPECT_EQ(ctx.call("kivTest.add", {{"a", 2}, {"b", 3}}).value(), 5);
    // The function's undefined result comes back as JSON null, which is what a default-made json
    // holds.
    EXPECT_EQ(ctx.call("kivTest.nothing", nullptr).value(), nlohmann::json());
    EXPECT_EQ(ctx.call("kivTest.self", nullptr).value(), true);
    // A path with two dots walks through two holders before the call.
    EXPECT_EQ(ctx.call("kivTest.nested.twice", 21).value(), 42);
}

TEST(JsContext, TextCrossesAsUtf16) {
    auto ctx = test_context();
    // "é" is one UTF-16 unit, U+1F600 two; a NUL inside the text survives.
    EXPECT_EQ(ctx.call("kivTest.length", "\u00e9\U0001F600").value(), 3);
    EXPECT_EQ(ctx.call("kivTest.echo", std::string("a\0b", 3)).value(), std::string("a\0b", 3));
    // An invalid byte arrives as U+FFFD instead of failing the call.
    EXPECT_EQ(ctx.call("kivTest.echo", "a\xff").value(), "a\uFFFD");
}

TEST(JsContext, StringResultsComeBackWithoutJson) {
    auto ctx = test_context();
    const auto got = ctx.call_for_strings("kivTest.strings", 3);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    // Each text is five bytes: "s", the digit, two bytes for é in UTF-8, and a NUL. The explicit
    // length keeps that NUL, which a plain literal conversion would drop.
    const std::vector<std::string> want = {std::string("s0\u00e9\0", 5), std::string("s1\u00e9\0", 5),
                                           std::string("s2\u00e9\0", 5)};
    EXPECT_EQ(*got, want);
    EXPECT_FALSE(ctx.call_for_strings("kivTest.notStrings", nullptr).has_value());
    // A number is refused because it is no array, where notStrings above is an array refused for
    // its items.
    EXPECT_FALSE(ctx.call_for_strings("kivTest.add", {{"a", 1}, {"b", 2}}).has_value());
    EXPECT_FALSE(ctx.call_for_strings("kivTest.fail", nullptr).has_value());
}

TEST(JsContext, ExceptionsAreErrorValues) {
    auto ctx = test_context();
    // The exception's name and message must both survive into the error text.
    const auto r = ctx.call("kivTest.fail", nullptr);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().message.find("TypeError: no good"), std::string::npos) << r.error().message;
    // A missing last name and a missing first holder fail at different steps of the path walk.
    EXPECT_FALSE(ctx.call("kivTest.missing", nullptr).has_value());
    EXPECT_FALSE(ctx.call("nowhere.at.all", nullptr).has_value());
    const auto deep = ctx.call("kivTest.deep", nullptr);
    ASSERT_FALSE(deep.has_value());
    EXPECT_NE(deep.error().message.find("RangeError"), std::string::npos) << deep.error().message;
    // The context is still usable after a failure.
    EXPECT_EQ(ctx.call("kivTest.add", {{"a", 1}, {"b", 1}}).value(), 2);
}

TEST(JsContext, ABrokenBundleIsAnError) {
    // Parsing fails here, while the script below parses and then throws as it runs; create reports
    // both.
    const auto r = Context::create("var x = ;", "broken.js");
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().message.find("SyntaxError"), std::string::npos) << r.error().message;
    EXPECT_FALSE(Context::create("throw new Error('at load')", "throws.js").has_value());
}

TEST(JsContext, PromiseJobsRunBeforeTheCallReturns) {
    auto ctx = test_context();
    EXPECT_EQ(ctx.call("kivTest.later", nullptr).value(), 1);
    // A second call sees what the first one's promise job left behind.
    EXPECT_EQ(ctx.call("kivTest.wasDone", nullptr).value(), true);
}

TEST(JsContext, BytesArriveAsATypedArray) {
    auto ctx = test_context();
    // The ends differ from the middle so that a shifted or shortened copy shows, and 255 would
    // read as -1 if the bytes were taken as signed.
    std::vector<std::uint8_t> bytes(1000, 7);
    bytes.front() = 1;
    bytes.back() = 255;
    ASSERT_TRUE(ctx.set_bytes("kivBytes", bytes).has_value());
    bytes.assign(bytes.size(), 0);  // the context holds its own copy
    EXPECT_EQ(ctx.call("kivTest.bytes", nullptr).value(), nlohmann::json({1000, 1, 255}));
}

}  // namespace
}  // namespace kiv::js
