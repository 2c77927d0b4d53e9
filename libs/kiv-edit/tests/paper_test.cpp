/*
 * Checks how a draft, a paper with its media, is created, refilled from text and merged with
 * another draft. The skeleton from `new_paper` is the starting point of several cases; others
 * build small drafts by hand so that each id, title or byte that clashes is visible. The merge
 * cases pass the imported draft by move, then read the outcome from the working draft and from the
 * returned list of question ids. Positions matter as much as contents, since many checks index
 * straight into the questions, blocks or options.
 */
#include "kiv/edit/paper.hpp"

#include <gtest/gtest.h>

#include "kiv/edit/operations.hpp"
#include "kiv/format/writer.hpp"

namespace {

using kiv::edit::Draft;
using kiv::format::Question;
using Ids = std::vector<std::string>;

TEST(NewPaper, Skeleton) {
    const Draft d = kiv::edit::new_paper("New paper", "en");
    EXPECT_EQ(d.paper.title, "New paper");
    EXPECT_EQ(d.paper.lang, "en");
    // ASSERT rather than EXPECT, because the lines below index into the vector: a wrong size must
    // end the test before an out-of-range read.
    ASSERT_EQ(d.paper.themes.size(), 1u);
    EXPECT_EQ(d.paper.themes[0].id, "theme-1");
    EXPECT_EQ(d.paper.themes[0].title, "Theme 1");
    ASSERT_EQ(d.paper.questions.size(), 1u);
    const Question& q = d.paper.questions[0];
    EXPECT_EQ(q.id, "theme-1-1");
    EXPECT_EQ(q.theme_id, "theme-1");
    ASSERT_EQ(q.options.size(), 4u);
    EXPECT_EQ(q.options[3].id, "theme-1-1-o4");
    EXPECT_TRUE(d.paper.shuffle_questions && d.paper.shuffle_options && d.paper.show_answer_count);
    EXPECT_FALSE(d.paper.extra_time);
    EXPECT_FALSE(d.paper.partial);
    EXPECT_EQ(d.paper.duration, 0u);
    EXPECT_TRUE(d.media.empty());

    // The language picks the default theme title by exact, case-sensitive code: "fr" gives the
    // French word, while "FR" falls back to the English one. An empty language still yields the
    // one starting question.
    EXPECT_EQ(kiv::edit::new_paper("Nouveau sujet", "fr").paper.themes[0].title, "Thème 1");
    EXPECT_EQ(kiv::edit::new_paper("", "FR").paper.themes[0].title, "Theme 1");
    EXPECT_EQ(kiv::edit::new_paper("", "").paper.questions.size(), 1u);
}

TEST(ParseIntoPaper, NothingOfTheOldPaperSurvives) {
    Draft one = kiv::edit::new_paper("One theme", "en");
    const std::string text = kiv::edit::paper_text(one.paper);
    EXPECT_EQ(text, kiv::format::serialize_paper(one.paper));

    Draft d = kiv::edit::new_paper("Old", "fr");
    kiv::edit::add_theme(d.paper, "Second");
    kiv::edit::add_theme(d.paper, "Third");
    d.paper.duration = 30;
    // Set on the draft, not the paper: the parser receives only `d.paper`, so this entry must
    // still be there afterwards.
    d.media["media/kept.png"] = {1};
    const auto diagnostics = kiv::edit::parse_into_paper(d.paper, text);
    EXPECT_EQ(d.paper.title, "One theme");
    ASSERT_EQ(d.paper.themes.size(), 1u);
    EXPECT_EQ(d.paper.themes[0].title, "Theme 1");
    EXPECT_EQ(d.paper.duration, 0u);
    EXPECT_EQ(d.media.size(), 1u);  // the media are not the paper's to refill
    // Only errors fail the test; lesser findings on the skeleton's text are tolerated.
    for (const auto& diag : diagnostics) EXPECT_NE(diag.severity, kiv::format::Severity::Error) << diag.code;

    // Any text gives a paper and the reader's findings, never a failure.
    EXPECT_FALSE(kiv::edit::parse_into_paper(d.paper, "").empty());
    // The theme left by the previous parse must go too, so empty text empties the list instead of
    // keeping what was there.
    EXPECT_TRUE(d.paper.themes.empty());
}

// Block 0 is the text, so the medium at index i of `media` sits in `blocks[i + 1]`. The id is set
// before `renumber_options`, which builds the option ids from it: "q-1" gives "q-1-o1" and
// "q-1-o2".
Question question(std::string id, std::string theme, std::vector<std::string> media = {}) {
    Question q;
    q.id = std::move(id);
    q.theme_id = std::move(theme);
    q.blocks.push_back(kiv::format::TextBlock{"?"});
    for (auto& m : media)
        q.blocks.push_back(kiv::format::MediaBlock{m, "alt", kiv::format::MediaKind::Image});
    q.options.resize(2);
    kiv::edit::renumber_options(q);
    return q;
}

TEST(MergePaper, ThemesMatchByTrimmedLowerTitle) {
    Draft working;
    // " loops " and the imported "Loops" differ in spaces and case only, so they count as one
    // theme and the working theme's own texts stay.
    working.paper.themes = {{"loops", " loops ", "course", "notes"}, {"other", "Other", "", ""}};
    working.paper.questions = {question("loops-1", "loops"), question("other-1", "other")};
    Draft imported;
    imported.paper.title = "Dropped";
    imported.paper.themes = {{"t", "Loops", "their course", "their notes"}};
    imported.paper.questions = {question("t-1", "t")};
    const auto added = kiv::edit::merge_paper(working, std::move(imported));
    EXPECT_EQ(added, (Ids{"t-1"}));
    ASSERT_EQ(working.paper.themes.size(), 2u);
    EXPECT_EQ(working.paper.themes[0].course, "course");
    EXPECT_EQ(working.paper.themes[0].notes, "notes");
    // The imported question goes in right after the last one of its theme, not at the end: the
    // order becomes loops-1, t-1, other-1.
    EXPECT_EQ(working.paper.questions[1].id, "t-1");
    EXPECT_EQ(working.paper.questions[1].theme_id, "loops");
    EXPECT_EQ(working.paper.title, "");
}

TEST(MergePaper, TwoImportedThemesOfOneTitleBecomeOne) {
    Draft working = kiv::edit::new_paper("W", "en");
    Draft imported;
    imported.paper.themes = {{"m1", "Maths", "c1", ""}, {"m2", "MATHS", "c2", ""}};
    imported.paper.questions = {question("x", "m1"), question("y", "m2")};
    const auto added = kiv::edit::merge_paper(working, std::move(imported));
    EXPECT_EQ(added, (Ids{"x", "y"}));
    ASSERT_EQ(working.paper.themes.size(), 2u);
    // A theme that is added gets an id made from its title, not its imported id "m1". The second
    // title matches the theme just added, so its course "c2" is dropped and both questions point
    // to "maths".
    EXPECT_EQ(working.paper.themes[1].id, "maths");
    EXPECT_EQ(working.paper.themes[1].title, "Maths");
    EXPECT_EQ(working.paper.themes[1].course, "c1");
    EXPECT_EQ(working.paper.questions[1].theme_id, "maths");
    EXPECT_EQ(working.paper.questions[2].theme_id, "maths");
}

TEST(MergePaper, TakenIdsRenamedWithOptions) {
    Draft working;
    working.paper.questions = {question("q-1", "")};
    Draft imported;
    imported.paper.questions = {question("q-1", "")};
    // The new id depends on the theme: without one, the taken "q-1" becomes "q-2"; below, under
    // the added theme "maths", both questions called "q-1" are numbered from the theme id, as
    // "maths-1" and "maths-2".
    EXPECT_EQ(kiv::edit::merge_paper(working, std::move(imported)), (Ids{"q-2"}));
    EXPECT_EQ(working.paper.questions[1].options[1].id, "q-2-o2");

    Draft w2;
    w2.paper.questions = {question("q-1", "")};
    Draft i2;
    i2.paper.themes = {{"t", "maths", "", ""}};
    i2.paper.questions = {question("q-1", "t"), question("q-1", "t")};
    EXPECT_EQ(kiv::edit::merge_paper(w2, std::move(i2)), (Ids{"maths-1", "maths-2"}));
    EXPECT_EQ(w2.paper.questions[1].options[0].id, "maths-1-o1");
}

TEST(MergePaper, MediaRenamedAndBlocksFollow) {
    Draft working;
    working.media = {{"media/fig.png", {1}}};
    Draft imported;
    imported.media = {{"media/fig.png", {2}}, {"media/readme.txt", {3}}, {"media/sub/same.png", {1}}};
    imported.paper.questions = {
        question("a", "", {"media/fig.png", "media/readme.txt", "media/sub/same.png"})};
    kiv::edit::merge_paper(working, std::move(imported));
    // The three are the untouched fig.png, the imported one with other bytes as fig-2.png, and
    // same.png moved up out of its subfolder. The last has the same bytes as the working fig.png
    // but keeps its own entry, as the names differ.
    EXPECT_EQ(working.media.size(), 3u);
    EXPECT_EQ(working.media.at("media/fig-2.png"), (kiv::edit::Bytes{2}));
    EXPECT_EQ(working.media.at("media/same.png"), (kiv::edit::Bytes{1}));
    EXPECT_FALSE(working.media.contains("media/readme.txt"));
    const auto& blocks = working.paper.questions[0].blocks;
    EXPECT_EQ(std::get<kiv::format::MediaBlock>(blocks[1]).path, "media/fig-2.png");
    // The .txt entry is not taken over, yet its block stays in the question with the old path,
    // which now leads to no stored medium.
    EXPECT_EQ(std::get<kiv::format::MediaBlock>(blocks[2]).path, "media/readme.txt");
    EXPECT_EQ(std::get<kiv::format::MediaBlock>(blocks[3]).path, "media/same.png");

    // Equal bytes: stored once and the blocks keep their path.
    Draft w2;
    w2.media = {{"media/fig.png", {1}}};
    Draft i2;
    i2.media = {{"media/fig.png", {1}}};
    i2.paper.questions = {question("a", "", {"media/fig.png"})};
    kiv::edit::merge_paper(w2, std::move(i2));
    EXPECT_EQ(w2.media.size(), 1u);
    EXPECT_EQ(std::get<kiv::format::MediaBlock>(w2.paper.questions[0].blocks[1]).path, "media/fig.png");
}

TEST(MergePaper, WithoutQuestions) {
    Draft working = kiv::edit::new_paper("W", "en");
    const auto questions_before = working.paper.questions;
    Draft imported;
    imported.paper.themes = {{"z", "Zeta", "", ""}};
    imported.media = {{"media/a.png", {9}}};
    // An empty result means only that no question was added: the theme and the medium, which no
    // block uses, still arrive.
    EXPECT_TRUE(kiv::edit::merge_paper(working, std::move(imported)).empty());
    EXPECT_EQ(working.paper.questions, questions_before);
    EXPECT_EQ(working.paper.themes.size(), 2u);
    EXPECT_EQ(working.media.size(), 1u);
}

}  // namespace
