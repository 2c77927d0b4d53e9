/*
 * Checks how bytes pass between the program and its page: media registered under an address, byte
 * range headers, the page's content policy, and files handed over by the page. The media tests
 * follow a registration through its reference copies and use pointer equality and use counts to
 * show who keeps a buffer alive. The hand-over tests start files, continue them by id and claim
 * them, first one part at a time, then in batches split by size lines or by a mark. Those files
 * live in a store that the tests share, so tests that count them empty it first. Table cases carry
 * their input in the failure message.
 */
#include "kiv/ui/media.hpp"

#include <gtest/gtest.h>

#include <set>

#include "kiv/ui/page.hpp"

namespace {

using namespace kiv::ui;

// A shared, constant buffer, so the tests can compare its address and count its owners.
MediaBytes bytes_of(std::initializer_list<std::uint8_t> b) {
    return std::make_shared<const std::vector<std::uint8_t>>(b);
}

TEST(MediaRegistry, ServesTheCallersOwnBytesUntilTheLastCopyGoes) {
    // Counts are taken relative to this one, so registrations made elsewhere in the process do not
    // disturb the test.
    const std::size_t before = registered_media_count();
    const MediaBytes bytes = bytes_of({1, 2, 3});
    // Declared outside the block so that it outlives ref and becomes the last copy.
    std::optional<MediaRef> kept;
    {
        const MediaRef ref = register_media("media/figure one.png", "image/png", bytes);
        EXPECT_TRUE(ref.address().starts_with(media_path_prefix));
        // The space turns into an underscore so the name can stand in an address.
        EXPECT_TRUE(ref.address().ends_with("/figure_one.png")) << ref.address();
        EXPECT_EQ(registered_media_count(), before + 1);
        // Ends with the block as well; a served result kept longer would hold the bytes and spoil
        // the use count at the end.
        const auto served = find_media(ref.address());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->mime, "image/png");
        EXPECT_EQ(served->bytes.get(), bytes.get());  // shared, not copied
        // The address as a page asks for it, with a query or a fragment.
        EXPECT_TRUE(find_media(ref.address() + "?v=1"));
        EXPECT_TRUE(find_media(ref.address() + "#t=2"));
        kept = ref;
    }
    // A copy keeps the registration: the state that holds it is still shown.
    ASSERT_TRUE(find_media(kept->address()));
    // Copied out first, because the reference it is read from goes away on the next line.
    const std::string address = kept->address();
    kept.reset();
    EXPECT_FALSE(find_media(address));
    EXPECT_EQ(registered_media_count(), before);
    // The bytes stay the caller's after the registry let go.
    EXPECT_EQ(bytes.use_count(), 1);
}

// One file of a larger buffer: the hosts serve exactly its range, and the
// buffer lives while the file is registered or a served copy still reads it.
TEST(MediaRegistry, ServesARangeOfAnOwnersBufferWithoutCopying) {
    // The 9s on both sides are not part of the file: a range off by one would bring one of them
    // into the result.
    const MediaBytes whole = bytes_of({9, 1, 2, 3, 9});
    const std::span<const std::uint8_t> part = std::span(*whole).subspan(1, 3);
    std::optional<ServedMedia> served;
    {
        // The owner is passed without a type, as it only keeps the memory alive; the span alone
        // says which bytes are the file.
        const MediaRef ref = register_media("b/c.ogg", "audio/ogg", std::shared_ptr<const void>(whole), part);
        served = find_media(ref.address());
        ASSERT_TRUE(served);
        EXPECT_EQ(served->mime, "audio/ogg");
        EXPECT_EQ(served->data.data(), part.data());  // the owner's bytes, not a copy
        EXPECT_EQ(served->data.size(), 3u);
        // A file registered whole is served whole.
        const MediaRef plain = register_media("a.png", "image/png", bytes_of({4, 5}));
        // One lookup gives the beginning and the other the end, so both must lead to the same
        // memory.
        EXPECT_EQ(std::vector(find_media(plain.address())->data.begin(), find_media(plain.address())->data.end()),
                  (std::vector<std::uint8_t>{4, 5}));
    }
    // The registration ended with the block, yet the served result still holds the buffer, so a
    // transfer under way can finish.
    EXPECT_EQ(whole.use_count(), 2);  // the test's and the served copy's
    const std::vector<std::uint8_t> read(served->data.begin(), served->data.end());
    EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2, 3}));
    served.reset();
    EXPECT_EQ(whole.use_count(), 1);
    // No owner: an empty file, never a dangling range.
    const MediaRef none = register_media("x.png", "image/png", nullptr, part);
    EXPECT_TRUE(find_media(none.address())->data.empty());
}

