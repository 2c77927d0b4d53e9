/*
 * Checks what turns page messages and stored data into player state: tick parsing, the search for
 * an unfinished exam, file names and costs. The last two tests go further and mount the exam
 * screen on a TestPage. There the root component runs the hooks, and the first draw hands its
 * PlayerState out to the test. The test then sets the view, the session and the screen, flushes,
 * and sends ticks. In one test the ticks go straight to the message handler, in the other they
 * travel through the page script and the event loop. Changes reach the page model only through a
 * flush, so each step flushes before it looks at patches or markup.
 */
#include <gtest/gtest.h>

#include "actions.hpp"
#include "exam_loop.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/ui/base64.hpp"
#include "screens/screens.hpp"
#include "sessions.hpp"
#include "test_page.hpp"

namespace {

using namespace kiv::player;

// A tick is the prefix "tick:" and an unsigned 32-bit number that fills the rest of the text. A
// leading plus is accepted; a minus, a space or trailing letters are not.
TEST(ParseTick, DecimalSecondsOnly) {
    EXPECT_EQ(parse_tick("tick:5"), 5u);
    EXPECT_EQ(parse_tick("tick:+5"), 5u);
    // The largest 32-bit value still parses; one more, 4294967296 in the list below, must give
    // nothing rather than wrap to 0.
    EXPECT_EQ(parse_tick("tick:4294967295"), 4294967295u);
    for (const char* bad :
         {"tick:", "tick:-5", "tick: 5", "tick:4294967296", "tick:5x", "tock:5", "tick", "k:5"})
        EXPECT_EQ(parse_tick(bad), std::nullopt) << bad;
}

TEST(StoredSessions, UnfinishedOfThisPackageOnly) {
    kiv::format::PackageId id{};
    id[0] = 7;
    // Three sessions that differ from each other in one respect: open matches the package and is
    // unfinished, done is the same but finished, other is unfinished but its package id starts
    // with 8 instead of 7.
    kiv::engine::ExamSession open;
    open.package_id = id;
    open.name = "Ana";
    kiv::engine::ExamSession done = open;
    done.finished = true;
    kiv::engine::ExamSession other = open;
    other.package_id[0] = 8;
    const auto b64 = [](const kiv::engine::ExamSession& s) {
        return kiv::ui::base64_encode(kiv::engine::encode_session(s));
    };
    EXPECT_FALSE(has_unfinished_session({}, id));
    // The first text is not base64 at all; the second decodes, but to three bytes that hold no
    // session. Both count as no session instead of failing.
    EXPECT_FALSE(has_unfinished_session(
        {"not base64!", kiv::ui::base64_encode(std::vector<std::uint8_t>{1, 2, 3})}, id));
    EXPECT_FALSE(has_unfinished_session({b64(done), b64(other)}, id));
    // Half of a good session stands for a write that was cut short: it must not be offered for
    // resuming.
    std::string cut = b64(open);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(has_unfinished_session({cut}, id));
    // Entries that cannot be read or do not match are passed over, so one good entry at the end is
    // enough.
    EXPECT_TRUE(has_unfinished_session({"junk", b64(done), b64(open)}, id));
}

TEST(CopyFileName, NameOrDefault) {
    EXPECT_EQ(copy_file_name(std::nullopt), "copy.kivres");
    kiv::engine::ExamSession s;
    s.name = "Éva Noël";
    EXPECT_EQ(copy_file_name(s), "Éva Noël.kivres");
    // A name longer than a file name holds is cut between two characters.
    s.name.clear();
    for (int i = 0; i < 200; ++i) s.name += "é";
    // The limit counts bytes, not characters: "é" takes two bytes in UTF-8, so 248 bytes are 124
    // of the 200 letters, and with the 7 bytes of ".kivres" the name has 255.
    EXPECT_EQ(copy_file_name(s), s.name.substr(0, 248) + ".kivres");
}

// Costs are rounded to three decimals, then trailing zeros go, and the separator with them when no
// decimal is left: 2/3 gives 0.667, 1.0 gives 1.
TEST(FormatCost, ThreeDecimalsTrimmed) {
    EXPECT_EQ(format_cost(0.25f, "."), "0.25");
    EXPECT_EQ(format_cost(0.25f, ","), "0,25");
    EXPECT_EQ(format_cost(1.0f, "."), "1");
    EXPECT_EQ(format_cost(2.0f / 3.0f, "."), "0.667");
    EXPECT_EQ(format_cost(20.0f / 3.0f, ","), "6,667");
    EXPECT_EQ(format_cost(0.0f, "."), "0");
}

// A beat of the clock draws the clock again and nothing else: one small patch,
// also once the hand-in dialog was opened and closed (the exam keeps its
// handlers, so the components given them are not drawn again).
TEST(ExamScreen, ClockBeatIsOneSmallPatch) {
    // With 200 questions, drawing the question list again would far exceed the patch size allowed
    // below.
    std::string text = "---\ntitle: Beat\nduration: 120\n---\n\n";
    for (int i = 0; i < 200; ++i)
        text += "## Q q" + std::to_string(i) + "\nQuestion.\n\n- [x] right\n- [ ] wrong\n\n";
    auto view = std::make_shared<ExamView>();
    view->paper = kiv::format::parse_paper(text).paper;
    std::optional<PlayerState> state;
    kiv::player::testing::TestPage page([&] {
        PlayerState s = use_player_state();
        s.focused_question = kiv::ui::use_signal(std::size_t{0});
        s.last_screen = kiv::ui::use_signal(Screen::Welcome);
        // Only the first draw fills the outer copy; the test changes the player through it from
        // then on.
        if (!state) state = s;
        return exam_screen(s, player_texts(Lang::English), s.screen.get() == Screen::HandInConfirm);
    });
    state->exam_view.set(view);
    state->session.set(kiv::engine::start_session(view->paper, kiv::format::PackageId{}, "Ana"));
    state->screen.set(Screen::Exam);
    // Draws the exam before the first beat counts patches, so that this large change is not taken
    // for the clock's.
    page.rt.flush();
    const auto beat = [&](const char* when) {
        const std::size_t before = page.page.patches.size();
        handle_exam_message(*state, "tick:1");
        page.rt.flush();
        // ASSERT_EQ leaves only this lambda, and it guards the call to back() on the next line.
        ASSERT_EQ(page.page.patches.size(), before + 1) << when;
        EXPECT_LE(page.page.patches.back().dump().size(), 200u) << when << ": " << page.page.patches.back();
    };
    beat("first beat");
    beat("second beat");
    open_hand_in(*state);
    // Draws the open dialog before it is closed again; without a flush in between, the opening
    // might never reach the page.
    page.rt.flush();
    ASSERT_EQ(state->screen.peek(), Screen::HandInConfirm);
    keep_working(*state);
    page.rt.flush();
    beat("after the dialog");
}

// The web view's process ends during the exam: the page that comes back gets
// the exam screen whole and the exam script again, whose beats go on
// counting on the same session.
TEST(ExamLoop, StartsAgainOnAPageRestoredWithTheState) {
    auto view = std::make_shared<ExamView>();
    view->paper = kiv::format::parse_paper("---\ntitle: Beat\nduration: 10\n---\n\n## Q q1\nQ?\n\n- [x] a\n- [ ] b\n").paper;
    std::optional<PlayerState> state;
    kiv::player::testing::TestPage page([&] {
        PlayerState s = use_player_state();
        s.focused_question = kiv::ui::use_signal(std::size_t{0});
        s.last_screen = kiv::ui::use_signal(Screen::Welcome);
        // The loop runs as a task of the component, so ticks here take the whole way from page
        // message to session.
        kiv::ui::use_task(&exam_event_loop, s);
        if (!state) state = s;
        return exam_screen(s, player_texts(Lang::English), false);
    });
    state->exam_view.set(view);
    state->session.set(kiv::engine::start_session(view->paper, kiv::format::PackageId{}, "Ana"));
    state->screen.set(Screen::Exam);
    page.rt.flush();
    const auto beat = [&](const kiv::ui::testing::PageModel& on) {
        // Stays 0 when no eval message carries the exam script; otherwise it holds the id under
        // which the script's answers must come back.
        std::uint64_t script = 0;
        for (const kiv::ui::Json& m : on.messages)
            if (m["t"] == "eval" && m["src"] == exam_script()) script = m["id"];
        ASSERT_NE(script, 0u);
        page.rt.page_message(kiv::ui::Json{{"t", "msg"}, {"id", script}, {"value", "tick:2"}}.dump());
    };
    beat(page.page);
    EXPECT_EQ(state->session.peek()->elapsed, 2u);
    // Brings the first page up to the two elapsed seconds, so that its markup can be compared with
    // the restored page's.
    page.rt.flush();

    kiv::ui::testing::PageModel back;
    // The runtime now writes to an empty page model, and page_restored must fill it from the state
    // that lived on.
    page.rt.attach(&back);
    page.rt.page_restored();
    EXPECT_EQ(back.html(), page.page.html());
    beat(back);
    // 2 + 2: the session was kept. The beat looked for the script among the new page's messages,
    // so the script was sent there again.
    EXPECT_EQ(state->session.peek()->elapsed, 4u);
}

}  // namespace
