/*
 * Checks the zip bundle format in both directions: what write_zuvz puts in an archive, and what
 * read_zuvz accepts, drops or refuses. Most reading tests build small archives in memory from
 * hand-made entries, some with false sizes, flags or checksums, and compare the loaded media paths
 * or the error. The reader distinguishes entries it can ignore, such as media in another folder,
 * from faults that refuse the archive as a whole. The last tests feed it randomly damaged bundles
 * and fix the error texts and the name predicates.
 */
#include "kiv/edit/bundle.hpp"

#include <gtest/gtest.h>

#include <random>

#include "kiv/edit/paper.hpp"
#include "kiv/format/binary.hpp"
#include "kiv/format/reader.hpp"
#include "zip_builder.hpp"

namespace {

using kiv::edit::BundleError;
using kiv::edit::Draft;
using ziptest::Bytes;
using ziptest::deflated;
using ziptest::stored;
using ziptest::zip;

// A minimal header with a title and no questions, 17 bytes long; both the offset arithmetic and
// the paper bomb below depend on that size.
constexpr std::string_view kPaper = "---\ntitle: T\n---\n";

// A draft with text, one correct option and two media files. Indexing questions[0] and options[0]
// works because new_paper already adds a question with empty options. The svg is not referred to
// by a block, yet the tests expect it in the archive, so writing does not prune unused media.
Draft sample_draft() {
    Draft d = kiv::edit::new_paper("Les boucles", "fr");
    d.paper.questions[0].blocks.push_back(kiv::format::TextBlock{"Que vaut $x$ ?"});
    d.paper.questions[0].blocks.push_back(
        kiv::format::MediaBlock{"media/b.png", "un graphe", kiv::format::MediaKind::Image});
    d.paper.questions[0].options[0].text = "1";
    d.paper.questions[0].options[0].correct = true;
    // 3000 equal bytes would deflate very well, so finding this file stored uncompressed shows
    // that the method follows the kind of file and not the possible gain.
    d.media["media/b.png"] = Bytes(3000, 7);
    d.media["media/a.svg"] = ziptest::to_bytes("<svg xmlns='http://www.w3.org/2000/svg'/>");
    return d;
}

std::expected<kiv::edit::LoadedDraft, BundleError> read(const Bytes& b) {
    return kiv::edit::read_zuvz(b);
}

// Paths come out in the key order of the media map, not in archive order, so expected lists must
// be sorted by bytes.
std::vector<std::string> media_paths(const Draft& d) {
    std::vector<std::string> out;
    for (const auto& [k, v] : d.media) out.push_back(k);
    return out;
}

TEST(WriteZuvz, EntriesMethodsAndStamps) {
    const auto bytes = kiv::edit::write_zuvz(sample_draft());
    ASSERT_TRUE(bytes.has_value());
    // The paper comes first, then the media in key order: a.svg precedes b.png although the sample
    // inserts it second. Method 8 is deflate and 0 is stored.
    const auto cd = ziptest::central_directory(*bytes);
    ASSERT_EQ(cd.size(), 3u);
    EXPECT_EQ(cd[0].name, "les-boucles.zuv.md");
    EXPECT_EQ(cd[0].method, 8);
    EXPECT_EQ(cd[1].name, "media/a.svg");
    EXPECT_EQ(cd[1].method, 8);
    EXPECT_EQ(cd[2].name, "media/b.png");
    EXPECT_EQ(cd[2].method, 0);
    for (const auto& e : cd) {
        EXPECT_EQ(e.time, 0x0000) << e.name;
        // Stamps are constant so that equal drafts give equal bytes. In the DOS date format 0x0021
        // is year 0, month 1, day 1, which means 1 January 1980.
        EXPECT_EQ(e.date, 0x0021) << e.name;
        EXPECT_EQ(e.flags & 1, 0) << e.name;  // not encrypted
    }
    // An empty title has no slug to name the paper after, so the entry falls back to "paper".
    Draft untitled = sample_draft();
    untitled.paper.title = "";
    EXPECT_EQ(ziptest::central_directory(*kiv::edit::write_zuvz(untitled))[0].name, "paper.zuv.md");
}

TEST(WriteZuvz, ByteStableAndRoundTrips) {
    const Draft d = sample_draft();
    const auto a = kiv::edit::write_zuvz(d);
    const auto b = kiv::edit::write_zuvz(d);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    const auto loaded = read(*a);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->draft.media, d.media);
    EXPECT_EQ(loaded->draft.paper.title, "Les boucles");
    // The expected value is the paper's own text parsed again, not d.paper, because the archive
    // carries the paper as text and can return no more than that text holds.
    EXPECT_EQ(loaded->draft.paper, kiv::format::parse_paper(kiv::edit::paper_text(d.paper)).paper);
    // Written again from what was read: the same bytes.
    EXPECT_EQ(*kiv::edit::write_zuvz(loaded->draft), *a);