TEST(MediaRegistry, EveryRegistrationHasItsOwnUnguessableAddress) {
    // Holding the references keeps all 50 registered at once; dropped ones could not show that
    // addresses differ side by side.
    std::vector<MediaRef> refs;
    std::set<std::string> addresses;
    for (int i = 0; i < 50; ++i) {
        // The name and type are the same each time, so only the registry can make the addresses
        // differ. The byte i tells the files apart afterwards.
        refs.push_back(register_media("media/a.png", "image/png", bytes_of({static_cast<std::uint8_t>(i)})));
        addresses.insert(refs.back().address());
    }
    // The set drops repeats, so equal sizes mean that no address was given twice.
    EXPECT_EQ(addresses.size(), refs.size());
    for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(find_media(refs[i].address())->bytes->front(), i);
    // Names that would climb out of the media folder, or hold no name, stay
    // one plain part of the address.
    for (const char* name : {"../../etc/passwd", "..", "", "a/b/", "é?#x.png"}) {
        const MediaRef r = register_media(name, "application/octet-stream", nullptr);
        // What follows the prefix must be two parts, one the registry chose and one from the name,
        // with a single slash between them.
        const std::string_view tail = std::string_view(r.address()).substr(media_path_prefix.size());
        ASSERT_EQ(std::count(tail.begin(), tail.end(), '/'), 1) << name;
        const std::string_view last = tail.substr(tail.find('/') + 1);
        // A browser resolves "." and ".." as steps in a path, cuts the path at "?" or "#", and
        // reads "%" as the start of an escape. Any of these would make it ask for another address
        // than the one registered.
        EXPECT_FALSE(last.empty() || last == "." || last == ".." ||
                     last.find_first_of("?#%") != std::string_view::npos)
            << name << " -> " << r.address();
        ASSERT_TRUE(find_media(r.address())) << name;
        EXPECT_TRUE(find_media(r.address())->bytes->empty());  // no bytes: an empty file
    }
    // Addresses that no registration gave out find nothing: the bare folder, a made-up one and an
    // empty string.
    EXPECT_FALSE(find_media("/media/"));
    EXPECT_FALSE(find_media("/media/0123/a.png"));
    EXPECT_FALSE(find_media(""));
}

