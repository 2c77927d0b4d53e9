// The Write view drawn through the page stand-in: typing redraws only what
// changed, the list's drag and drop, the id field's refusals.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "kiv/analysis/synth.hpp"
#include "kiv/edit/paper.hpp"
#include "kiv/lint/full_check.hpp"
#include "page_model.hpp"
#include "write/editor.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;
using namespace kiv::ui;
using kiv::ui::testing::PageModel;

// Filled when write_root draws, so a test can read the state the view holds. It is empty before
// the first draw and after a WriteView is destroyed.
std::optional<Signal<WorkState>> work_signal;
// Gives the work state its starting value, so it must be set before the first draw.
edit::Draft first_draft;
// Not owned, and read whenever write_root runs. A test that sets it must keep the class alive and
// put back null for the tests after it.
const AnalysedClass* class_analysis = nullptr;

// The root takes no arguments, so what a test wants to vary reaches it through the globals above;
// the other inputs start from fixed values.
Node write_root() {
    auto work = use_signal(new_work_state(first_draft, {}));
    work_signal = work;
    auto recording = use_signal(false);
    auto notice = use_signal(std::optional<std::string>());
    auto phone = use_signal(false);
    auto dark = use_signal(true);
    return EditorWorkspace(work, texts_for(Lang::En), recording, notice, phone, dark, class_analysis);
}

// n questions in two themes, each with a statement, four answers (one right),
// a rule, a revision pointer and a level.
edit::Draft paper_of(std::size_t n) {
    edit::Draft d = edit::new_paper("Sample", "en");
    auto& p = d.paper;
    // Whatever questions a new paper starts with are dropped, so the numbering begins at q1 and
    // the count is exactly n.
    p.questions.clear();
    p.themes = {{"t1", "First", "ch. 1", ""}, {"t2", "Second", "ch. 2", ""}};
    for (std::size_t i = 0; i < n; ++i) {
        format::Question q;
        q.id = "q" + std::to_string(i + 1);
        // Themes alternate, so paper order and list order differ: with four questions the list
        // shows q1, q3, q2, q4.
        q.theme_id = i % 2 ? "t2" : "t1";
        q.blocks = {format::TextBlock{"Which value does question " + std::to_string(i + 1) + " ask for?"}};
        for (int k = 0; k < 4; ++k) {
            edit::add_option(q);
            q.options.back().text = "answer " + std::to_string(k + 1) + " of " + std::to_string(i);
            q.options.back().explanation = "because " + std::to_string(k);
        }
        q.options[1].correct = true;
        q.rule = "rule";
        q.level = 2;
        p.questions.push_back(std::move(q));
    }
    return d;
}

// The runtime is given a pointer to the page, so page is declared first: it is built before rt and
// destroyed after it.
struct WriteView {
    PageModel page;
    Runtime rt{&write_root};
    explicit WriteView(edit::Draft d) {
        // This comes before attaching, since the first draw reads the draft. After the flush the
        // page holds the complete view and its elements can be looked up.
        first_draft = std::move(d);
        rt.attach(&page);
        rt.page_ready();
        rt.flush();
    }
    // The body of a destructor runs before the members are destroyed, so the signal is let go
    // while its runtime still exists.
    ~WriteView() { work_signal.reset(); }
    // Sends the event as the page would and flushes, so handlers have run and patches have arrived
    // by the time it returns.
    void event(std::uint64_t id, const std::string& type, Json extra = Json::object()) {
        rt.page_message(page.event(id, type, std::move(extra)));
        rt.flush();
    }
    // Needs a WriteView that has drawn, because it reads through the optional without checking it.
    const WorkState& state() const { return work_signal->peek(); }
};

std::size_t ops_for_one_character(std::size_t questions) {
    WriteView v(paper_of(questions));
    const auto field = v.page.find("id", "b-0");
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a count.
    EXPECT_NE(field, 0u);
    // The first draw has its own patches, which grow with the paper. Counting from here leaves
    // just those caused by the keystroke.
    const auto before = v.page.patches.size();
    v.event(field, "input", {{"value", "Which value does question 1 ask for?!"}});
    EXPECT_EQ(std::get<format::TextBlock>(v.state().draft.paper.questions[0].blocks[0]).text,
              "Which value does question 1 ask for?!");
    std::size_t ops = 0;
    for (std::size_t i = before; i < v.page.patches.size(); ++i) ops += v.page.patches[i]["ops"].size();
    return ops;
}

TEST(WriteView, TypingPatchesWhatChangedNotTheList) {
    const std::size_t small = ops_for_one_character(20);
    const std::size_t large = ops_for_one_character(160);
    EXPECT_GT(small, 0u);
    EXPECT_LT(small, 40u);
    // Eight times the questions, about the same patch: no list item redrawn.
    EXPECT_LE(large, small + 4);
}