    // A default draft has no title, questions or media and must still give an archive the reader
    // takes.
    Draft empty;
    const auto e = kiv::edit::write_zuvz(empty);
    ASSERT_TRUE(e.has_value());
    ASSERT_TRUE(read(*e).has_value());
}

TEST(ReadZuvz, WhereThePaperAndMediaAre) {
    struct Case {
        const char* what;
        std::vector<ziptest::Entry> entries;
        std::vector<std::string> media;
    };
    // The paper is chosen first, with .zuv.md names preferred over plain .md, and its folder then
    // decides which media count. With exam/paper.zuv.md, the entry exam/media/x.png loads as
    // media/x.png, while media/y.png at the top is dropped. Names are normalised beforehand:
    // backslashes become slashes, and a leading root, a drive or a "." part disappears. Entries
    // that fail the media rules are left out without refusing the archive.
    const Case cases[] = {
        {"media beside a paper in a folder",
         {stored("exam/paper.zuv.md", kPaper), stored("exam/media/x.png", "x"), stored("media/y.png", "y")},
         {"media/x.png"}},
        {"media in another folder", {stored("paper.zuv.md", kPaper), stored("sub/media/x.png", "x")}, {}},
        {"not a media kind", {stored("paper.zuv.md", kPaper), stored("media/notes.txt", "n")}, {}},
        {"upper-case paper name",
         {stored("PAPER.ZUV.MD", kPaper), stored("media/a.gif", "a")},
         {"media/a.gif"}},
        {"a lone markdown file", {stored("notes.md", kPaper), stored("media/a.png", "a")}, {"media/a.png"}},
        {".zuv.md wins over .md", {stored("b.md", "b"), stored("a.zuv.md", kPaper), stored("c.md", "c")}, {}},
        {"backslash names",
         {stored("exam\\paper.zuv.md", kPaper), stored("exam\\media\\x.png", "x")},
         {"media/x.png"}},
        {"climbing out of media", {stored("paper.zuv.md", kPaper), stored("media/../secret.png", "s")}, {}},
        {"climbing above the top", {stored("paper.zuv.md", kPaper), stored("../media/x.png", "x")}, {}},
        {"root and drive dropped",
         {stored("/paper.zuv.md", kPaper), stored("C:/media/x.png", "x"), stored("//media/./y.png", "y")},
         {"media/x.png", "media/y.png"}},
        {"folder entries and media/ alone",
         {stored("media/", ""), stored("paper.zuv.md", kPaper), stored("media/sub/", "")},
         {}},
        {"deeper media paths kept",
         {stored("paper.zuv.md", kPaper), deflated("media/img/a.png", "aaaa")},
         {"media/img/a.png"}},
        {"a colon is unsafe", {stored("paper.zuv.md", kPaper), stored("media/a:b.png", "x")}, {}},
    };
    for (const Case& c : cases) {
        const auto loaded = read(zip(c.entries));
        ASSERT_TRUE(loaded.has_value()) << c.what;
        EXPECT_EQ(media_paths(loaded->draft), c.media) << c.what;
    }
}

TEST(ReadZuvz, LaterEntryOfTheSameNameReplaces) {
    // Both spellings normalise to media/x.png, so they compete for one key and the bytes of the
    // later entry win.
    const auto loaded = read(
        zip({stored("paper.zuv.md", kPaper), stored("media/x.png", "one"), stored("media\\x.png", "two")}));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->draft.media.at("media/x.png"), ziptest::to_bytes("two"));
}