TEST(MediaRegistry, ByteRanges) {
    // asked is false where the header is to be ignored and the whole file sent. satisfiable is
    // false where the range is well formed but holds no byte. Both ends are inclusive, so
    // "bytes=-100" of 1000 gives 1000 - 100 = 900 up to 999. A start too large for 64 bits counts
    // as malformed, not as past the end.
    struct Case {
        const char* header;
        std::uint64_t size;
        bool asked, satisfiable;
        std::uint64_t first, last;
    } cases[] = {
        {"bytes=0-99", 1000, true, true, 0, 99},
        {"bytes=0-", 1000, true, true, 0, 999},
        {"bytes=500-5000", 1000, true, true, 500, 999},  // past the end: to the end
        {"bytes=-100", 1000, true, true, 900, 999},
        {"bytes=-5000", 1000, true, true, 0, 999},
        {" bytes=10-20 ", 1000, true, true, 10, 20},
        {"bytes=999-999", 1000, true, true, 999, 999},
        {"bytes=1000-", 1000, true, false, 0, 0},  // starts past the end: 416
        {"bytes=0-", 0, true, false, 0, 0},
        {"bytes=-0", 1000, true, false, 0, 0},
        {"bytes=20-10", 1000, false, true, 0, 0},  // malformed: the whole file
        {"bytes=0-1,5-6", 1000, false, true, 0, 0},
        {"items=0-1", 1000, false, true, 0, 0},
        {"bytes=a-b", 1000, false, true, 0, 0},
        {"bytes=", 1000, false, true, 0, 0},
        {"bytes=99999999999999999999999-", 1000, false, true, 0, 0},
        {"", 1000, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        const RangeRequest r = parse_byte_range(c.header, c.size);
        EXPECT_EQ(r.asked, c.asked) << c.header;
        EXPECT_EQ(r.satisfiable, c.satisfiable) << c.header;
        // The bounds mean something only when a range is served; the zeros in the other rows are
        // fillers and are not compared.
        if (r.asked && r.satisfiable) {
            EXPECT_EQ(r.range.first, c.first) << c.header;
            EXPECT_EQ(r.range.last, c.last) << c.header;
        }
    }
}

TEST(PagePolicy, NoOutsideHostAndScriptsOnlyTheRuntime) {
    const std::string window = page_policy(PagePolicy{});
    // The second form names a socket and lets the page evaluate code. Both forms go through the
    // same checks, so the additions must not loosen anything else.
    const std::string test = page_policy(PagePolicy{.socket = "ws://127.0.0.1:4000", .page_evaluates = true});
    for (const std::string& p : {window, test}) {
        // A kind of content without a directive of its own falls back to this one and is refused.
        EXPECT_TRUE(p.starts_with("default-src 'none';")) << p;
        for (const char* d : {"img-src 'self'", "media-src 'self'", "font-src 'none'", "object-src 'none'",
                              "frame-src 'none'", "form-action 'none'", "base-uri 'none'", "worker-src 'none'"})
            EXPECT_NE(p.find(d), std::string::npos) << d << " in " << p;
        // The inline runtime is admitted by the hash of its text, not by where it comes from.
        EXPECT_NE(p.find("script-src 'sha256-"), std::string::npos) << p;
        for (const char* open : {"*", "http:", "https:", "data:", "blob:", "'self'", "ws:"}) {
            // Only the script directive is cut out, up to its semicolon, because 'self' is allowed
            // for images and media and must be missing just here.
            const std::size_t scripts = p.find("script-src");
            const std::string_view script_sources(p.data() + scripts, p.find(';', scripts) - scripts);
            EXPECT_EQ(script_sources.find(open), std::string::npos) << open << " in " << script_sources;
        }
        // The leading space makes each entry match a source of its own and not the tail of a
        // longer word. "ws:" is left out of this list, as the second policy names its socket.
        for (const char* open : {" *", " http:", " https:", " data:", " blob:", " 'unsafe-hashes'"})
            EXPECT_EQ(p.find(open), std::string::npos) << open << " in " << p;
    }
    EXPECT_EQ(window.find("unsafe-eval"), std::string::npos);  // the window evaluates scripts itself
    EXPECT_EQ(window.find("ws:"), std::string::npos);
    // The closing semicolon is part of the search, so the socket must be the last source, with
    // nothing added after it.
    EXPECT_NE(test.find("connect-src 'self' ws://127.0.0.1:4000;"), std::string::npos) << test;
    // The policy comes before the runtime in the document.
    const std::string doc = page_document(PageOptions{}, PagePolicy{});
    // A policy given inside a document governs only what follows it. If the policy were missing,
    // find would give npos and the comparison would fail too.
    EXPECT_LT(doc.find("Content-Security-Policy"), doc.find("<script>"));
}

}  // namespace

