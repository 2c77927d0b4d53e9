/*
 * Takes a paper and a single copy through analyse_class and build_revision_sheet, then checks the
 * themes, mistakes and starting points on the sheet. five_themes and copy_with_rights let a test
 * set each theme's rate by a count of right answers, and sheet_for joins the steps. The last test
 * calls where_to_start directly on themes written by hand.
 */
#include "kiv/analysis/sheet.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::Paper;

// Five themes of four questions; the copy's rate on theme k is set by how many it gets right.
Paper five_themes() {
    Paper p;
    p.title = "Five";
    for (int t = 0; t < 5; ++t) {
        const std::string id = "T" + std::to_string(t);
        p.themes.push_back({id, "Theme " + std::to_string(t), "course " + std::to_string(t), ""});
        for (int i = 0; i < 4; ++i)
            p.questions.push_back(make_question(id + "q" + std::to_string(i), id, "x."));
    }
    return p;
}

// Relies on the paper holding four questions per theme, theme after theme, so t * 4 + i is
// question i of theme t. With rights[2] = 3, questions 8, 9 and 10 get the right option and 11 the
// wrong one. No question is left blank, and rights may not have more entries than the paper has
// themes.
kiv::format::CopyRecord copy_with_rights(const Paper& p, const std::vector<int>& rights) {
    std::vector<kiv::format::CopyAnswer> answers;
    for (std::size_t t = 0; t < rights.size(); ++t)
        for (int i = 0; i < 4; ++i)
            answers.push_back(pick(p.questions[t * 4 + i].id, i < rights[t] ? "1" : "2"));
    return make_copy("Sam", answers);
}

// The package id equals make_copy's default, and with one copy in the class rows[0] is that copy's
// row.
RevisionSheet sheet_for(const Paper& p, const kiv::format::CopyRecord& copy,
                        const std::vector<TeacherDecision>& decisions = {}) {
    const std::vector<CopyView> v = {{&copy, "R"}};
    const ClassAnalysis a = analyse_class(p, package(7), v, decisions);
    return build_revision_sheet(p, a, a.rows[0], copy);
}

TEST(RevisionSheet, WhereToStartKeepsTheThreeWeakest) {
    const Paper p = five_themes();
    // Rates 0.25, 0.5, 0, 0.5, 0.25: all weak; the three lowest, ties in theme order.
    const RevisionSheet s = sheet_for(p, copy_with_rights(p, {1, 2, 0, 2, 1}));
    ASSERT_EQ(s.where_to_start.size(), 3u);
    EXPECT_EQ(s.where_to_start[0].title, "Theme 2");
    EXPECT_EQ(s.where_to_start[1].title, "Theme 0");
    EXPECT_EQ(s.where_to_start[2].title, "Theme 4");
    // 1 + 2 + 0 + 2 + 1 = 6 right out of 20 leaves 14 mistakes: the cut to three applies to
    // where_to_start, not to this list.
    EXPECT_EQ(s.mistakes.size(), 14u);

    const RevisionSheet strong = sheet_for(p, copy_with_rights(p, {4, 3, 4, 2, 4}));
    ASSERT_EQ(strong.themes.size(), 5u);
    // 3 of 4 gives 0.75, which already counts as Acquired. Only theme 3, with 2 of 4, is left to
    // start from.
    EXPECT_EQ(strong.themes[1], (SheetTheme{"Theme 1", "course 1", 0.75f, false, ThemeLevel::Acquired}));
    ASSERT_EQ(strong.where_to_start.size(), 1u);
    EXPECT_EQ(strong.where_to_start[0].level, ThemeLevel::Fragile);

    const RevisionSheet perfect = sheet_for(p, copy_with_rights(p, {4, 4, 4, 4, 4}));
    EXPECT_TRUE(perfect.mistakes.empty());
    EXPECT_TRUE(perfect.where_to_start.empty());
}

TEST(RevisionSheet, FewQuestionsNeutralisedThemesAndForeignThemes) {
    Paper p;
    p.themes = {{"A", "Alpha", "cA", ""}, {"B", "Beta", "cB", ""}};
    // "lost" is not among the paper's themes, yet its question must still reach the sheet.
    p.questions = {make_question("a1", "A", "x."), make_question("a2", "A", "x."),
                   make_question("b1", "B", "x."), make_question("z1", "lost", "x.")};
    p.questions[3].review = "  read the notes ";
    const auto copy = make_copy("Sam", {pick("a1", "1"), pick("a2", "2"), pick("b1", "1"), pick("z1", "2")});
    const RevisionSheet s = sheet_for(p, copy, {neutralise_decision("b1")});
    ASSERT_EQ(s.themes.size(), 2u);  // B's only question is out of the marks
    // One of two right gives 0.5. The flag is true with two questions here and false with four in
    // the test above.
    EXPECT_EQ(s.themes[0], (SheetTheme{"Alpha", "cA", 0.5f, true, ThemeLevel::Fragile}));
    // A theme the paper does not list appears under its id, with an empty course.
    EXPECT_EQ(s.themes[1], (SheetTheme{"lost", "", 0.0f, true, ThemeLevel::ToRelearn}));
    // a2 and z1 are the wrong answers, in paper order, so index 1 is z1.
    ASSERT_EQ(s.mistakes.size(), 2u);
    EXPECT_EQ(s.mistakes[1].where_to_revise, "  read the notes ");  // kept untrimmed
}

TEST(RevisionSheet, WhereToStartHelper) {
    const std::vector<SheetTheme> two = {{"a", "", 0.1f, false, ThemeLevel::ToRelearn},
                                         {"b", "", 0.6f, false, ThemeLevel::Fragile}};
    // With fewer than three weak themes, all are kept.
    EXPECT_EQ(where_to_start(two), two);
    EXPECT_TRUE(where_to_start({}).empty());
}

}  // namespace