// The explicit lengths 22 and 9 keep the NUL inside the names; built from a plain literal, the
// first string would end at "media/a". The test does not fix whether such entries load, only that
// whatever loads has a safe path under media/.
TEST(ReadZuvz, NulInANameNeverEscapesMedia) {
    // libzip hands such a name over with the NUL turned into a space; what
    // comes out still goes through the safe-name rules.
    const auto loaded =
        read(zip({stored("paper.zuv.md", kPaper), stored(std::string("media/a\0../../../x.png", 22), "n"),
                  stored(std::string("..\0/x.png", 9), "m")}));
    ASSERT_TRUE(loaded.has_value());
    for (const auto& [path, data] : loaded->draft.media) {
        EXPECT_TRUE(path.starts_with("media/")) << path;
        EXPECT_TRUE(kiv::format::is_safe_relative_path(path)) << path;
    }
}

TEST(ReadZuvz, NamesHoldingNulAreSkipped) {
    // Lengths 13 and 9 count the embedded NUL. Were the second name accepted as a paper, the
    // archive would hold two .zuv.md candidates and fail with SeveralPapers instead of loading
    // title T.
    const std::string nul_media("media/a\0b.png", 13), nul_paper("x\0.zuv.md", 9);
    const auto loaded = read(zip({stored("paper.zuv.md", kPaper), stored(nul_media, "n"),
                                  stored("media/a b.png", "s"), stored(nul_paper, "---\ntitle: X\n---\n")}));
    ASSERT_TRUE(loaded.has_value()) << static_cast<int>(loaded.error());
    EXPECT_EQ(loaded->draft.paper.title, "T");
    EXPECT_EQ(media_paths(loaded->draft), (std::vector<std::string>{"media/a b.png"}));
    EXPECT_EQ(loaded->draft.media.at("media/a b.png"), ziptest::to_bytes("s"));
    // Without the true paper, the one with a NUL in its name is no candidate.
    EXPECT_EQ(read(zip({stored(nul_paper, kPaper), stored("media/x.png", "x")})).error(),
              BundleError::NoPaper);
}

TEST(ReadZuvz, PaperTextAndDiagnostics) {
    // Text that is not a proper paper still loads, and the problems are reported as diagnostics
    // next to the draft. Bad encoding is different: it is an error and no draft comes back.
    const auto loaded = read(zip({deflated("p.zuv.md", "not a paper at all\n")}));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->diagnostics.empty());
    // 0xC9 opens a two-byte UTF-8 sequence, but the "t" after it is no continuation byte, so the
    // text is invalid.
    EXPECT_EQ(read(zip({stored("p.zuv.md", "---\ntitle: \xC9t\xE9\n---\n")})).error(), BundleError::NotUtf8);
}