// The validator's work per keystroke, through the view's own handlers: the
// question typed into is read and checked again, and no other, at 20 as at
// 160 questions.
TEST(WriteView, TypingChecksOnlyTheQuestionTypedInto) {
    // The counters run on from the first draw, so the differences are compared: five keystrokes
    // must add five checks and five reads, whatever the size of the paper.
    for (const std::size_t n : {20u, 160u}) {
        WriteView v(paper_of(n));
        const auto field = v.page.find("id", "b-0");
        ASSERT_NE(field, 0u);
        const std::size_t before = v.state().checked().questions_checked();
        const std::size_t read = v.state().checked().questions_read();
        std::string typed = "Which value does question 1 ask for?";
        for (int k = 0; k < 5; ++k) {
            typed += "!";
            v.event(field, "input", {{"value", typed}});
        }
        EXPECT_EQ(v.state().checked().questions_checked() - before, 5u) << n;
        EXPECT_EQ(v.state().checked().questions_read() - read, 5u) << n;
        // Checking one question at a time must still end with the same findings as a check of the
        // whole draft from scratch.
        EXPECT_EQ(v.state().checked().findings(), lint::full_check(v.state().draft)) << n;
    }
}

TEST(WriteView, DropOnAnotherThemesQuestionPlacesItBefore) {
    WriteView v(paper_of(4));  // q1 t1, q2 t2, q3 t1, q4 t2
    const auto r0 = v.state().revision;
    // The q3 button is the third item of the list (t1: q1, q3; t2: q2, q4).
    std::uint64_t q3 = 0, q4_item = 0;
    // Element ids are tried in turn until both are found; the upper bound ends the search if one
    // is missing. Requiring the markup to start with the wanted tag rules out the enclosing
    // elements, whose markup also contains the drag data.
    for (std::uint64_t id = 1; id < 100000 && (!q3 || !q4_item); ++id) {
        if (!v.page.has(id)) continue;
        const auto html = v.page.html_of_id(id);
        if (!q3 && html.starts_with("<button") && html.find("data-kiv-drag-data=\"q3\"") != std::string::npos)
            q3 = id;
        if (!q4_item && html.starts_with("<li data-kiv-drop") &&
            html.find("data-kiv-drag-data=\"q4\"") != std::string::npos)
            q4_item = id;
    }
    ASSERT_TRUE(q3 && q4_item);
    // Picking a question up is not an edit, so the revision must not move until the drop.
    v.event(q3, "dragstart");
    EXPECT_EQ(v.state().revision, r0);
    v.event(q4_item, "drop");
    const auto& qs = v.state().draft.paper.questions;
    std::vector<std::string> order;
    for (const auto& q : qs) order.push_back(q.id + ":" + q.theme_id);
    // q3 already stood just before q4 in the paper, so the places stay as they were and its theme
    // changes from t1 to t2.
    EXPECT_EQ(order, (std::vector<std::string>{"q1:t1", "q2:t2", "q3:t2", "q4:t2"}));
    EXPECT_EQ(v.state().selected, "q3");
    // The drop counts as one revision, and the dragend that follows clears the drag without adding
    // another.
    EXPECT_EQ(v.state().revision, r0 + 1);
    v.event(q3, "dragend");
    EXPECT_FALSE(v.state().drag);
    EXPECT_EQ(v.state().revision, r0 + 1);
}

TEST(WriteView, QuestionsOutsideEveryThemeAreListedFirst) {
    auto d = paper_of(3);
    d.paper.questions[2].theme_id = "gone";  // names no theme
    WriteView v(std::move(d));
    const auto html = v.page.html();
    const auto unknown = html.find("<h2>?</h2>");
    ASSERT_NE(unknown, std::string::npos);
    // The paper holds q3 last, yet its group must come before the first real theme.
    EXPECT_LT(unknown, html.find("<h2>First</h2>"));
    EXPECT_LT(html.find("data-kiv-drag-data=\"q3\""), html.find("<h2>First</h2>"));
    // The "?" group takes no drop and has no add button; its items take no drop either.
    const auto section = html.rfind("<section", unknown);
    // Cuts out the markup from the section tag that opens the "?" group up to the next section
    // tag, so the drop targets and buttons of the real themes are not searched.
    const std::string head = html.substr(section, html.find("<section", section + 1) - section);
    EXPECT_EQ(head.find("data-kiv-drop"), std::string::npos);
    EXPECT_EQ(head.find("Add a question to this theme"), std::string::npos);
}

