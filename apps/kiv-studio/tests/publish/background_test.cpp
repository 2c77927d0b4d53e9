// Work handed to the worker thread comes back on the main loop, in order,
// and a task dropped while its work runs is never resumed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <glib.h>

#include "publish/background.hpp"

namespace kiv::studio {
namespace {

struct Probe {
    std::thread::id worker;
    int value = 0;
};

// A bare coroutine type, so the test owns the frame and can drop it.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return Bare{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> h;
};

OffThread<Probe> probe(int value) {
    return off_thread<Probe>([value] { return Probe{std::this_thread::get_id(), value}; });
}

Bare await_two(std::vector<Probe>* out, GMainLoop* loop) {
    OffThread<Probe> first = probe(1);
    out->push_back(co_await first);
    OffThread<Probe> second = probe(2);
    out->push_back(co_await second);
    g_main_loop_quit(loop);
}

TEST(OffThreadTest, ResultsComeBackOnTheMainLoopInOrder) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<Probe> got;
    Bare task = await_two(&got, loop);
    EXPECT_TRUE(got.empty());  // nothing before the loop runs
    g_main_loop_run(loop);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value, 1);
    EXPECT_EQ(got[1].value, 2);
    EXPECT_NE(got[0].worker, std::this_thread::get_id());
    EXPECT_EQ(got[0].worker, got[1].worker);  // one worker: per-thread engines stay loaded
    task.h.destroy();
    g_main_loop_unref(loop);
}

Bare await_forever(bool* resumed) {
    OffThread<Probe> work = probe(3);
    (void)co_await work;
    *resumed = true;
}

TEST(OffThreadTest, ADroppedTaskIsNotResumed) {
    bool resumed = false;
    std::atomic<bool> ran{false};
    Bare task = await_forever(&resumed);
    task.h.destroy();  // as a page load drops the program's tasks
    // A later job on the same worker runs after the first one's delivery was queued.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    run_on_worker([&ran, loop] {
        ran = true;
        g_idle_add(
            [](gpointer l) {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            },
            loop);
    });
    g_main_loop_run(loop);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(resumed);
    g_main_loop_unref(loop);
}

}  // namespace
}  // namespace kiv::studio
