#pragma once
// Work that would freeze the window (key derivations, sealing) run on a
// thread of its own while the task that awaits it stays on the main loop:
// the page keeps painting its busy line and handling events meanwhile.
//
// The work gets its inputs by value and touches no signal, no node and no
// runtime: it computes a value, which the awaiting task receives back on the
// main loop. When the task is dropped before the work ends (a page load), the
// result is dropped with the worker.
//
// One worker thread serves the whole program's work, one job after the other:
// the highlighter and the formula converter it loads for a first publication
// stay loaded for the next (they are kept per thread). Writes to the store
// have a thread of their own, so that a draft is never held behind a seal.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <glib.h>

namespace kiv::studio {

enum class Lane : unsigned char { Work, Store };

// Queues `job` on the lane's worker thread, started at the first call.
void run_on_worker(std::function<void()> job, Lane lane = Lane::Work);

template <class T>
class OffThread {
  public:
    explicit OffThread(std::function<T()> work, Lane lane) : work_(std::move(work)), lane_(lane) {}
    OffThread(const OffThread&) = delete;
    OffThread& operator=(const OffThread&) = delete;
    ~OffThread() {
        if (state_) state_->awaiter = nullptr;  // main loop only: the result has no one to go to
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        state_ = std::make_shared<State>();
        state_->awaiter = h;
        run_on_worker([state = state_, work = std::move(work_)]() mutable {
            state->result.emplace(work());
            // g_idle_add is safe from any thread; the main loop wakes up for it.
            g_idle_add(&OffThread::deliver, new std::shared_ptr<State>(std::move(state)));
        }, lane_);
    }
    T await_resume() { return std::move(*state_->result); }

  private:
    struct State {
        std::coroutine_handle<> awaiter;
        std::optional<T> result;
    };
    static gboolean deliver(gpointer data) {
        std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
        const std::coroutine_handle<> h = (*held)->awaiter;
        if (h) h.resume();
        return G_SOURCE_REMOVE;
    }

    std::function<T()> work_;
    Lane lane_;
    std::shared_ptr<State> state_;
};

// co_await off_thread<T>([inputs by value] { return ...; })
template <class T, class F>
OffThread<T> off_thread(F work, Lane lane = Lane::Work) {
    return OffThread<T>(std::function<T()>(std::move(work)), lane);
}

}  // namespace kiv::studio