namespace {

using namespace kiv::ui;

// The parentheses ask for n copies of v; braces would be read as a list of two bytes.
std::vector<std::uint8_t> bytes_n(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

TEST(HandedOverFiles, PartsMakeOneFileClaimedOnce) {
    // The store outlives a single test, so it is emptied before anything is counted.
    drop_handed_over();
    // The first part starts the file, the later ones name it.
    const std::string id = keep_handed_over_part(bytes_n(3, 1), "size=6");
    ASSERT_EQ(id.size(), 32u);
    // Each later part returns the id it was given, so a caller can tell acceptance from the empty
    // string of a refusal.
    EXPECT_EQ(keep_handed_over_part(bytes_n(2, 2), "id=" + id), id);
    EXPECT_EQ(keep_handed_over_part(bytes_n(1, 3), "t=token&id=" + id), id);  // the test host's token beside it
    const std::string other = keep_handed_over_part({}, "");
    // Four calls made two files: the parts with an id added to the first and did not start new
    // ones.
    EXPECT_EQ(handed_over_count(), 2u);
    // The bytes lie in the order of the calls, 3 + 2 + 1 = 6, as the first part announced.
    EXPECT_EQ(take_handed_over(id), (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 3}));
    // The result is an optional: no value for a file already claimed, against a value holding no
    // bytes for the empty file below.
    EXPECT_FALSE(take_handed_over(id));  // claimed once
    EXPECT_EQ(take_handed_over(other), std::vector<std::uint8_t>{});  // an empty file is a file
    // Parts of a file gone or never started, or an id of another form, are refused.
    for (const std::string& q : {"id=" + id, std::string("id=0123"), std::string("id=../x"), std::string("id=ZZ")})
        EXPECT_EQ(keep_handed_over_part(bytes_n(1, 0), q), "") << q;
    // The refused parts must not have started files of their own either.
    EXPECT_EQ(handed_over_count(), 0u);
}

TEST(HandedOverFiles, WhatThePageNeverClaimedGoesWithIt) {
    drop_handed_over();
    const std::string a = keep_handed_over(bytes_n(16, 0));
    // The announced size does not fit in 64 bits. The file is still started from the bytes that
    // came, so a wild size neither fails the call nor reserves memory.
    const std::string b = keep_handed_over_part(bytes_n(4, 0), "size=99999999999999999999");  // no room asked
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    // Stands for the page going away: both files are dropped unclaimed and their ids become
    // useless.
    drop_handed_over();
    EXPECT_EQ(handed_over_count(), 0u);
    EXPECT_FALSE(take_handed_over(a));
    // A part continuing a file dropped with its page starts nothing.
    EXPECT_EQ(keep_handed_over_part(bytes_n(1, 0), "id=" + b), "");
}

}  // namespace

