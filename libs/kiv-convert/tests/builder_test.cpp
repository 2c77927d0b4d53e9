/*
 * Drives the import builder by hand, without a reader: a builder is made from a title and a
 * language, themes and questions are added, and `finish_import` takes it by move and returns the
 * paper with its notes. Much of what is checked is naming, as wanted ids are turned into slugs and
 * numbered when already taken. The rest covers the order of questions, the reading of answer
 * weights, category paths, media names and the closing notes. Each test makes its own builders, so
 * nothing is shared between them.
 */
#include "kiv/convert/builder.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kiv::convert {
namespace {

// The first `correct` options are the right ones, with texts "o0", "o1" and so on. An empty
// `wanted` leaves the choice of id to the builder.
ImportedQuestion question_with(std::string wanted, int options = 2, int correct = 1) {
    ImportedQuestion q;
    q.wanted_id = std::move(wanted);
    for (int i = 0; i < options; ++i) push_import_option(q, "o" + std::to_string(i), i < correct, {});
    return q;
}

// Gives the ids in paper order, so that one comparison checks both the naming and the place of
// each question.
std::vector<std::string> ids(const format::Paper& p) {
    std::vector<std::string> out;
    for (const auto& q : p.questions) out.push_back(q.id);
    return out;
}

TEST(ImportBuilder, NewPaperSettings) {
    ImportBuilder b = import_builder_new({"  My bank ", " FR-ca "});
    EXPECT_EQ(b.paper.title, "My bank");
    EXPECT_EQ(b.paper.lang, "fr-ca");
    EXPECT_FALSE(b.paper.partial);
    EXPECT_TRUE(b.paper.shuffle_questions);
    EXPECT_TRUE(b.paper.shuffle_options);
    EXPECT_TRUE(b.paper.show_answer_count);
    EXPECT_FALSE(b.paper.extra_time);
    EXPECT_EQ(true_false_labels(b).true_label, "True");  // " FR-ca" as passed does not begin with "fr"
    EXPECT_EQ(true_false_labels(import_builder_new({"", "fr-CA"})).false_label, "Faux");
    EXPECT_EQ(import_builder_new({"", "FR"}).paper.lang, "fr");
    // The paper's language is lowered to "fr", but the labels go by the language as passed in,
    // where "FR" does not match "fr".
    EXPECT_EQ(true_false_labels(import_builder_new({"", "FR"})).true_label, "True");
}

TEST(ImportBuilder, DefaultThemeFromTitle) {
    ImportBuilder named = import_builder_new({"  Les fractions ", "fr"});
    EXPECT_EQ(default_theme_id(named), "les-fractions");
    // A second call finds the theme made by the first, so the paper still has one theme.
    EXPECT_EQ(default_theme_id(named), "les-fractions");
    ASSERT_EQ(named.paper.themes.size(), 1u);
    EXPECT_EQ(named.paper.themes[0].title, "Les fractions");

    ImportBuilder unnamed = import_builder_new({"", "en"});
    EXPECT_EQ(default_theme_id(unnamed), "questions");
    EXPECT_EQ(unnamed.paper.themes[0].title, "Questions");
    // A category of the same title shares the default theme.
    EXPECT_EQ(theme_for_category(unnamed, " Questions ", "other"), "questions");
}

TEST(ImportBuilder, ThemesFromCategories) {
    ImportBuilder b = import_builder_new({"", "en"});
    EXPECT_EQ(theme_for_category(b, "Algebra", ""), "algebra");
    EXPECT_EQ(theme_for_category(b, "Algebra", "zzz"), "algebra");  // same title: same theme
    // The title is what identifies a theme. Another title wanting the id `algebra` is another
    // theme, so it gets the next free id.
    EXPECT_EQ(theme_for_category(b, "Other algebra", "algebra"), "algebra-2");
    EXPECT_EQ(theme_for_category(b, "Geo", "my id"), "my-id");
    EXPECT_EQ(theme_for_category(b, "  ", ""), "theme");
    EXPECT_EQ(b.paper.themes.back().title, "theme");
    // Blank titles are not matched with each other: each call makes a new theme, whose title is
    // taken from its id.
    EXPECT_EQ(theme_for_category(b, "", ""), "theme-2");
    EXPECT_EQ(b.paper.themes.back().title, "theme-2");
}

TEST(ImportBuilder, QuestionIdsAndPlaces) {
    ImportBuilder b = import_builder_new({"", "en"});
    const std::string a = theme_for_category(b, "A", "");
    const std::string c = theme_for_category(b, "C", "");
    // Ids are unique over the whole paper, not per theme: `q1` wanted twice in C and once in A
    // gives `q1`, `q1-2` and `q1-3`.
    EXPECT_EQ(add_imported_question(b, c, question_with("q1")), "q1");
    EXPECT_EQ(add_imported_question(b, c, question_with("q1")), "q1-2");
    EXPECT_EQ(add_imported_question(b, a, question_with(" q1 ")), "q1-3");
    EXPECT_EQ(add_imported_question(b, a, question_with("Question 1")), "question-1");
    // Without a wanted id the name is the theme's id and a number, or `q` and a number when there
    // is no theme. The number is not the place in the theme: this is C's third question, and it
    // still gets `c-1`.
    EXPECT_EQ(add_imported_question(b, c, question_with("")), "c-1");
    EXPECT_EQ(add_imported_question(b, "", question_with("")), "q-1");
    // A's first question went to the end; its second right after it; C's third after C's last.
    const ImportResult r = finish_import(std::move(b));
    EXPECT_EQ(ids(r.paper), (std::vector<std::string>{"q1", "q1-2", "c-1", "q1-3", "question-1", "q-1"}));
    const format::Question& q = r.paper.questions[0];
    EXPECT_EQ(q.theme_id, "c");
    // Option ids are built on the final question id, with places counted from 1.
    EXPECT_EQ(q.options[0].id, "q1-o1");
    EXPECT_EQ(q.options[1].id, "q1-o2");
}

TEST(ImportBuilder, NextIdInTheme) {
    ImportBuilder b = import_builder_new({"", "en"});
    const std::string t = theme_for_category(b, "Algebra", "");
    add_imported_question(b, t, question_with("algebra-1"));
    add_imported_question(b, t, question_with("algebra-2"));
    // Both `algebra-1` and `algebra-2` were taken as wanted ids, so the number moves on to the
    // first free one.
    EXPECT_EQ(add_imported_question(b, t, question_with("")), "algebra-3");
}

// Thousands of questions or categories wanting one id (a bank whose questions
// are all titled alike) get the ids a search from "-2" would give them, for a
// bounded number of lookups each.
TEST(ImportBuilder, ManyWantingOneIdCostTwoLookupsEach) {
    constexpr std::size_t n = 8000;
    ImportBuilder b = import_builder_new({"", "en"});
    const std::string t = default_theme_id(b);
    EXPECT_EQ(add_imported_question(b, t, question_with("same-3")), "same-3");
    std::vector<std::string> got;
    for (std::size_t i = 0; i < n; ++i) got.push_back(add_imported_question(b, t, question_with("same")));
    EXPECT_EQ(got[0], "same");
    EXPECT_EQ(got[1], "same-2");
    EXPECT_EQ(got[2], "same-4");  // same-3 was taken first
    // The taken `same-3` shifts the rest by one: from the third call on, index i gets the number i
    // + 2, so the last, i = 7999, gets `same-8001`.
    EXPECT_EQ(got.back(), "same-" + std::to_string(n + 1));
    // A taken id is extended as a whole; its own ending is not read as a number to count on from.
    EXPECT_EQ(add_imported_question(b, t, question_with("same-2")), "same-2-2");
    // Allows 16,008 lookups for 8,000 questions. Starting again from "-2" for each question would
    // take about 32 million.
    EXPECT_LE(b.ids_tried, 2 * n + 8);

    ImportBuilder themes = import_builder_new({"", "en"});
    for (std::size_t i = 0; i < n; ++i) {
        std::string title = "Algèbre ";  // every title its own, every slug "algebre"
        // Writes i + 1 in base 4, lowest digit first, with the four marks as digits: 1 gives "?"
        // and 4 gives "!?". The titles therefore all differ, while the marks leave no trace in the
        // slug.
        for (std::size_t k = i + 1; k > 0; k /= 4) title += "!?.;"[k % 4];
        EXPECT_EQ(theme_for_category(themes, title, ""), i == 0 ? "algebre" : "algebre-" + std::to_string(i + 1));
    }
    EXPECT_LE(themes.ids_tried, 2 * n);
}

// `right` holds the expected mark of each answer by place; `reasons` is empty when the weights
// carry over with nothing to report.
struct WeightCase {
    std::vector<double> weights;
    AnswerMode mode;
    std::vector<bool> right;
    std::vector<BilingualText> reasons;
};

TEST(ImportBuilder, WeightedAnswers) {
    // Comparisons with NaN are false, so a running maximum that started from it could stay NaN.
    // The case below puts it first and still expects the answer worth 100 to be found.
    const double nan = std::nan("");
    // In single mode only the best weight counts, and it must be above zero: two zeros give no
    // right answer. In multiple mode each positive weight is right. Shares of 33.333 and 33.334
    // pass as equal, but 50, 30, 20 do not, and a wrong answer at -100 also brings the equal-share
    // reason, where two at -50 against two at 50 do not.
    const WeightCase cases[] = {
        {{100, 50, 0}, AnswerMode::Single, {true, false, false}, {reason_partial_credit_dropped()}},
        {{100, 100, 0}, AnswerMode::Single, {true, true, false}, {reason_all_best_answers()}},
        {{50, 50, -50, -50}, AnswerMode::Multiple, {true, true, false, false}, {}},
        {{50, 30, 20}, AnswerMode::Multiple, {true, true, true}, {reason_equal_shares()}},
        {{0, 0}, AnswerMode::Single, {false, false}, {}},
        {{-10, 0}, AnswerMode::Multiple, {false, false}, {}},
        {{nan, 100}, AnswerMode::Single, {false, true}, {}},
        {{33.33333, 33.33333, 33.33333, -100}, AnswerMode::Multiple, {true, true, true, false}, {reason_equal_shares()}},
        {{33.333, 33.333, 33.334, 0}, AnswerMode::Multiple, {true, true, true, false}, {}},
    };
    for (const WeightCase& c : cases) {
        ImportedQuestion q;
        std::vector<ImportedAnswer> answers;
        for (double w : c.weights) answers.push_back({"t", "f", w});
        std::vector<BilingualText> reasons;
        add_weighted_answers(q, answers, c.mode, reasons);
        ASSERT_EQ(q.question.options.size(), c.right.size());
        for (std::size_t i = 0; i < c.right.size(); ++i) {
            EXPECT_EQ(q.question.options[i].correct, c.right[i]) << i;
            EXPECT_EQ(q.question.options[i].explanation, "f");
        }
        EXPECT_EQ(reasons, c.reasons) << c.weights.size();
    }
}

TEST(ImportBuilder, CategoryPaths) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split_category_path("$course$/top/Algebra/Equations"), (V{"Algebra", "Equations"}));
    EXPECT_EQ(split_category_path("top/Fractions"), (V{"Fractions"}));
    // `top` is dropped at the head of the path, alone or after `$course$`; further in it is an
    // ordinary category name.
    EXPECT_EQ(split_category_path("Maths/top"), (V{"Maths", "top"}));
    EXPECT_EQ(split_category_path("A//B/C"), (V{"A/B", "C"}));
    // A double slash stands for a slash within a name and is read from the left: of three, the
    // first two make the slash and the third separates.
    EXPECT_EQ(split_category_path("A///B"), (V{"A/", "B"}));
    EXPECT_EQ(split_category_path("$course$"), V{});
    // Pieces are trimmed, and those left empty are dropped.
    EXPECT_EQ(split_category_path(" / x /  / y/"), (V{"x", "y"}));
}