TEST(ReadZuvz, RefusedArchives) {
    ziptest::Entry bad_crc = stored("paper.zuv.md", kPaper);
    // Flipping one bit of the recorded checksum leaves the data intact but makes the two disagree.
    bad_crc.crc ^= 1;
    ziptest::Entry bad_media_crc = deflated("media/x.png", "xxxxxxxxxxxxxxxx");
    bad_media_crc.crc ^= 0x100;
    ziptest::Entry encrypted = stored("media/x.png", "x");
    // Bit 0 of the zip flags marks an encrypted entry. The data here is plain, so the flag alone
    // must cause the refusal.
    encrypted.flags = 1;
    ziptest::Entry bzip2 = stored("readme", "r");
    // Method 12 is bzip2. The entry is neither paper nor media, yet an unsupported method refuses
    // the whole archive.
    bzip2.method = 12;
    ziptest::Entry short_data = deflated("paper.zuv.md", std::string(1000, 'a'));
    // Half of the deflate stream is cut off while the declared size still promises 1000 bytes.
    short_data.stored.resize(short_data.stored.size() / 2);

    struct Case {
        const char* what;
        Bytes bytes;
        BundleError error;
    };
    const Bytes good = zip({stored("paper.zuv.md", kPaper)});
    // An ignored entry whose data would start past the end of the archive.
    Bytes bad_local = zip({stored("paper.zuv.md", kPaper), stored("notes.txt", "n")});
    // Position of the second central directory header: two 30-byte local headers, the names of 12
    // and 9 bytes, data of 17 and 1 bytes, then the first central header of 46 bytes with its
    // 12-byte name, 157 in all. The sum holds only while zip() writes no extra fields or comments.
    // The local header offset sits at byte 42 of a central header, and 0x7F in its third byte
    // makes it at least 0x7F0000, far beyond this tiny archive.
    const std::size_t second_central = 2 * 30 + 12 + 9 + kPaper.size() + 1 + 46 + 12;
    bad_local[second_central + 42 + 2] = 0x7F;  // its local header offset, third byte
    // No bytes at all is NotZip, but a well-formed archive without entries is NoPaper. Cutting 5
    // bytes damages the record that ends a zip. Papers in different folders still count together,
    // so a.zuv.md and x/b.zuv.md give SeveralPapers.
    const Case cases[] = {
        {"empty", {}, BundleError::NotZip},
        {"markdown", ziptest::to_bytes(kPaper), BundleError::NotZip},
        {"truncated", Bytes(good.begin(), good.end() - 5), BundleError::NotZip},
        {"paper CRC", zip({bad_crc}), BundleError::NotZip},
        {"media CRC", zip({stored("paper.zuv.md", kPaper), bad_media_crc}), BundleError::NotZip},
        {"encrypted entry", zip({stored("paper.zuv.md", kPaper), encrypted}), BundleError::NotZip},
        {"other method", zip({stored("paper.zuv.md", kPaper), bzip2}), BundleError::NotZip},
        {"cut deflate data", zip({short_data}), BundleError::NotZip},
        {"an ignored entry that cannot be opened", bad_local, BundleError::NotZip},
        {"images only", zip({stored("media/a.png", "a")}), BundleError::NoPaper},
        {"no entry", zip({}), BundleError::NoPaper},
        {"two .zuv.md", zip({stored("a.zuv.md", kPaper), stored("x/b.zuv.md", kPaper)}),
         BundleError::SeveralPapers},
        {"two .md", zip({stored("a.md", kPaper), stored("b.md", kPaper)}), BundleError::SeveralPapers},
    };
    for (const Case& c : cases) {
        const auto r = read(c.bytes);
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
    }
}

TEST(ReadZuvz, SizeLimits) {
    using ziptest::zeros;
    struct Case {
        const char* what;
        std::vector<ziptest::Entry> entries;
    };
    ziptest::Entry bomb = zeros("media/bomb.png", 101);
    // The limit has to hold for the bytes actually inflated, since a check of the declared size
    // would let this entry through.
    bomb.size = 1000;  // a small declared size over data that inflates past the limit
    ziptest::Entry paper_bomb = zeros("paper.zuv.md", 101);
    // The same trick on the paper, which declares the modest 17 bytes of kPaper.
    paper_bomb.size = 17;
    // Sizes are in MiB, with an optional count of extra bytes. Two media files of 100 MiB each
    // pass the entry limit on their own, but together with the paper they exceed the total.
    const Case cases[] = {
        {"paper of 120 MiB", {zeros("paper.zuv.md", 120)}},
        {"media file of 150 MiB", {stored("paper.zuv.md", kPaper), zeros("media/a.png", 150)}},
        {"one byte past the entry limit", {stored("paper.zuv.md", kPaper), zeros("media/a.png", 100, 1)}},
        {"total past the limit at the last file",
         {stored("paper.zuv.md", kPaper), zeros("media/a.png", 100), zeros("media/b.png", 100)}},
        {"media bomb", {stored("paper.zuv.md", kPaper), bomb}},
        {"paper bomb", {paper_bomb}},
    };
    for (const Case& c : cases) {
        const auto r = read(zip(c.entries));
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error(), BundleError::TooLarge) << c.what;
    }
    // Exactly at the entry limit is accepted.
    const auto at_limit = read(zip({stored("paper.zuv.md", kPaper), zeros("media/a.png", 100)}));
    // Together with the "one byte past" case above, this pins the entry limit as inclusive.
    ASSERT_TRUE(at_limit.has_value());
    EXPECT_EQ(at_limit->draft.media.at("media/a.png").size(), kiv::edit::MAX_ENTRY_BYTES);
}

