/*
 * Checks how the papers built into the program are told apart from a user's own work. Built-in
 * papers are loaded into a Draft and their shape is pinned: themes, number of questions, settings,
 * media and code blocks. Other drafts are then made by hand, or by one small edit to a freshly
 * loaded sample, and put through is_sample_paper, has_content, has_own_work and aside_action. The
 * rule that emerges is that own work means content that is not exactly a sample, and that only own
 * work has to be asked about before it is set aside.
 */
#include "kiv/demo/recognise.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "kiv/demo/bundle.hpp"
#include "kiv/edit/paper.hpp"
#include "kiv/publish/publish.hpp"

namespace {

using kiv::demo::AsideAction;
using kiv::demo::AsideHeld;
using kiv::edit::Draft;

// The pointers lead to namespace-scope objects, so they stay valid after the return.
std::vector<const kiv::demo::BuiltinPaper*> every_builtin_paper() {
    std::vector<const kiv::demo::BuiltinPaper*> out = {&kiv::demo::TOUR_PAPER_EN, &kiv::demo::TOUR_PAPER_FR,
                                                       &kiv::demo::DEMO_PAPER_EN, &kiv::demo::DEMO_PAPER_FR};
    // Bound by reference on purpose: with a copy, &m.paper would point into a loop variable that
    // is gone after each pass.
    for (const auto& m : kiv::demo::MODEL_PAPERS) out.push_back(&m.paper);
    return out;
}

std::size_t code_blocks(const kiv::format::Paper& p) {
    std::size_t n = 0;
    // holds_alternative gives a bool, which adds 0 or 1 to the count.
    for (const auto& q : p.questions)
        for (const auto& b : q.blocks) n += std::holds_alternative<kiv::format::CodeBlock>(b);
    return n;
}

std::vector<std::string> theme_ids(const kiv::format::Paper& p) {
    std::vector<std::string> out;
    for (const auto& t : p.themes) out.push_back(t.id);
    return out;
}

TEST(BuiltinPapers, EveryOneIsPublishableAndRecognisedAsItLoads) {
    for (const auto* b : every_builtin_paper()) {
        const Draft d = kiv::demo::load_builtin_paper(*b);
        SCOPED_TRACE(d.paper.title);
        EXPECT_EQ(d.paper.lang, b->lang);
        EXPECT_TRUE(kiv::publish::lint_errors(d.paper).empty());
        // A sample has content and yet is not own work, so these three checks together show that
        // has_own_work looks at more than has_content does.
        EXPECT_TRUE(kiv::demo::is_sample_paper(d));
        EXPECT_FALSE(kiv::demo::has_own_work(d));
        EXPECT_TRUE(kiv::demo::has_content(d));
        for (const auto& q : d.paper.questions) {
            // Zero level or time fails here, so every built-in question has to state both.
            EXPECT_NE(q.level, 0u) << q.id;
            EXPECT_NE(q.seconds, 0u) << q.id;
            for (const auto& o : q.options) EXPECT_FALSE(o.explanation.empty()) << o.id;
        }
    }
}

// The order is part of the contract: row i is compared with MODEL_PAPERS[i], and another test
// picks a paper by its index. Subjects are in alphabetical order, English before French.
TEST(BuiltinPapers, ModelPapersInTheirOrder) {
    struct Row {
        const char* subject;
        const char* lang;
        std::vector<std::string> themes;
    };
    const Row rows[] = {
        {"computing", "en", {"python-basics", "algorithms"}},
        {"computing", "fr", {"bases-python", "algorithmique"}},
        {"foreign-language", "en", {"french-grammar", "reading"}},
        {"foreign-language", "fr", {"grammaire-anglaise", "comprehension"}},
        {"history", "en", {"revolution", "twentieth-century"}},
        {"history", "fr", {"revolution", "xxe-siecle"}},
        {"language", "en", {"grammar", "literature"}},
        {"language", "fr", {"grammaire", "litterature"}},
        {"maths", "en", {"functions", "probability"}},
        {"maths", "fr", {"fonctions", "probabilites"}},
        {"physics", "en", {"electricity", "chemistry"}},
        {"physics", "fr", {"electricite", "chimie"}},
    };
    // Fatal on a mismatch, because the loop indexes MODEL_PAPERS by the number of rows.
    ASSERT_EQ(std::size(rows), kiv::demo::MODEL_PAPERS.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& m = kiv::demo::MODEL_PAPERS[i];
        SCOPED_TRACE(std::string(m.subject) + " " + std::string(m.paper.lang));
        EXPECT_EQ(m.subject, rows[i].subject);
        EXPECT_EQ(m.paper.lang, rows[i].lang);
        const Draft d = kiv::demo::load_builtin_paper(m.paper);
        const auto& p = d.paper;
        EXPECT_EQ(theme_ids(p), rows[i].themes);
        // Fatal as well, since the next line reads questions 0 to 7.
        ASSERT_EQ(p.questions.size(), 8u);
        // Questions are grouped by theme, four to each: q / 4 is 0 for questions 0 to 3 and 1 for
        // 4 to 7. The index goes into the expected row, which has two themes.
        for (std::size_t q = 0; q < 8; ++q) EXPECT_EQ(p.questions[q].theme_id, rows[i].themes[q / 4]);
        EXPECT_EQ(p.duration, 6u);
        EXPECT_EQ(p.penalty, 0.0f);
        EXPECT_EQ(p.unanswered_penalty, 0.0f);
        EXPECT_TRUE(p.partial && p.shuffle_options && p.show_answer_count);
        EXPECT_FALSE(p.shuffle_questions);
        EXPECT_FALSE(p.notes.empty());
        EXPECT_TRUE(d.media.empty());
        EXPECT_EQ(code_blocks(p), m.subject == std::string_view("computing") ? 4u : 0u);
    }
}

TEST(BuiltinPapers, TourPapers) {
    for (const auto* b : {&kiv::demo::TOUR_PAPER_EN, &kiv::demo::TOUR_PAPER_FR}) {
        const Draft d = kiv::demo::load_builtin_paper(*b);
        const auto& p = d.paper;
        SCOPED_TRACE(b->lang);
        EXPECT_EQ(theme_ids(p), (std::vector<std::string>{b->lang == "fr" ? "sciences" : "science", "code"}));
        ASSERT_EQ(p.questions.size(), 6u);
        // Three questions to a theme: q / 3 gives 0 for questions 0 to 2 and 1 for 3 to 5.
        for (std::size_t q = 0; q < 6; ++q) EXPECT_EQ(p.questions[q].theme_id, p.themes[q / 3].id);
        EXPECT_EQ(p.duration, 10u);
        EXPECT_TRUE(p.partial && p.shuffle_options && p.show_answer_count);
        EXPECT_FALSE(p.shuffle_questions);
        EXPECT_EQ(d.media.size(), 1u);
        EXPECT_EQ(code_blocks(p), 1u);
    }
}

// A sample written back to text and read again (after a restart, say) has
// other source lines; it is still the sample.
TEST(Recognition, IgnoresSourceLines) {
    for (const auto* b : every_builtin_paper()) {
        Draft d = kiv::demo::load_builtin_paper(*b);
        // The two leading newlines push every question down by two lines compared with the written
        // text, so the source lines cannot match by luck.
        const std::string text = "\n\n" + kiv::edit::paper_text(d.paper);
        // Only the paper is parsed again; the media of the draft stay as loaded, and they count in
        // the comparison too.
        kiv::edit::parse_into_paper(d.paper, text);
        EXPECT_TRUE(kiv::demo::is_sample_paper(d)) << d.paper.title;
        // Zero is a line number no parsed question would have, so this rules out a comparison that
        // merely tolerates shifted lines.
        for (auto& q : d.paper.questions) q.source_line = 0;
        EXPECT_TRUE(kiv::demo::is_sample_paper(d)) << d.paper.title;
    }
}

// One edit is enough to turn the sample into own work, whichever part of the draft it touches. A
// comparison that skipped a field would let a user's change pass for the sample, and nothing would
// be asked before the paper was replaced.
TEST(Recognition, NearMissesAreOwnWork) {
    using Change = std::function<void(Draft&)>;
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"picture removed", [](Draft& d) { d.media.clear(); }},
        {"picture changed", [](Draft& d) {
             // Stored bytes are const and may be shared with other holders, so the change is made
             // on a copy that then goes in as a new value.
             kiv::edit::Bytes changed = d.media.begin()->second;
             // Flips the lowest bit of the last byte, for example 0x82 to 0x83. The size stays the
             // same, so only a comparison of the bytes themselves notices it.
             changed.back() ^= 1;
             d.media.begin()->second = std::move(changed);
         }},
        {"another media file", [](Draft& d) { d.media["media/extra.png"] = {1}; }},
        {"one character of an option", [](Draft& d) { d.paper.questions[4].options[1].text += "."; }},
        {"two options swapped",
         [](Draft& d) { std::swap(d.paper.questions[0].options[0], d.paper.questions[0].options[1]); }},
        {"two themes swapped", [](Draft& d) { std::swap(d.paper.themes[0], d.paper.themes[1]); }},
        {"a key changed", [](Draft& d) { d.paper.questions[1].options[0].correct = true; }},
        {"an explanation", [](Draft& d) { d.paper.questions[1].options[0].explanation = "x"; }},
        {"a question's time", [](Draft& d) { d.paper.questions[1].seconds += 1; }},
        {"the penalty", [](Draft& d) { d.paper.penalty = 0.25f; }},
        {"the title", [](Draft& d) { d.paper.title += " 2"; }},
        {"a theme's course", [](Draft& d) { d.paper.themes[0].course.clear(); }},
        {"a question added", [](Draft& d) { d.paper.questions.push_back(d.paper.questions.back()); }},
    };
    for (const Case& c : cases) {
        // Loaded afresh for each case so that edits do not add up and every failure belongs to one
        // change.
        Draft d = kiv::demo::load_builtin_paper(kiv::demo::DEMO_PAPER_EN);
        c.change(d);
        EXPECT_FALSE(kiv::demo::is_sample_paper(d)) << c.what;
        EXPECT_TRUE(kiv::demo::has_own_work(d)) << c.what;
        EXPECT_EQ(kiv::demo::aside_action(d, AsideHeld::No), AsideAction::AskAndSetAside) << c.what;
        EXPECT_EQ(kiv::demo::aside_action(d, AsideHeld::Yes), AsideAction::KeepWhereItIs) << c.what;
    }
    Draft minus_zero = kiv::demo::load_builtin_paper(kiv::demo::DEMO_PAPER_EN);
    // -0.0f equals 0.0f as a number but differs in its sign bit, so a comparison of raw bytes
    // would wrongly call this paper own work.
    minus_zero.paper.penalty = -0.0f;
    EXPECT_TRUE(kiv::demo::is_sample_paper(minus_zero)) << "penalties compare as numbers";
}