TEST(ImportBuilder, FinishNotes) {
    ImportBuilder b = import_builder_new({"Bank", "en"});
    // No question goes into this theme, so it must be gone from the finished paper, where only
    // `bank` is left.
    const std::string unused = theme_for_category(b, "Empty category", "");
    // Two right answers out of three: this question is what turns partial credit on and brings the
    // second note.
    add_imported_question(b, default_theme_id(b), question_with("", 3, 2));
    add_imported_question(b, default_theme_id(b), question_with("", 3, 1));
    note_simplified(b, format::AtQuestion{"Q"}, "Q", reason_all_best_answers());
    const ImportResult r = finish_import(std::move(b));
    EXPECT_TRUE(r.paper.partial);
    ASSERT_EQ(r.paper.themes.size(), 1u);
    EXPECT_EQ(r.paper.themes[0].id, "bank");
    ASSERT_EQ(r.notes.size(), 3u);
    EXPECT_EQ(r.notes[0].code, "IMPORT_SIMPLIFIED");
    EXPECT_EQ(r.notes[0].en, "`Q`: the source accepts any one of its best answers; here they must all be ticked.");
    EXPECT_EQ(r.notes[0].fr,
              "`Q` : la source accepte n'importe laquelle de ses meilleures r\u00E9ponses ; ici, il faut toutes les "
              "cocher.");
    EXPECT_EQ(r.notes[1].en, "Some questions have several correct answers: the paper uses partial credit, as Moodle does.");
    EXPECT_EQ(r.notes[1].severity, format::Severity::Info);
    EXPECT_EQ(r.notes[2].en, "2 questions imported in 1 theme.");
    EXPECT_EQ(r.notes[2].fr, "2 questions import\u00E9es dans 1 th\u00E8me.");

    const ImportResult empty = finish_import(import_builder_new({"", "en"}));
    // An import without questions gets this note in place of the count.
    ASSERT_EQ(empty.notes.size(), 1u);
    EXPECT_EQ(empty.notes[0].code, "IMPORT_EMPTY");
    EXPECT_EQ(empty.notes[0].fr, "Aucune question n'a pu \u00EAtre import\u00E9e depuis ce fichier.");
}

TEST(ImportBuilder, MediaThroughSafeNames) {
    ImportBuilder b = import_builder_new({"", "en"});
    EXPECT_EQ(add_import_media(b, "../../etc/Photo 1.PNG", {1, 2}), "media/photo-1.png");
    // Same name and same bytes: the stored file is used again. The next call has other bytes under
    // that name, so it gets a numbered name of its own.
    EXPECT_EQ(add_import_media(b, "photo 1.png", {1, 2}), "media/photo-1.png");
    EXPECT_EQ(add_import_media(b, "photo 1.png", {3}), "media/photo-1-2.png");
    EXPECT_EQ(add_import_media(b, "notes.txt", {3}), std::nullopt);
    // Four calls leave two files: one was a repeat, and the `.txt` was refused.
    EXPECT_EQ(b.media.size(), 2u);
}

}  // namespace
}  // namespace kiv::convert
