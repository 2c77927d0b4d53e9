#pragma once
// co_await off_thread(fn): runs fn on a thread of its own and resumes the
// awaiting task on the main loop with its result, so that a slow step (a key
// derivation asked for by a package) never freezes the window. A task that
// ends meanwhile (a page load) is not resumed; the thread finishes alone.
#include <glib.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace kiv::player {

template <class T>
struct OffThreadState {
    std::optional<T> result;         // written by the thread before it posts back
    std::coroutine_handle<> waiter;  // main loop only; null once the awaiter is gone
};

template <class F>
class OffThread {
  public:
    using T = std::invoke_result_t<F&>;
    explicit OffThread(F fn) : fn_(std::move(fn)), state_(std::make_shared<OffThreadState<T>>()) {}
    OffThread(const OffThread&) = delete;
    OffThread& operator=(const OffThread&) = delete;
    ~OffThread() { state_->waiter = nullptr; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        state_->waiter = h;
        std::thread([fn = std::move(fn_), state = state_]() mutable {
            state->result.emplace(fn());
            g_idle_add(
                [](gpointer p) -> gboolean {
                    std::unique_ptr<std::shared_ptr<OffThreadState<T>>> s(
                        static_cast<std::shared_ptr<OffThreadState<T>>*>(p));
                    if (auto h = (*s)->waiter) h.resume();
                    return G_SOURCE_REMOVE;
                },
                new std::shared_ptr<OffThreadState<T>>(std::move(state)));
        }).detach();
    }
    T await_resume() { return std::move(*state_->result); }

  private:
    F fn_;
    std::shared_ptr<OffThreadState<T>> state_;
};

template <class F>
OffThread<F> off_thread(F fn) {
    return OffThread<F>(std::move(fn));
}

}  // namespace kiv::player