TEST(Recognition, ModelPaperOfEitherLanguageAndOnlyModels) {
    // Index 5 is the French history paper, as the order test pins it.
    const Draft french_history = kiv::demo::load_builtin_paper(kiv::demo::MODEL_PAPERS[5].paper);
    EXPECT_TRUE(kiv::demo::matches_model_paper(french_history));
    // The tour paper is a sample without being a model, so matches_model_paper must be the
    // narrower of the two checks.
    EXPECT_FALSE(kiv::demo::matches_model_paper(kiv::demo::load_builtin_paper(kiv::demo::TOUR_PAPER_FR)));
    EXPECT_TRUE(kiv::demo::is_sample_paper(kiv::demo::load_builtin_paper(kiv::demo::TOUR_PAPER_FR)));
    EXPECT_FALSE(kiv::demo::is_sample_paper(kiv::edit::new_paper("Mine", "en")));
}

TEST(ContentTest, WhatCountsAsContent) {
    // Fills in the texts that must not count as content, among them the title, notes, theme, rule,
    // review, explanation and even a correct mark. Only the blocks and the option text vary, so
    // they alone decide the result.
    auto paper_with = [](std::vector<kiv::format::Block> blocks, std::string option) {
        Draft d;
        d.paper.title = "A title";
        d.paper.description = "A description";
        d.paper.notes = "notes";
        d.paper.themes.push_back({"t", "T", "course", "notes"});
        kiv::format::Question q;
        q.id = "q";
        q.blocks = std::move(blocks);
        q.options = {{"q-o1", std::move(option), "an explanation", true}};
        q.rule = "a rule";
        q.review = "a review";
        d.paper.questions.push_back(q);
        return d;
    };
    struct Case {
        const char* what;
        Draft draft;
        bool content;
    };
    Draft media_only;
    // No question at all, yet a single stored file already counts as content.
    media_only.media["media/a.png"] = {1};
    // White space includes Unicode spaces such as U+00A0 and U+2003, so trimming ASCII alone would
    // fail the second case. Code and media blocks count by being there, even with no code in them
    // or with a path that has no file in the draft.
    const Case cases[] = {
        {"title, description, rules and explanations only", paper_with({}, ""), false},
        {"white space only", paper_with({kiv::format::TextBlock{" \t\n\u00a0\n"}}, " \u2003 "), false},
        {"a statement", paper_with({kiv::format::TextBlock{" Which? "}}, ""), true},
        {"an option", paper_with({}, "yes"), true},
        {"an empty code block", paper_with({kiv::format::CodeBlock{}}, ""), true},
        {"a media block", paper_with({kiv::format::MediaBlock{"media/x.png", "", {}}}, ""), true},
        {"a media file and no question", media_only, true},
        {"the new paper skeleton", kiv::edit::new_paper("Mine", "en"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kiv::demo::has_content(c.draft), c.content) << c.what;
        // Equal to has_content here because none of these drafts matches a sample.
        EXPECT_EQ(kiv::demo::has_own_work(c.draft), c.content) << c.what;
        EXPECT_EQ(kiv::demo::aside_action(c.draft, AsideHeld::No),
                  c.content ? AsideAction::AskAndSetAside : AsideAction::Nothing)
            << c.what;
    }
}

}  // namespace