TEST(ReadZuvz, LyingDeclaredSizesHoldNoMemory) {
    std::vector<ziptest::Entry> entries{stored("paper.zuv.md", kPaper)};
    for (int i = 0; i < 40; ++i) {
        ziptest::Entry e = deflated("media/" + std::to_string(i) + ".png", "tiny");
        // Forty entries each declare the full entry limit, about 4 GiB in sum, while each delivers
        // the 4 bytes of "tiny".
        e.size = kiv::edit::MAX_ENTRY_BYTES;  // declared, never delivered
        entries.push_back(std::move(e));
    }
    const auto loaded = read(zip(entries));
    if (!loaded) return;  // refusing is as good
    for (const auto& [path, data] : loaded->draft.media) {
        EXPECT_EQ(data.size(), 4u) << path;
        // A buffer reserved from the declared size would keep a capacity of 100 MiB; staying under
        // 1 MiB shows that memory follows the real data.
        EXPECT_LT(data.get().capacity(), 1u << 20) << path;
    }
}

TEST(ReadZuvz, MutatedBundlesNeverCrash) {
    const Bytes good = *kiv::edit::write_zuvz(sample_draft());
    // The fixed seed makes a failing round repeatable. Each round damages a new copy of the good
    // bundle, so damage does not pile up.
    std::mt19937 rng(20261221);
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        Bytes b = good;
        switch (rng() % 4) {
            case 0: {  // flip a few bytes
                const int flips = 1 + static_cast<int>(rng() % 4);
                // The xor value lies between 1 and 255, never 0, so a flip really changes the byte
                // it hits.
                for (int f = 0; f < flips; ++f)
                    b[rng() % b.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
                break;
            }
            case 1:  // truncate
                // The new length is below the old one, so at least one byte is lost, and it may be
                // 0.
                b.resize(rng() % b.size());
                break;
            case 2: {  // insert junk
                const auto at = b.begin() + static_cast<std::ptrdiff_t>(rng() % b.size());
                b.insert(at, 1 + rng() % 16, static_cast<std::uint8_t>(rng()));
                break;
            }
            default: {  // overwrite a 32-bit field with an extreme value
                // The start is at most size minus 5, which leaves room for the four bytes written
                // below in the little-endian order of zip fields.
                const std::size_t at = rng() % (b.size() - 4);
                const std::uint32_t v = (rng() % 2) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
                for (int k = 0; k < 4; ++k)
                    b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
                break;
            }
        }
        const auto r = read(b);
        // Some damage is harmless, so acceptance is no failure, but accepted media must still keep
        // the path rules.
        if (r.has_value()) {
            ++accepted;
            for (const auto& [path, data] : r->draft.media) {
                EXPECT_TRUE(path.starts_with("media/")) << path;
                EXPECT_TRUE(kiv::format::is_safe_relative_path(path)) << path;
            }
        }
    }
    // Guards against a reader that accepts everything: at least one round has to be refused.
    EXPECT_LT(accepted, 4000);
}

TEST(BundleErrorText, Texts) {
    EXPECT_EQ(kiv::edit::bundle_error_text(BundleError::NotZip), "not a .zuvz or zip file");
    EXPECT_EQ(kiv::edit::bundle_error_text(BundleError::NoPaper), "no .zuv.md paper inside");
    EXPECT_EQ(kiv::edit::bundle_error_text(BundleError::SeveralPapers),
              "several papers inside: keep one per file");
    EXPECT_EQ(kiv::edit::bundle_error_text(BundleError::TooLarge), "too large to import");
    EXPECT_EQ(kiv::edit::bundle_error_text(BundleError::NotUtf8), "the paper is not UTF-8 text");
    EXPECT_EQ(kiv::edit::bundle_error_text(BundleError::WriteFailed), "cannot write the zip");
    // The predicates take a full entry path and ignore case. The ending must close the name, and a
    // bare "md" without its dot is not markdown.
    EXPECT_TRUE(kiv::edit::is_paper_entry("a/B.ZUV.Md"));
    EXPECT_FALSE(kiv::edit::is_paper_entry("a.zuv.mdx"));
    EXPECT_TRUE(kiv::edit::is_markdown_entry("x.MD"));
    EXPECT_FALSE(kiv::edit::is_markdown_entry("md"));
}

}  // namespace
