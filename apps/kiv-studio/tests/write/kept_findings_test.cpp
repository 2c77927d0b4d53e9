// The working state's kept findings along a road of edits made as the views
// make them: after every step they are the full check of the draft, each
// keystroke checks the one question typed into, and the Write view's status
// dots and card findings read from them are those matched by owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kiv/edit/paper.hpp"
#include "kiv/lint/full_check.hpp"
#include "settings/settings_updates.hpp"
#include "state/work_state.hpp"
#include "write/paper_changes.hpp"
#include "write/question_summary.hpp"
#include "write/write_findings.hpp"

namespace kiv::format {
// Findings printed by code and place when a comparison fails.
void PrintTo(const Diagnostic& d, std::ostream* os) {
    *os << d.code;
    // A location holds one alternative at a time, so at most one of these three lines prints. A
    // finding without a place shows its code alone.
    if (const auto* q = std::get_if<AtQuestion>(&d.location)) *os << "@" << q->id;
    if (const auto* t = std::get_if<AtTheme>(&d.location)) *os << "@theme " << t->id;
    if (const auto* l = std::get_if<AtLine>(&d.location)) *os << "@line " << l->line;
}
}  // namespace kiv::format

namespace {

using namespace kiv;
using namespace kiv::studio;

// Makes n questions that differ by index, so the checks have varied things to report. For i = 4
// the result is q5 in theme t2, with a rule, level 4 and its first option correct. Every third
// question, from the first on, has no rule.
edit::Draft paper_of(std::size_t n) {
    edit::Draft d = edit::new_paper("Sample", "en");
    auto& p = d.paper;
    // Drops the question that new_paper starts with, so the paper holds exactly n.
    p.questions.clear();
    p.themes = {{"t1", "First", "ch. 1", ""}, {"t2", "Second", "", ""}, {"t3", "Third", "ch. 3", ""}};
    for (std::size_t i = 0; i < n; ++i) {
        format::Question q;
        q.id = "q" + std::to_string(i + 1);
        q.theme_id = "t" + std::to_string(1 + i % 3);
        q.blocks = {format::TextBlock{"Which value does question " + std::to_string(i + 1) + " ask for?"}};
        for (int k = 0; k < 4; ++k) {
            // The number at the end is the index i, not the question's number: the first option of
            // q3 reads "answer 1 of 2".
            edit::add_option(q);
            q.options.back().text = "answer " + std::to_string(k + 1) + " of " + std::to_string(i);
            q.options.back().explanation = k == 0 ? "" : "because " + std::to_string(k);
        }
        q.options[i % 4].correct = true;
        q.rule = i % 3 ? "rule" : "";
        q.level = static_cast<std::uint8_t>(i % 6);
        p.questions.push_back(std::move(q));
    }
    return d;
}

// One edit on the road, with the number of questions that may be checked again because of it. The
// number guards the cost of an edit, as the findings alone would be right even if everything were
// checked anew.
struct Step {
    const char* name;
    std::function<void(WorkState&)> edit;
    int checks;  // questions the next reading checks again; -1: any number
};

// Goes through edit_question, as a keystroke does, and replaces the text of the question's first
// block.
void type_into(WorkState& w, const std::string& id, const std::string& text) {
    w.edit_question(id, [&](format::Paper& p) { set_block_text(p, id, 0, text); });
}

// The steps run in this order on one state, and each starts from the paper the one before left
// behind. Later steps rely on earlier ids and block positions, such as "energy" after the rename,
// so adding or moving a step can change what the following ones act on.
const std::vector<Step>& road() {
    static const std::vector<Step> steps = {
        {"type", [](WorkState& w) { type_into(w, "q2", "Which value"); }, 1},
        {"type on", [](WorkState& w) { type_into(w, "q2", "Which value is not"); }, 1},
        {"empty the statement", [](WorkState& w) { type_into(w, "q2", ""); }, 1},
        {"an option's text",
         [](WorkState& w) {
             w.edit_question("q3", [](format::Paper& p) {
                 // Option 0 of q3 already reads "answer 1 of 2", so this gives the question two
                 // options with the same text.
                 set_option_text(p, "q3", 1, OptionText::Text, "answer 1 of 2");
             });
         },
         1},
        {"an explanation",
         [](WorkState& w) {
             w.edit_question(
                 "q3", [](format::Paper& p) { set_option_text(p, "q3", 0, OptionText::Explanation, "so"); });
         },
         1},
        {"an option added",
         [](WorkState& w) { w.edit_question("q3", [](format::Paper& p) { add_option(p, "q3"); }); }, 1},
        {"an option removed",
         [](WorkState& w) { w.edit_question("q3", [](format::Paper& p) { remove_option(p, "q3", 0); }); }, 1},
        {"an option moved",
         [](WorkState& w) {
             w.edit_question("q3", [](format::Paper& p) { move_option(p, "q3", 0, edit::Direction::Down); });
         },
         1},
        {"a correct option ticked", [](WorkState& w) { w.toggle_correct_option("q4", 3); }, 1},
        {"multiple answers", [](WorkState& w) { w.set_question_kind("q4", edit::QuestionKind::Multiple); },
         -1},
        {"true or false", [](WorkState& w) { w.set_question_kind("q5", edit::QuestionKind::TrueFalse); }, 1},
        {"a level",
         [](WorkState& w) { w.edit_question("q6", [](format::Paper& p) { set_level(p, "q6", "1"); }); }, 1},
        {"seconds",
         [](WorkState& w) { w.edit_question("q6", [](format::Paper& p) { set_seconds(p, "q6", "5000"); }); },
         1},
        {"a rule",
         [](WorkState& w) {
             w.edit_question("q6",
                             [](format::Paper& p) { set_question_text(p, "q6", QuestionText::Rule, " "); });
         },
         1},
        {"a formula block", [](WorkState& w) { w.add_formula_block("q7"); }, 1},
        {"a bad formula",
         [](WorkState& w) {
             // Block 1 is the formula added by the step before, behind the statement at 0. Its
             // brace is never closed, so it is not valid LaTeX.
             w.edit_question("q7", [](format::Paper& p) { set_block_text(p, "q7", 1, "$$\\frac{a$$"); });
         },
         1},
        {"a code block", [](WorkState& w) { w.add_code_block("q7", "python"); }, 1},
        {"a block removed", [](WorkState& w) { w.remove_block("q7", 1); }, 1},
        {"a medium",
         [](WorkState& w) { (void)w.add_media_to_selected("q8", "photo.png", edit::Bytes(10, 1)); }, 1},
        {"its description",
         [](WorkState& w) {
             w.edit_question("q8", [](format::Paper& p) { set_media_alt(p, "q8", 1, "A photo"); });
         },
         1},
        {"the medium's block removed", [](WorkState& w) { w.remove_block("q8", 1); }, 1},
        {"an id changed", [](WorkState& w) { (void)w.rename_question("q9", "energy"); }, 1},
        {"an id refused", [](WorkState& w) { (void)w.rename_question("energy", "q1"); }, 0},
        {"another theme",
         [](WorkState& w) {
             // edit_paper is not given a question's id, yet only q10 may be checked again, so the
             // change has to be found from the paper itself.
             w.edit_paper([](format::Paper& p) { edit::move_question_to_theme(p, "q10", "t2"); });
         },
         1},
        {"a question moved up",
         [](WorkState& w) {
             // The order changes but no question's content does, so the findings must be
             // rearranged without a new check.
             w.edit_paper([](format::Paper& p) { edit::move_question(p, "q10", edit::Direction::Up); });
         },
         0},
        {"a question dragged",
         [](WorkState& w) {
             // The drop acts on the drag held in the state, so the drag has to be started first.
             w.start_question_drag("q11");
             w.drop_dragged_question("t2", std::string_view("q2"));
         },
         -1},
        {"a question duplicated", [](WorkState& w) { w.duplicate_question("q12"); }, 1},
        {"a question added", [](WorkState& w) { w.add_question_to_theme("t3"); }, 1},
        {"a question deleted", [](WorkState& w) { w.delete_question("q1"); }, 0},
        {"the title", [](WorkState& w) { set_title(w, " "); }, 0},
        {"the description", [](WorkState& w) { set_description(w, "See $\\frac{1$."); }, 0},
        {"the duration", [](WorkState& w) { set_duration(w, "1"); }, 0},
        {"a theme's course",
         [](WorkState& w) { set_theme_field(w, 0, ThemeField::Course, "", Typing::InProgress); }, 0},
        {"a theme's title",
         [](WorkState& w) { set_theme_field(w, 2, ThemeField::Title, "Thirds", Typing::InProgress); }, 0},
        {"a theme added", [](WorkState& w) { add_new_theme(w, "Fourth"); }, 0},
        {"a theme moved", [](WorkState& w) { move_theme(w, "t2", edit::Direction::Up); }, 0},
        {"an empty theme removed", [](WorkState& w) { remove_theme(w, w.draft.paper.themes.back().id); }, 0},
        {"a paper merged",
         [](WorkState& w) {
             auto other = paper_of(3);
             // paper_of(3) gives q1 to q3 again, and q2 and q3 are still in the draft. The prefix
             // keeps the merged ids apart from them.
             for (auto& q : other.paper.questions) q.id = "merged-" + q.id;
             (void)w.merge_into_state(std::move(other));
         },
         -1},
        {"selected with no block",
         [](WorkState& w) {
             // The step reads the findings itself after each of its two edits; without those
             // readings both edits could be covered by a single check. With the block restored at
             // the end, read by the test's loop, that makes 1 + 1 + 1 = 3 checks of q2.
             w.edit_question("q2", [](format::Paper& p) {
                 for (auto& q : p.questions)
                     if (q.id == "q2") q.blocks = {format::TextBlock{"Why?"}, format::TextBlock{""}};
             });
             (void)w.checked();
             w.edit_question("q2", [](format::Paper& p) {
                 for (auto& q : p.questions)
                     if (q.id == "q2") q.blocks.clear();
             });
             (void)w.checked();
             // Not an edit, but a change of the paper the findings follow.
             w.selected = "q2";
             // Gives the emptied q2 a block again without passing through an edit operation, so
             // the next reading has to notice the change by itself.
             w.ensure_selected_has_block();
         },
         3},
    };
    return steps;
}

// The view's reference: a question's findings are those IssueOwners gives
// its id, its dot their worst (info left out).
void expect_view_findings(const WorkState& w, const char* step) {
    const auto all = w.collect_issues();
    // Built anew from the current draft at each call, because renames, moves and deletions change
    // which question a finding belongs to.
    const IssueOwners owners(w.draft.paper);
    const WriteFindings findings(w);
    // WriteFindings is asked by position and the reference by id, so a mismatch between the two
    // shows up here.
    for (std::size_t i = 0; i < w.draft.paper.questions.size(); ++i) {
        const auto& id = w.draft.paper.questions[i].id;
        const auto mine = findings_of(id, owners, all);
        EXPECT_EQ(findings.of_question(i), mine) << step << ", " << id;
        // status_of takes pointers, which point into mine and are used before it goes out of
        // scope.
        std::vector<const format::Diagnostic*> pointers;
        for (const auto& d : mine) pointers.push_back(&d);
        EXPECT_EQ(findings.status(i), status_of(pointers)) << step << ", " << id;
    }
    EXPECT_EQ(findings.whole_paper(), whole_paper_findings(w.draft.paper, all)) << step;
}

// Walks the whole road on one state. After each step the kept findings must equal a full check
// made from scratch, and the count of questions checked must have grown by the step's number.
TEST(KeptFindings, FollowEveryEditOfTheWorkingState) {
    WorkState w = new_work_state(paper_of(12), {});
    // This first reading checks the whole paper, so the steps start from findings that are up to
    // date.
    EXPECT_EQ(w.checked().findings(), lint::full_check(w.draft));
    for (const Step& step : road()) {
        // questions_checked is a running total. Reading it with the findings up to date means that
        // the difference below belongs to this step alone.
        const std::size_t before = w.checked().questions_checked();
        step.edit(w);
        const auto& kept = w.checked();
        if (step.checks >= 0) {
            EXPECT_EQ(kept.questions_checked() - before, static_cast<std::size_t>(step.checks)) << step.name;
        }
        // Stops at the first difference, since the later steps build on this state and would only
        // repeat the failure.
        ASSERT_EQ(kept.findings(), lint::full_check(w.draft)) << step.name;
        expect_view_findings(w, step.name);
    }
}

// Ids cannot tell the questions apart here: the fourth one takes the id q1 as well, and the fifth
// has none, only a source line. The view must still agree with the reference, question by
// question.
TEST(KeptFindings, ViewFindingsWhenIdsRepeatOrLoadDiagnosticsRemain) {
    auto d = paper_of(6);
    d.paper.questions[3].id = "q1";
    d.paper.questions[4].id.clear();
    d.paper.questions[4].source_line = 30;
    const format::Diagnostic loaded{format::AtLine{31}, "Loaded", "Chargé", "LOADED",
                                    format::Severity::Error};
    WorkState w = new_work_state(std::move(d), {loaded});
    expect_view_findings(w, "loaded");
    type_into(w, "q2", "Which?");
    expect_view_findings(w, "after an edit");
    (void)w.rename_question("q1", "first");
    // Two questions bore the id q1 when it was renamed; the check asks only that the view and the
    // reference agree on the outcome.
    expect_view_findings(w, "after a rename");
}

// A copy of the state (the tour sets one aside) goes on from its own draft.
TEST(KeptFindings, ACopiedStateKeepsItsOwnFindings) {
    WorkState w = new_work_state(paper_of(6), {});
    (void)w.checked();
    // Copied after a reading, so the copy takes over findings that are already worked out and must
    // then keep them up to date from its own draft.
    WorkState copy = w;
    type_into(copy, "q1", "");
    EXPECT_EQ(copy.checked().findings(), lint::full_check(copy.draft));
    EXPECT_EQ(w.checked().findings(), lint::full_check(w.draft));
    // Emptying a statement changes the findings, so equal lists would mean that the copy and the
    // original still share them.
    EXPECT_NE(w.checked().findings(), copy.checked().findings());
}

}  // namespace