// Three refusals, a duplicate, a space inside and a blank, each show their own message and leave
// q1 in place. The field is looked up again before each later event, so the test does not rely on
// the same element surviving a redraw.
TEST(WriteView, IdFieldRefusalsKeepTheOldId) {
    WriteView v(paper_of(2));
    const auto field = v.page.find("id", "q-id");
    ASSERT_NE(field, 0u);
    const auto r0 = v.state().revision;
    v.event(field, "change", {{"value", "q2"}});
    EXPECT_NE(v.page.html().find("Another question already has this id."), std::string::npos);
    EXPECT_EQ(v.state().revision, r0);
    v.event(v.page.find("id", "q-id"), "change", {{"value", "a b"}});
    EXPECT_NE(v.page.html().find("No space and no | in an id."), std::string::npos);
    v.event(v.page.find("id", "q-id"), "change", {{"value", "  "}});
    EXPECT_NE(v.page.html().find("An id cannot be empty."), std::string::npos);
    EXPECT_EQ(v.state().draft.paper.questions[0].id, "q1");
    // Outer spaces are trimmed before the id is judged, so " intro " passes where "a b" did not.
    // The option ids and the selection have to follow the new id, and the error message has to go.
    v.event(v.page.find("id", "q-id"), "change", {{"value", " intro "}});
    EXPECT_EQ(v.state().draft.paper.questions[0].id, "intro");
    EXPECT_EQ(v.state().draft.paper.questions[0].options[2].id, "intro-o3");
    EXPECT_EQ(v.state().selected, "intro");
    EXPECT_EQ(v.page.html().find("q-id-error"), std::string::npos);
}

// Both a question id and a theme id occur twice here. The check is just that the list is drawn at
// all, not how the repeats are told apart.
TEST(WriteView, RepeatedIdsStillDraw) {
    auto d = paper_of(3);
    d.paper.questions[2].id = "q1";
    d.paper.themes.push_back(d.paper.themes[0]);
    WriteView v(std::move(d));
    EXPECT_NE(v.page.html().find("q-item"), std::string::npos);
}

// A class of 12 synthetic copies of the paper, analysed.
AnalysedClass synthetic_class(const format::Paper& paper) {
    // The same difficulty for every question, one entry per question of the paper.
    std::vector<double> difficulties(paper.questions.size(), 0.3);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("Student " + std::to_string(i + 10));
    const format::PackageId id{1, 2, 3};
    // The fixed seed makes the copies the same on each run.
    analysis::SplitMix64 rng{42};
    const auto copies = analysis::synth_class(paper, difficulties, names, {}, id, rng);
    std::vector<std::string> receipts;
    for (std::size_t i = 0; i < copies.size(); ++i) receipts.push_back("r" + std::to_string(i));
    std::vector<analysis::CopyView> views;
    // The views point into copies, so that vector is complete before this loop and stays alive
    // until the analysis has returned.
    for (std::size_t i = 0; i < copies.size(); ++i) views.push_back({&copies[i], receipts[i]});
    return {analysis::analyse_class(paper, id, views, {}), paper};
}

TEST(WriteView, ClassResultsBesideTheQuestionFollowTheOptionsTexts) {
    const auto draft = paper_of(3);
    const AnalysedClass analysed = synthetic_class(draft.paper);
    // Set before the view is built, since the first draw happens in its constructor.
    class_analysis = &analysed;
    WriteView v(draft);
    class_analysis = nullptr;
    const auto html = v.page.html();
    ASSERT_NE(html.find("class-results"), std::string::npos);
    EXPECT_NE(html.find("The class's results"), std::string::npos);
    EXPECT_NE(html.find("Got right by "), std::string::npos);
    EXPECT_NE(html.find("of 12 copies"), std::string::npos);
    EXPECT_NE(html.find("Small class: a tendency to confirm."), std::string::npos);
    EXPECT_NE(html.find("class-bar correct"), std::string::npos);
    EXPECT_NE(html.find("correct in the key"), std::string::npos);
    // Checked before the edit, so that finding this text afterwards can be put down to the
    // rewording.
    EXPECT_EQ(html.find("new answer, no figure"), std::string::npos);
    // Rewording an answer takes its figure away.
    const auto answer = v.page.find("aria-label", "Answer A");
    ASSERT_NE(answer, 0u);
    // Needed again because handling the input may redraw the root, which reads this pointer; with
    // null there would be no results to compare the new text with.
    class_analysis = &analysed;
    v.event(answer, "input", {{"value", "a reworded answer"}});
    class_analysis = nullptr;
    EXPECT_NE(v.page.html().find("new answer, no figure"), std::string::npos);
}

}  // namespace
