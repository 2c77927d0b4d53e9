/*
 * Checks when the page effects send scripts that move the focus or set the document's language. A
 * small root component creates the signals, runs the three effects on them and hands the signals
 * out through globals. The test sets a signal, flushes, and counts the scripts the page has
 * received so far. The counts are totals since the page was mounted, so an unchanged count means
 * that a step sent nothing.
 */
#include "kiv/player/page_effects.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "kiv/ui/runtime.hpp"
#include "test_page.hpp"

namespace {

using namespace kiv::player;
using kiv::player::testing::TestPage;

std::size_t count_with(const std::vector<std::string>& scripts, const char* part) {
    return static_cast<std::size_t>(std::count_if(scripts.begin(), scripts.end(), [&](const std::string& s) {
        return s.find(part) != std::string::npos;
    }));
}

// Empty until effects_root is drawn: a test must mount its page before it uses these three.
std::optional<kiv::ui::Signal<std::optional<kiv::engine::ExamSession>>> session;
std::optional<kiv::ui::Signal<Screen>> screen;
std::optional<kiv::ui::Signal<Lang>> lang;

kiv::ui::Node effects_root() {
    auto s = kiv::ui::use_signal(std::optional<kiv::engine::ExamSession>());
    auto sc = kiv::ui::use_signal(Screen::Welcome);
    auto l = kiv::ui::use_signal(Lang::English);
    auto focused = kiv::ui::use_signal(std::size_t{0});
    focus_question_title(s, focused);
    auto last = kiv::ui::use_signal(Screen::Welcome);
    focus_screen_heading(sc, last);
    apply_document_lang(l);
    session = s, screen = sc, lang = l;
    // The values are dropped; the reads tie the root's drawing to the session and the screen.
    s.get(), sc.get();
    return kiv::ui::div();
}

TEST(PageEffects, FocusMovesOnChangesOnly) {
    TestPage p(&effects_root);
    // A piece of each focus script, enough to tell the two apart among everything sent to the
    // page.
    const char* title = "activeElement; if (!a || a === document.body)";
    const char* heading = "getElementById('name')";
    EXPECT_EQ(count_with(p.scripts(), title), 0u);  // the first screen gets no automatic focus
    EXPECT_EQ(count_with(p.scripts(), heading), 0u);
    EXPECT_EQ(count_with(p.scripts(), "document.documentElement.lang = 'en';"), 1u);
    kiv::engine::ExamSession e;
    // Three questions, so that moving to index 2 below stays in range.
    e.questions.resize(3);
    session->set(e);
    p.rt.flush();
    EXPECT_EQ(count_with(p.scripts(), title), 0u);  // still question 0
    // The current question goes from 0 to 2, the first real change, and brings the first title
    // focus.
    session->update([](auto& s) { s->current = 2; });
    p.rt.flush();
    EXPECT_EQ(count_with(p.scripts(), title), 1u);
    for (int i = 0; i < 5; ++i) {  // clock beats never move the focus
        session->update([](auto& s) { ++s->elapsed; });
        p.rt.flush();
    }
    EXPECT_EQ(count_with(p.scripts(), title), 1u);
    // Leaving the welcome screen is the first screen change, so the heading gets the focus once.
    screen->set(Screen::OpenForm);
    p.rt.flush();
    EXPECT_EQ(count_with(p.scripts(), heading), 1u);
    screen->set(Screen::Exam);
    p.rt.flush();
    screen->set(Screen::HandInConfirm);  // the dialog moves the focus itself, opening and going back
    p.rt.flush();
    screen->set(Screen::Exam);
    p.rt.flush();
    // Of the four screens set since the form, only the first entry into the exam adds to the
    // count: 1 becomes 2.
    EXPECT_EQ(count_with(p.scripts(), heading), 2u);
    // Handing in removes the button that had the focus: the copy-finished
    // screen's heading takes it.
    screen->set(Screen::HandInConfirm);
    // Without this flush the effect could see the exam turn straight into the finished copy, and
    // the way out of the dialog would go untested.
    p.rt.flush();
    screen->set(Screen::CopyFinished);
    p.rt.flush();
    EXPECT_EQ(count_with(p.scripts(), heading), 3u);
    lang->set(Lang::French);
    p.rt.flush();
    EXPECT_EQ(count_with(p.scripts(), "document.documentElement.lang = 'fr';"), 1u);
}

}  // namespace
