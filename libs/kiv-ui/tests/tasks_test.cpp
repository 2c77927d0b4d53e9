/*
 * Exercises scripts evaluated on a page and the coroutine tasks that await them, with the test
 * itself playing the page's part. A spawned task runs up to its first wait, the message it sends
 * is recorded by the page model, and the test feeds a hand-written reply to the runtime, which
 * resumes the task. Tasks report through a Signal, which the test reads with peek(). Replies and a
 * lost page act at once, while sleeps and awaits made without a page need drain() to turn the main
 * loop, and flush() brings a changed signal into the drawn page. The last tests follow tasks
 * through unmounting, reloads, restored pages and the end of the runtime.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "kiv/ui/runtime.hpp"
#include "page_model.hpp"

namespace {

using namespace kiv::ui;
using kiv::ui::testing::drain;
using kiv::ui::testing::PageModel;

// The runtime takes a plain function pointer, which cannot carry captures, so the drawing lambda
// of the current test sits here and root() forwards to it. One fixture at a time: a second would
// replace the drawing of the first.
std::function<Node()> draw_root;
Node root() { return draw_root(); }

struct Fixture {
    PageModel page;
    // Declared after page and therefore destroyed before it: the page still exists while the
    // ending runtime tells its tasks PageGone.
    Runtime rt{&root};
    explicit Fixture(std::function<Node()> fn) {
        // The runtime member is already built at this point, but nothing may draw before this
        // assignment, since calling an empty std::function throws. page_ready() comes last because
        // it needs both the drawing and the page.
        draw_root = std::move(fn);
        rt.attach(&page);
        rt.page_ready();
    }
    // The id of the n-th eval message sent to the page.
    std::uint64_t eval_id(std::size_t n = 0) {
        // seen++ runs only when the first two conditions hold, so eval messages with id 0 are not
        // counted. That leaves 0 free to mean that there is no such message.
        std::size_t seen = 0;
        for (auto& m : page.messages)
            if (m["t"] == "eval" && m["id"] != 0 && seen++ == n) return m["id"];
        return 0;
    }
    // rest is the inside of a JSON object without its braces. With id 5 and "ok":true,"value":42
    // the runtime receives {"t":"done","id":5,"ok":true,"value":42}.
    void answer(std::uint64_t id, const std::string& rest) {
        rt.page_message(R"({"t":"done","id":)" + std::to_string(id) + "," + rest + "}");
    }
};

struct Outcome {
    std::vector<std::string> log;
};

// Folds each outcome into one string: the value as JSON, or the error's number and its text. A
// lost page has no text, so its result is "error 2 " with the space left at the end.
Task<void> ask_once(Signal<std::string> out) {
    Eval e = eval("return 6 * 7;");
    auto r = co_await e.join();
    out.set(r ? r->dump() : "error " + std::to_string(int(r.error())) + " " + e.error_text());
}

TEST(EvalChannel, AnswersErrorsAndAPageThatGoesAway) {
    struct Case {
        const char* reply;  // nullptr: the page goes away instead
        const char* want;
    };
    const Case cases[] = {
        {R"("ok":true,"value":42)", "42"},
        {R"("ok":false,"error":"ReferenceError: x")", "error 0 ReferenceError: x"},
        {nullptr, "error 2 "},
    };
    // A new fixture for each case, so task counts and message ids do not carry over. The result is
    // read without drain(): both the answer and the loss of the page must resume the task before
    // the call returns.
    for (const auto& c : cases) {
        Fixture f([] { return div(); });
        auto out = make_signal(std::string());
        spawn(&ask_once, out);
        EXPECT_EQ(f.rt.task_count(), 1u);
        const auto id = f.eval_id();
        ASSERT_NE(id, 0u);
        if (c.reply)
            f.answer(id, c.reply);
        else
            f.rt.page_gone();
        EXPECT_EQ(out.peek(), c.want);
        EXPECT_EQ(f.rt.task_count(), 0u);
    }
}

TEST(EvalChannel, AHostThatLeavesTakesItsPageWithIt) {
    Fixture f([] { return div(); });
    auto out = make_signal(std::string());
    spawn(&ask_once, out);
    f.rt.attach(nullptr);  // what a host's destructor does
    EXPECT_EQ(out.peek(), "error 2 ");
    EXPECT_EQ(f.rt.task_count(), 0u);
    // out already holds "error 2 " from the first task, so the task count is what shows that this
    // second one finished.
    spawn(&ask_once, out);  // no page now: fails on a later turn
    drain();
    EXPECT_EQ(f.rt.task_count(), 0u);
}

// Both sends go out before the first await, so they are on the page as soon as spawn returns. The
// -1 marks the end of the stream and must come after the queued values.
Task<void> stream(Signal<std::vector<int>> got) {
    Eval e = eval("for (;;) kiv.send(await kiv.recv() * 2);");
    e.send(1);
    e.send(2);
    for (;;) {
        auto v = co_await e.recv();
        if (!v) break;
        got.update([&](std::vector<int>& g) { g.push_back(v->get<int>()); });
        co_await kiv::ui::sleep(1);  // busy: later messages queue meanwhile
    }
    got.update([](std::vector<int>& g) { g.push_back(-1); });
}

TEST(EvalChannel, SendValuesAndStreamMessagesThatQueueWhileBusy) {
    Fixture f([] { return div(); });
    auto got = make_signal(std::vector<int>());
    spawn(&stream, got);
    const auto id = f.eval_id();
    std::vector<Json> sends;
    for (auto& m : f.page.messages)
        if (m["t"] == "send") sends.push_back(m["value"]);
    EXPECT_EQ(sends, (std::vector<Json>{1, 2}));
    // The first message resumes the waiting task, which records 2 and goes to sleep. 4, 6, 8 and
    // the closing answer then arrive while it sleeps, so the end of the script must not overtake
    // the three values still queued.
    for (int v : {2, 4, 6, 8})
        f.rt.page_message(R"({"t":"msg","id":)" + std::to_string(id) + ",\"value\":" + std::to_string(v) + "}");
    f.answer(id, R"("ok":true,"value":null)");
    // The sleeps take real time, so this polls in steps of 2 ms, at most 50 times, and stops early
    // once the four values and the -1 are there.
    for (int i = 0; i < 50 && got.peek().size() < 5; ++i) {
        g_usleep(2000);
        drain();
    }
    EXPECT_EQ(got.peek(), (std::vector<int>{2, 4, 6, 8, -1}));  // then Ended
}

// File bytes travel as long texts both ways: sent whole, in the message
// format the general writer gives, and answered back whole.
Task<void> store_and_read(std::string bytes_text, Signal<std::string> got) {
    Eval e = eval("kiv.send(await kiv.recv()); return 0;");
    e.send(Json::array({"current", bytes_text, "caf\xc3\xa9 \"q\" \x01"}));
    auto r = co_await e.join();
    got.set(r && r->is_string() ? r->get<std::string>() : "error");
}

TEST(EvalChannel, LongTextsGoWholeBothWays) {
    Fixture f([] { return div(); });
    std::string bytes_text;
    // i % 7 picks indexes 0 to 6, so the final '=' is not used. None of the picked characters
    // needs escaping in JSON, which lets the reply below be built by plain concatenation.
    for (int i = 0; i < 50000; ++i) bytes_text += "QUJD+/9="[i % 7];
    auto got = make_signal(std::string());
    spawn(&store_and_read, bytes_text, got);
    const auto id = f.eval_id();
    const std::string* sent = nullptr;
    // texts runs parallel to messages: the same index gives the raw text of a parsed message. The
    // comparison needs that raw text, since parsing would hide differences in escaping.
    for (std::size_t i = 0; i < f.page.messages.size(); ++i)
        if (f.page.messages[i]["t"] == "send") sent = &f.page.texts[i];
    ASSERT_TRUE(sent);
    const Json as_before{
        {"t", "send"}, {"id", id}, {"value", Json::array({"current", bytes_text, "caf\xc3\xa9 \"q\" \x01"})}};
    // Compared byte for byte with the general writer: no indentation, non-ASCII left as it is,
    // invalid UTF-8 replaced. The accented letter, the quotes and the control character in the
    // value cover the escaping.
    EXPECT_EQ(*sent, as_before.dump(-1, ' ', false, Json::error_handler_t::replace));
    f.answer(id, R"("ok":true,"value":")" + bytes_text + "\"");
    EXPECT_EQ(got.peek(), bytes_text);
}

TEST(EvalChannel, FireAndForgetScriptsGoOutInCallOrder) {
    Fixture f([] { return div(); });
    run_script("a()");
    run_script("b()");
    auto e = eval("c()");
    run_script("d()");
    std::vector<std::string> order;
    // No check of the id here, unlike eval_id(), so that scripts sent without a handle are
    // collected too.
    for (auto& m : f.page.messages)
        if (m["t"] == "eval") order.push_back(m["src"]);
    EXPECT_EQ(order, (std::vector<std::string>{"a()", "b()", "c()", "d()"}));
}

// A task outlives the component that spawned it.
Task<void> late_write(Signal<int> target) {
    co_await kiv::ui::sleep(5);
    target.set(7);
}
// Has no way out of its loop, so it stays in the task count until the runtime ends it.
Task<void> forever(Signal<int> ticks) {
    for (;;) {
        co_await kiv::ui::sleep(2);
        ticks.update([](int& t) { ++t; });
    }
}

Task<void> retry_until_answer(Signal<int> tries) {
    for (;;) {
        tries.update([](int& t) { ++t; });
        auto r = co_await eval("return 1;").join();
        if (r || tries.peek() >= 3) co_return;
    }
}

TEST(EvalChannel, AwaitsWithoutAPageFailOnALaterTurn) {
    Fixture f([] { return div(); });
    f.rt.page_gone();
    auto tries = make_signal(0);
    spawn(&retry_until_answer, tries);
    // If the failure came back inside the await itself, the task would have made its three tries
    // before spawn returned. One drain() then carries it through the second and third.
    EXPECT_EQ(tries.peek(), 1);  // suspended, not spinning
    drain();
    EXPECT_EQ(tries.peek(), 3);
    EXPECT_EQ(f.rt.task_count(), 0u);
}

Task<void> retry_forever(Signal<int> tries) {
    for (;;) {
        tries.update([](int& t) { ++t; });
        (void)co_await eval("return 1;").join();
    }
}

// The fixture has already called page_ready() once, so the second call is a reload. tries is 1
// after spawn and becomes 2 when PageGone resumes the task. Its new await is still pending when
// the task is ended, so the count stays at 2 after drain().
TEST(EvalChannel, AReloadEndsTheOldPagesAwaitsAndTasks) {
    Fixture f([] { return div(); });
    auto tries = make_signal(0);
    spawn(&retry_forever, tries);  // the page never answers
    const auto first = f.eval_id();
    f.rt.page_ready();  // PageGone; the retry fails later; the task ends with the old state
    EXPECT_EQ(tries.peek(), 2);
    EXPECT_EQ(f.rt.task_count(), 0u);
    drain();  // the late failure of the retry finds nobody waiting
    EXPECT_EQ(tries.peek(), 2);
    const auto dropped = f.rt.dropped_messages();
    f.answer(first, R"("ok":true,"value":1)");  // the old page's answer
    // An answer whose id nobody awaits any more is counted as dropped and wakes no task.
    EXPECT_EQ(f.rt.dropped_messages(), dropped + 1);
}

#ifndef NDEBUG
Task<void> await_while_writing(Signal<int> s) {
    // The write handle is a local of the coroutine, so it lives on in the suspended frame and the
    // write is still open at the await. The test below expects the process to die with open_writes
    // in its message; both exist only where NDEBUG is not defined.
    auto w = s.write();
    *w = 1;
    co_await kiv::ui::sleep(1);
}

TEST(TasksDeathTest, AWriteHeldAcrossAnAwaitIsCaught) {
    EXPECT_DEATH(
        {
            Fixture f([] { return div(); });
            spawn(&await_while_writing, make_signal(0));
        },
        "open_writes");
}
#endif

// Kept outside the component so that the test can flip it between two draws. The first draw uses
// an int and then a string, the second the reverse, so both positions change their type.
std::optional<Signal<bool>> swap_hooks;
Node hooks_out_of_order() {
    if (!swap_hooks) swap_hooks = make_signal(false);
    if (swap_hooks->get()) {
        use_signal(std::string());
        use_signal(0);
    } else {
        use_signal(0);
        use_signal(std::string());
    }
    return div();
}

TEST(HooksDeathTest, HooksInAnotherOrderAbortWithAMessage) {
    // The statement runs in a child process, so the abort and the value left in swap_hooks do not
    // reach the other tests. The flush() is what draws again and meets the changed order.
    EXPECT_DEATH(
        {
            Fixture f([] { return component(&hooks_out_of_order); });
            swap_hooks->set(true);
            f.rt.flush();
        },
        "another order");
}

struct P {
    Signal<int> t;
    bool operator==(const P&) const = default;
};

// spawn's copies of the arguments die when it returns: a coroutine taking a
// reference would read them after its first await.
Task<void> by_value(std::string, Signal<int>) { co_return; }
Task<void> by_reference(const std::string&, Signal<int>) { co_return; }
Task<void> by_rvalue(std::string&&) { co_return; }
static_assert(detail::params_by_value<decltype(&by_value)>);
static_assert(!detail::params_by_value<decltype(&by_reference)>);
// An rvalue reference is refused as well: it still names the caller's object and does not own a
// copy.
static_assert(!detail::params_by_value<decltype(&by_rvalue)>);
// Lambdas are checked by the same rule as plain functions.
static_assert(detail::params_by_value<decltype([](int) -> Task<void> { co_return; })>);
static_assert(!detail::params_by_value<decltype([](const int&) -> Task<void> { co_return; })>);

TEST(Tasks, OutliveTheirComponentAndEndWithThePage) {
    // Shared between the drawing and the test body: the first draw creates the signals, and the
    // test then reads and flips the same ones.
    auto target = std::make_shared<std::optional<Signal<int>>>();
    auto show = std::make_shared<std::optional<Signal<bool>>>();
    Fixture f([target, show] {
        if (!*target) {
            *target = make_signal(0);
            *show = make_signal(true);
        }
        auto t = **target;
        // The unary plus turns the captureless lambda into a plain function pointer.
        Node child = (*show)->get() ? component(
                                          +[](const P& p) {
                                              use_task(&late_write, p.t);
                                              auto ticks = use_signal(0);
                                              use_task(&forever, ticks);
                                              return span({}, {"child"});
                                          },
                                          P{t})
                                    : empty();
        return div({}, {std::to_string(t.get()), child});
    });
    EXPECT_EQ(f.rt.task_count(), 2u);
    (*show)->set(false);  // unmount the child; its tasks go on
    f.rt.flush();
    EXPECT_EQ(f.page.html(), "<div>0</div>");
    // late_write sleeps 5 ms of real time, so this polls for up to 100 rounds of 1 ms.
    for (int i = 0; i < 100 && (*target)->peek() != 7; ++i) {
        g_usleep(1000);
        drain();
    }
    drain();
    f.rt.flush();
    EXPECT_EQ(f.page.html(), "<div>7</div>");
    EXPECT_EQ(f.rt.task_count(), 1u);  // the endless one, writing an inert cell
    // A page load starts the state anew: the old tasks end.
    target->reset();
    // Both must be empty before page_ready(), because the drawing makes new signals only when it
    // finds none. The new child then starts its two tasks again, and a count of 2 rather than 3
    // shows that the old endless one is gone.
    show->reset();
    f.rt.page_ready();
    EXPECT_EQ(f.rt.task_count(), 2u);
    drain();
}

TEST(Tasks, ARuntimeEndingWhileTasksAwaitLeavesNothingScheduled) {
    // The tasks hear PageGone from the ending runtime and write a signal
    // that its drawing reads; no redraw may be left for after its end.
    auto out = std::make_shared<std::optional<Signal<std::string>>>();
    {
        // The inner scope ends the fixture while the task still waits. The signal is held outside
        // it, so it can be read afterwards.
        Fixture f([out] {
            if (!*out) *out = make_signal(std::string());
            return div({}, {(*out)->get()});
        });
        spawn(&ask_once, **out);
        EXPECT_EQ(f.rt.task_count(), 1u);
    }
    EXPECT_EQ((*out)->peek(), "error 2 ");
    drain();
}

Task<void> save_twice(Signal<std::string> out) {
    // Named values: g++ 12 mishandles braced temporaries in co_await operands.
    std::string first = "a.txt", second = "b.txt";
    std::vector<std::uint8_t> bytes = {1, 2, 3}, none;
    const SaveOutcome a = co_await save_file(first, bytes);
    const SaveOutcome b = co_await save_file(second, none);
    out.set(std::to_string(int(a)) + std::to_string(int(b)));
}

TEST(Tasks, SaveFileReportsTheHostsOutcome) {
    Fixture f([] { return div(); });
    auto out = make_signal(std::string());
    f.page.save_answer = SaveOutcome::Cancelled;
    spawn(&save_twice, out);
    // One digit for each save, both Cancelled, which is 1. The second save has no bytes and must
    // still reach the host.
    EXPECT_EQ(out.peek(), "11");
    ASSERT_EQ(f.page.saved.size(), 2u);
    EXPECT_EQ(f.page.saved[0].second, (std::vector<std::uint8_t>{1, 2, 3}));
}

// A long-lived script, evaluated again on every page that comes back.
Task<void> listen_on_every_page(Signal<std::vector<std::string>> heard) {
    for (;;) {
        Eval e = eval("for (;;) await new Promise(() => {});");
        for (;;) {
            auto m = co_await e.recv();
            if (!m) {
                if (m.error() != EvalError::PageGone) co_return;
                break;
            }
            heard.update([&](std::vector<std::string>& h) { h.push_back(m->get<std::string>()); });
        }
        heard.update([](std::vector<std::string>& h) { h.push_back("gone"); });
        co_await page_back();
    }
}

TEST(Tasks, ALongLivedScriptStartsAgainOnAPageRestoredAndEndsWithAFreshOne) {
    Fixture f([] { return div({}, {"x"}); });
    auto heard = make_signal(std::vector<std::string>());
    spawn(&listen_on_every_page, heard);
    // Takes the last eval on the given page, so after a restore it reaches the restarted script.
    // what goes into the JSON unescaped, so it must be plain text.
    auto say = [&f](const PageModel& page, const std::string& what) {
        std::uint64_t id = 0;
        for (auto& m : page.messages)
            if (m["t"] == "eval") id = m["id"];
        f.rt.page_message(R"({"t":"msg","id":)" + std::to_string(id) + R"(,"value":")" + what + "\"}");
    };
    say(f.page, "a");

    PageModel back;
    f.rt.attach(&back);  // the page is lost
    EXPECT_EQ(heard.peek(), (std::vector<std::string>{"a", "gone"}));
    // Still one task: it has noted "gone" and now waits in page_back(). page_restored() keeps it
    // and resumes it, whereas page_ready() further down ends it.
    EXPECT_EQ(f.rt.task_count(), 1u);
    f.rt.page_restored();
    // The tree first, then the script again, then its messages.
    ASSERT_EQ(back.messages.size(), 2u);
    EXPECT_EQ(back.messages[0]["t"], "patch");
    EXPECT_EQ(back.messages[1]["t"], "eval");
    say(back, "b");
    EXPECT_EQ(heard.peek(), (std::vector<std::string>{"a", "gone", "b"}));

    // Lost again, and then loaded afresh: the waiting task ends with the
    // old state, the new page gets no script of it.
    PageModel fresh;
    f.rt.attach(&fresh);
    f.rt.page_ready();
    EXPECT_EQ(f.rt.task_count(), 0u);
    EXPECT_EQ(fresh.messages.size(), 1u);
    drain();
}

}  // namespace
