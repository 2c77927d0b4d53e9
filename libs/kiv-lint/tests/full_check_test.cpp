/*
 * Tests what full_check adds to lint_paper once the media files are known: missing files, heavy
 * files and a heavy paper. The drafts share one sound question, and a helper checks that the lint
 * findings come first before returning what follows them. The size limits are tested at the exact
 * byte and just above it.
 */
#include "kiv/lint/full_check.hpp"

#include <gtest/gtest.h>

#include "kiv/lint/lint.hpp"

namespace {

using kiv::edit::Draft;
using kiv::format::Diagnostic;

// Builds a draft with one complete question and the given files, each described by its path and
// size. Two entries with the same path would leave one file, the later one.
Draft draft_with_media(std::vector<std::pair<std::string, std::size_t>> files) {
    Draft d;
    d.paper.title = "T";
    d.paper.themes.push_back({"t", "T", "c", ""});
    kiv::format::Question q;
    q.id = "q1";
    q.theme_id = "t";
    q.blocks.push_back(kiv::format::TextBlock{"Which?"});
    q.options = {{"q1-o1", "a", "x", true}, {"q1-o2", "b", "y", false}};
    q.rule = "r";
    q.level = 3;
    d.paper.questions.push_back(q);
    // The content is filler, as these tests depend on the number of bytes alone.
    for (auto& [path, size] : files) d.media[path] = kiv::edit::Bytes(size, 1);
    return d;
}

std::vector<Diagnostic> media_findings(const Draft& d) {
    const auto all = kiv::lint::full_check(d);
    const auto lint = kiv::lint::lint_paper(d.paper);
    // Reads as many elements from `all` as `lint` holds, so full_check must return at least that
    // many; the split below rests on the same fact.
    EXPECT_TRUE(std::equal(lint.begin(), lint.end(), all.begin()));  // the lint list comes first, unchanged
    return std::vector<Diagnostic>(all.begin() + static_cast<std::ptrdiff_t>(lint.size()), all.end());
}

// Kilobytes round up, so 1 byte is already "1 KB" and 1048575 bytes are "1024 KB". From 1048576 on
// the text has one decimal: 6000000 / 1048576 is 5.72, shown as 5.7, with a comma in French.
TEST(SizeText, KnownTexts) {
    struct Case {
        std::uint64_t bytes;
        const char* en;
        const char* fr;
    };
    const Case cases[] = {
        {0, "0 KB", "0 Ko"},           {1, "1 KB", "1 Ko"},
        {655360, "640 KB", "640 Ko"},  {1048575, "1024 KB", "1024 Ko"},
        {1048576, "1.0 MB", "1,0 Mo"}, {1572864, "1.5 MB", "1,5 Mo"},
        {6000000, "5.7 MB", "5,7 Mo"}, {26214401, "25.0 MB", "25,0 Mo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kiv::lint::size_text(c.bytes), c.en) << c.bytes;
        EXPECT_EQ(kiv::lint::size_text_fr(c.bytes), c.fr) << c.bytes;
    }
}

TEST(FullCheck, MissingFiles) {
    // The file differs from the blocks' path only by its capital P, so both blocks count as
    // missing. Two blocks with the same path give two findings.
    Draft d = draft_with_media({{"media/Photo.png", 10}});
    d.paper.questions[0].blocks.push_back(kiv::format::MediaBlock{"media/photo.png", "a photo", {}});
    d.paper.questions[0].blocks.push_back(kiv::format::MediaBlock{"media/photo.png", "again", {}});
    const auto found = media_findings(d);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].code, "MEDIA_NOT_FOUND");
    EXPECT_EQ(found[0].severity, kiv::format::Severity::Error);
    EXPECT_EQ(found[0].en, "`media/photo.png` is not in the paper's media.");
    EXPECT_EQ(found[0].fr, "`media/photo.png` ne fait pas partie des médias du sujet.");
    EXPECT_EQ(found[0].location, kiv::format::DiagnosticLocation{kiv::format::AtQuestion{"q1"}});

    // An empty id still gives the Question location.
    Draft noid = d;
    noid.paper.questions[0].id = "";
    // A source line is set to show that the finding still uses the empty question id as its
    // location and not the line.
    noid.paper.questions[0].source_line = 7;
    EXPECT_EQ(media_findings(noid)[0].location, kiv::format::DiagnosticLocation{kiv::format::AtQuestion{""}});
}

TEST(FullCheck, HeavyFilesAndPaper) {
    // 5242880 bytes are 5 × 1048576, exactly the limit for one file, and still pass.
    EXPECT_TRUE(media_findings(draft_with_media({{"media/a.png", 5242880}})).empty());
    const auto heavy = media_findings(draft_with_media({{"media/a.png", 6000000}}));
    ASSERT_EQ(heavy.size(), 1u);
    EXPECT_EQ(heavy[0].code, "HEAVY_MEDIA");
    EXPECT_EQ(heavy[0].en,
              "`media/a.png` weighs 5.7 MB: every student downloads it. Compress it or shorten it.");
    EXPECT_EQ(
        heavy[0].fr,
        "`media/a.png` pèse 5,7 Mo : chaque candidat le télécharge. Compressez-le ou raccourcissez-le.");

    // Five files at the single-file limit add up to 26214400 bytes, exactly the limit for the
    // paper, so neither rule applies.
    EXPECT_TRUE(media_findings(draft_with_media({{"media/a.png", 5242880},
                                                 {"media/b.png", 5242880},
                                                 {"media/c.png", 5242880},
                                                 {"media/d.png", 5242880},
                                                 {"media/e.png", 5242880}}))
                    .empty());
    // One more byte in the last file crosses both limits at once: that file is heavy, and so is
    // the total of 26214401. The file's finding comes before the paper's.
    const auto paper = media_findings(draft_with_media({{"media/a.png", 5242880},
                                                        {"media/b.png", 5242880},
                                                        {"media/c.png", 5242880},
                                                        {"media/d.png", 5242880},
                                                        {"media/e.png", 5242881}}));
    ASSERT_EQ(paper.size(), 2u);
    EXPECT_EQ(paper[0].code, "HEAVY_MEDIA");
    EXPECT_EQ(paper[1].code, "HEAVY_PAPER");
    // The excess byte disappears in the rounding, so the weight shown equals the limit itself.
    EXPECT_EQ(paper[1].en, "The media weigh 25.0 MB in all: slow to open on a phone or a busy network.");
    EXPECT_EQ(paper[1].fr,
              "Les médias pèsent 25,0 Mo en tout : lents à ouvrir sur un téléphone ou un réseau chargé.");
}

TEST(FullCheck, NoMediaIsTheLintList) {
    // With no files and no media blocks the two lists must be identical, which also rules out a
    // finding for an empty media set.
    const Draft d = draft_with_media({});
    EXPECT_EQ(kiv::lint::full_check(d), kiv::lint::lint_paper(d.paper));
}

}  // namespace
