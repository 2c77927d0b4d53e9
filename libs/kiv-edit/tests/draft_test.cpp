/*
 * Checks how titles and file names become safe names, and how a draft's media map is filled,
 * listed and pruned. Slugs are the common base: export names and media names are both built from
 * them, with a fallback word when nothing is left and a cut that keeps the result within 255
 * bytes. The media tests then rely on these names to show that adding a file reuses equal bytes,
 * numbers a clash and leaves existing entries alone.
 */
#include "kiv/edit/draft.hpp"

#include <gtest/gtest.h>

namespace {

using kiv::edit::Bytes;
using kiv::edit::Draft;

TEST(Slugify, KnownForms) {
    struct Case {
        const char* text;
        const char* slug;
    };
    // Accented letters lose their accent and ligatures spread to two letters. Other characters
    // become hyphens, runs of which collapse and are trimmed at both ends, so "--A--B--" gives
    // "a-b" and "!!!" gives nothing. An underscore survives. The literal with \xff is split
    // because "\xffb" would be read as one longer hex escape.
    const Case cases[] = {
        {"Été 2024 !", "ete-2024"},
        {"Straße", "strasse"},
        {"Œuvre Ærienne", "oeuvre-aerienne"},
        {"--A--B--", "a-b"},
        {"C++", "c"},
        {"x_y", "x_y"},
        {"Σ-test", "test"},
        {"!!!", ""},
        {"", ""},
        {"ØRE ÿ", "ore-y"},
        {"ðþ", ""},     // outside the table: each becomes a hyphen, trimmed away
        {"İx", "i-x"},  // İ lower-cases to i and a combining dot
        {"a\xff"
         "b",
         "a-b"},  // a byte that is not UTF-8 is just another character
    };
    for (const Case& c : cases) EXPECT_EQ(kiv::edit::slugify(c.text), c.slug) << c.text;
}

TEST(ExportStem, TitleOrPaper) {
    kiv::format::Paper paper;
    paper.title = "Les boucles (chapitre 3)";
    EXPECT_EQ(kiv::edit::export_stem(paper), "les-boucles-chapitre-3");
    // An empty title and one made of punctuation both end in an empty slug and so share the
    // fallback.
    paper.title = "";
    EXPECT_EQ(kiv::edit::export_stem(paper), "paper");
    paper.title = "???";
    EXPECT_EQ(kiv::edit::export_stem(paper), "paper");
}

// A long title still gives names a file system takes: the stem is cut, the
// ending kept (a 310-character title once made every export fail).
TEST(ExportStem, LongTitlesGiveNamesThatHoldIn255Bytes) {
    kiv::format::Paper paper;
    // The cut depends on the ending: 250 + 5 bytes for ".zuvz" and 244 + 11 for "-handout.md" both
    // give 255.
    paper.title = std::string(310, 'a');
    EXPECT_EQ(kiv::edit::export_file_name(paper, ".zuvz"), std::string(250, 'a') + ".zuvz");
    EXPECT_EQ(kiv::edit::export_file_name(paper, "-handout.md"), std::string(244, 'a') + "-handout.md");
    paper.title = "Électricité";
    EXPECT_EQ(kiv::edit::export_file_name(paper, ".zuv.md"), "electricite.zuv.md");
}

TEST(AddMedia, LongFileNamesStayWithin255BytesWithTheirNumber) {
    Draft d;
    const std::string name = std::string(300, 'p') + ".png";
    const auto first = kiv::edit::add_media(d, name, Bytes{1});
    const auto second = kiv::edit::add_media(d, name, Bytes{2});
    ASSERT_TRUE(first && second);
    // The limit covers the file name without "media/": 251 + 4 is 255. The second name gives up
    // two more letters for "-2", since cutting after numbering could lose the number and make the
    // names equal.
    EXPECT_EQ(*first, "media/" + std::string(251, 'p') + ".png");
    EXPECT_EQ(*second, "media/" + std::string(249, 'p') + "-2.png");
}

TEST(MediaFileName, KnownForms) {
    struct Case {
        const char* name;
        const char* safe;
    };
    // Both slash styles separate folders, and only the last part is used. The last dot splits off
    // the extension, so earlier dots become hyphens, as in "archive-tar.gz". An empty stem becomes
    // "media", and a trailing dot leaves no extension.
    const Case cases[] = {
        {"C:\\Photos\\Été 2024.JPG", "ete-2024.jpg"},
        {"/home/x/archive.tar.gz", "archive-tar.gz"},
        {".png", "media.png"},
        {"noext", "noext"},
        {"", "media"},
        {"../../etc/passwd", "passwd"},
        {"a.", "a"},
        {"dir/", "media"},
    };
    for (const Case& c : cases) EXPECT_EQ(kiv::edit::media_file_name(c.name), c.safe) << c.name;
}

TEST(AddMedia, StoresOnceAndNeverOverwrites) {
    Draft d;
    const Bytes a{1, 2, 3}, b{4}, c{5};
    EXPECT_EQ(kiv::edit::add_media(d, "chart.png", a), "media/chart.png");
    // Adding the same bytes under the same name again returns the existing path and stores
    // nothing.
    EXPECT_EQ(kiv::edit::add_media(d, "chart.png", a), "media/chart.png");
    EXPECT_EQ(d.media.size(), 1u);
    EXPECT_EQ(kiv::edit::add_media(d, "chart.png", b), "media/chart-2.png");
    // Both chart.png and chart-2.png hold other bytes, so the search goes on to the next free
    // number.
    EXPECT_EQ(kiv::edit::add_media(d, "chart.png", c), "media/chart-3.png");
    EXPECT_EQ(d.media.at("media/chart.png"), a);
    EXPECT_EQ(d.media.at("media/chart-2.png"), b);
    // Equal bytes found under a later candidate are reused there.
    EXPECT_EQ(kiv::edit::add_media(d, "Chart.PNG", b), "media/chart-2.png");
    EXPECT_EQ(d.media.size(), 3u);
}

TEST(AddMedia, RefusesUnknownKindsAndLeavesDraft) {
    // A file is accepted by its extension, so an unknown one and a missing one are both refused,
    // with nullopt and no change to the map.
    Draft d;
    EXPECT_EQ(kiv::edit::add_media(d, "notes.txt", Bytes{1}), std::nullopt);
    EXPECT_EQ(kiv::edit::add_media(d, "recording", Bytes{1}), std::nullopt);
    EXPECT_EQ(kiv::edit::add_media(d, "..\\..\\x.exe", Bytes{1}), std::nullopt);
    EXPECT_TRUE(d.media.empty());
}

TEST(AddMedia, UnsafeNamesStayUnderMedia) {
    Draft d;
    EXPECT_EQ(kiv::edit::add_media(d, "../../../etc/x.png", Bytes{1}), "media/x.png");
    EXPECT_EQ(kiv::edit::add_media(d, "C:\\..\\sys\\y.svg", Bytes{1}), "media/y.svg");
}

// The leading text block makes sure that code walking the blocks copes with kinds other than
// media.
kiv::format::Question media_question(std::initializer_list<const char*> paths) {
    kiv::format::Question q;
    q.blocks.push_back(kiv::format::TextBlock{"look"});
    for (const char* p : paths)
        q.blocks.push_back(kiv::format::MediaBlock{p, "alt", kiv::format::MediaKind::Image});
    return q;
}

TEST(UsedMedia, FirstAppearanceOrderAndPrune) {
    Draft d;
    d.paper.questions = {media_question({"media/a.png"}), media_question({"media/b.png", "media/a.png"}),
                         media_question({"media/a.png"})};
    EXPECT_EQ(kiv::edit::used_media_paths(d.paper), (std::vector<std::string>{"media/a.png", "media/b.png"}));
    // Neither c.png nor A.png is used. The latter differs from a used path by case alone, so
    // pruning must compare paths exactly.
    d.media = {{"media/a.png", {1}}, {"media/b.png", {2}}, {"media/c.png", {3}}, {"media/A.png", {4}}};
    kiv::edit::prune_unused_media(d);
    EXPECT_EQ(d.media.size(), 2u);
    EXPECT_TRUE(d.media.contains("media/a.png"));
    EXPECT_TRUE(d.media.contains("media/b.png"));
}

TEST(DraftMedia, OrderedByBytes) {
    Draft d;
    // Keys sort by unsigned byte value: "B" is 0x42, "z" is 0x7A and the accented letter starts
    // with 0xC3. Archive entries follow this order, so a locale-aware order would change written
    // bundles.
    d.media = {{"media/\xc3\xa9.png", {}}, {"media/z.png", {}}, {"media/B.png", {}}};
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.media) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"media/B.png", "media/z.png", "media/\xc3\xa9.png"}));
}

}  // namespace