namespace {

using namespace kiv::ui;

// Built from the view's length, so NUL bytes inside the text are kept.
std::vector<std::uint8_t> text_bytes(std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// Keeps empty lines: a closing newline gives one more empty entry, and an empty string gives one
// entry. A count of three ids therefore also shows that no newline follows the last.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = s.find('\n', at);
        out.push_back(s.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

// A batch body, how many files its request says, and the files it splits
// into (none: refused whole).
struct SplitCase {
    const char* what;
    // A string and not a C string, so that a body can hold a NUL.
    std::string body;
    std::size_t count;
    std::vector<std::string> files;
};

// Takes the splitter as an argument, so both batch forms are held to the same rules. An empty list
// of files stands for refusal, so no case can expect a success with zero files.
template <class Split>
void expect_splits(const std::vector<SplitCase>& cases, Split split) {
    for (const SplitCase& c : cases) {
        // A named copy, because the splitter receives a view that must stay valid while the parts
        // are compared.
        const std::vector<std::uint8_t> body = text_bytes(c.body);
        const auto files = split(body, c.count);
        if (c.files.empty()) {
            EXPECT_FALSE(files) << c.what;
            continue;
        }
        ASSERT_TRUE(files) << c.what;
        // An assertion here ends this helper only, leaving the remaining cases unchecked; it has
        // to come before the loop that indexes the parts.
        ASSERT_EQ(files->size(), c.files.size()) << c.what;
        for (std::size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(std::string(files->at(i).begin(), files->at(i).end()), c.files[i]) << c.what << " #" << i;
    }
}

TEST(HandedOverFiles, ABatchBodySplitsIntoItsFilesOrIsRefusedWhole) {
    // The length is given because the literal would otherwise end at its first character.
    const std::string nul("\0z", 2);
    // One size line for each file comes first, then the bytes without separators. In
    // "3\n0\n2\nabcxy" the sizes 3, 0 and 2 add up to the 5 bytes left, giving "abc", "" and "xy".
    // The sum must fit exactly, with neither too few bytes nor some left over. In the wrapping
    // case the three sizes add up to 0 in 64 bits, so adding first and comparing later would not
    // be enough.
    const std::vector<SplitCase> cases = {
        {"three files", "3\n0\n2\nabcxy", 3, {"abc", "", "xy"}},
        {"one file", "4\nwxyz", 1, {"wxyz"}},
        {"bytes that look like sizes", "2\n2\n1\n\n2", 2, {"1\n", "\n2"}},
        {"a NUL among the bytes", "2\n" + nul, 1, {nul}},
        {"empty files only", "0\n0\n", 2, {"", ""}},
        {"leading zeros", "003\nabc", 1, {"abc"}},
        {"bytes short", "3\n2\nabcx", 2, {}},
        {"bytes left over", "1\nab", 1, {}},
        {"a size line missing", "3\nabc", 2, {}},
        {"fewer lines than files", "1\n", 3, {}},
        {"no file at all", "", 0, {}},
        {"an empty size line", "\n3\nabc", 2, {}},
        {"a sign", "+1\na", 1, {}},
        {"a minus", "-1\na", 1, {}},
        {"a space", " 1\na", 1, {}},
        {"hexadecimal", "0x1\na", 1, {}},
        {"carriage return", "1\r\na", 1, {}},
        {"a size past the body", "99\nab", 1, {}},
        {"a size past any memory", "99999999999999999999\na", 1, {}},
        {"more digits than a size has", "0000000000000000000001\na", 1, {}},
        {"sizes that wrap around when added", "18446744073709551615\n18446744073709551615\n2\nab", 3, {}},
        {"a count past what the body holds", "1\na", 1000000, {}},
    };
    // The lambda gives the splitter the two-argument form that the helper calls.
    expect_splits(cases, [](std::span<const std::uint8_t> body, std::size_t count) {
        return split_hand_over_batch(body, count);
    });
}

TEST(HandedOverFiles, AMarkedBatchSplitsAtItsMarksOrIsRefusedWhole) {
    // A well-formed mark: 32 lower case hexadecimal digits.
    const std::string m = "0123456789abcdef0123456789abcdef";
    const std::string nul("\0z", 2);
    // Files are separated by marks, so n files need exactly n - 1 of them. Two marks side by side
    // hold an empty file between them, and an empty body is one empty file but not zero files. The
    // near miss puts 31 matching characters on each side of the real mark, so a search that stops
    // short or starts late would cut in the wrong place.
    const std::vector<SplitCase> cases = {
        {"three files", "abc" + m + m + "xy", 3, {"abc", "", "xy"}},
        {"one file", "wxyz", 1, {"wxyz"}},
        {"one empty file", "", 1, {""}},
        {"empty files only", m, 2, {"", ""}},
        {"a NUL among the bytes", nul + m + nul, 2, {nul, nul}},
        {"bytes that look like the mark, short of it", m.substr(0, 31) + m + m.substr(1), 2,
         {m.substr(0, 31), m.substr(1)}},
        {"a mark too many", "a" + m + "b" + m + "c", 2, {}},
        {"a mark missing", "a" + m + "b", 3, {}},
        {"no mark for two files", "ab", 2, {}},
        {"no file at all", "", 0, {}},
        {"a count past what the body holds", "a" + m + "b", 1000000, {}},
    };
    // Captures the mark, which the helper's two arguments have no place for.
    expect_splits(cases, [&m](std::span<const std::uint8_t> body, std::size_t count) {
        return split_marked_hand_over_batch(body, count, m);
    });
    // Marks of another form: a short or common run would be found inside files.
    for (const std::string& bad : std::vector<std::string>{"", "\n", "0123", m + "0", m.substr(1), std::string(32, 'A'),
                                                          "0123456789ABCDEF0123456789ABCDEF",
                                                          "0123456789abcdef0123456789abcdeg"}) {
        // The body is built around the bad mark itself, so a split into two would work out; only
        // the form of the mark can cause the refusal.
        const std::vector<std::uint8_t> body = text_bytes("a" + bad + "b");
        EXPECT_FALSE(split_marked_hand_over_batch(body, 2, bad)) << bad;
    }
}

TEST(HandedOverFiles, ABatchKeepsEachFileUnderAnIdOfItsOwn) {
    drop_handed_over();
    // The files field is what makes the request a batch; the token beside it is passed over.
    const auto answer = answer_hand_over(text_bytes("3\n0\n2\nabcxy"), "t=token&files=3");
    ASSERT_TRUE(answer);
    // The answer holds one id on each line, in the order of the files, which the claims below
    // depend on.
    const std::vector<std::string> ids = lines_of(*answer);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    EXPECT_EQ(handed_over_count(), 3u);
    EXPECT_EQ(take_handed_over(ids[0]), text_bytes("abc"));
    EXPECT_EQ(take_handed_over(ids[1]), std::vector<std::uint8_t>{});
    EXPECT_EQ(take_handed_over(ids[2]), text_bytes("xy"));
    for (const std::string& id : ids) EXPECT_FALSE(take_handed_over(id)) << "claimed once";
    // A batch continues no file, and a malformed one keeps nothing.
    const std::string first = keep_handed_over_part(text_bytes("a"), "size=2");
    // The body is a valid batch of one file, so the last query is refused for naming an id and not
    // for its body.
    for (const std::string& q : std::vector<std::string>{"files=2", "files=x", "files=", "files=0", "files=1&id=" + first})
        EXPECT_FALSE(answer_hand_over(text_bytes("1\na"), q)) << q;
    EXPECT_EQ(handed_over_count(), 1u);
    // The marked form: the same ids, one a line; refused whole when its
    // marks do not match its files.
    const std::string m = "fedcba9876543210fedcba9876543210";
    // The cut field carries the mark and selects the marked form, so this body has no size lines.
    const auto marked = answer_hand_over(text_bytes("abc" + m + m + "xy"), "t=token&files=3&cut=" + m);
    ASSERT_TRUE(marked);
    const std::vector<std::string> marked_ids = lines_of(*marked);
    ASSERT_EQ(marked_ids.size(), 3u);
    EXPECT_EQ(take_handed_over(marked_ids[0]), text_bytes("abc"));
    EXPECT_EQ(take_handed_over(marked_ids[1]), std::vector<std::uint8_t>{});
    EXPECT_EQ(take_handed_over(marked_ids[2]), text_bytes("xy"));
    // This body has two marks and so three files. A count of 2 or 4 does not fit, the next two
    // marks have the wrong form, and the last query would fit but also names a file to continue.
    for (const std::string& q : std::vector<std::string>{"files=2&cut=" + m, "files=4&cut=" + m, "files=3&cut=x", "files=3&cut=",
                                                        "files=3&cut=" + m + "&id=" + first})
        EXPECT_FALSE(answer_hand_over(text_bytes("a" + m + "b" + m + "c"), q)) << q;
    EXPECT_EQ(handed_over_count(), 1u);
    // The plain part keeps its form.
    EXPECT_EQ(answer_hand_over(text_bytes("b"), "id=" + first), first);
    EXPECT_EQ(take_handed_over(first), text_bytes("ab"));
    // Once claimed, the file cannot be continued. The answer here has no value, where
    // keep_handed_over_part itself returns an empty string.
    EXPECT_FALSE(answer_hand_over(text_bytes("c"), "id=" + first));
}

}  // namespace
