#pragma once
// The evaluation channel: a script runs in the page as the body of an async
// function in which `await kiv.recv()` takes the next value the program sends
// and `kiv.send(v)` passes a value to the program. Scripts are fixed texts:
// data goes through `send`, never spliced into a script.
#include <coroutine>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace kiv::ui {

enum class EvalError : std::uint8_t {
    Threw,     // the script threw (or did not compile); error_text() says what
    Ended,     // recv: the script returned and every message was taken
    PageGone,  // the page went away (reload, closed window, lost connection)
};

using Json = nlohmann::json;

namespace detail {
struct RuntimeImpl;
struct EvalState {
    std::uint64_t id = 0;
    std::deque<Json> inbox;
    bool done = false;
    std::expected<Json, EvalError> result{std::unexpect, EvalError::PageGone};
    std::string error_text;
    std::coroutine_handle<> recv_waiter;
    std::coroutine_handle<> join_waiter;
    void finish(std::expected<Json, EvalError> r);  // resumes the waiters
    void deliver(Json v);
};
}  // namespace detail

class Eval {
public:
    explicit Eval(std::shared_ptr<detail::EvalState> s) : s_(std::move(s)) {}

    // Passes a value to the script's next `kiv.recv()`; dropped once the
    // script has ended.
    void send(const Json& value) const;

    struct Recv {
        std::shared_ptr<detail::EvalState> s;
        explicit Recv(std::shared_ptr<detail::EvalState> st) : s(std::move(st)) {}
        Recv(const Recv&) = delete;
        Recv& operator=(const Recv&) = delete;
        ~Recv();
        bool await_ready() const noexcept { return !s->inbox.empty() || s->done; }
        void await_suspend(std::coroutine_handle<> h);
        std::expected<Json, EvalError> await_resume();
    };
    struct Join {
        std::shared_ptr<detail::EvalState> s;
        explicit Join(std::shared_ptr<detail::EvalState> st) : s(std::move(st)) {}
        Join(const Join&) = delete;
        Join& operator=(const Join&) = delete;
        ~Join();
        bool await_ready() const noexcept { return s->done; }
        void await_suspend(std::coroutine_handle<> h);
        std::expected<Json, EvalError> await_resume() { return s->result; }
    };

    // The next value the script sent; messages queue while nobody awaits.
    [[nodiscard]] Recv recv() const { return Recv(s_); }
    // The script's return value.
    [[nodiscard]] Join join() const { return Join(s_); }
    bool done() const { return s_->done; }
    const std::string& error_text() const { return s_->error_text; }

private:
    std::shared_ptr<detail::EvalState> s_;
};

// co_await page_back(): after a script ended with PageGone, waits until the
// page is up again with the program's state (Runtime::page_restored); at
// once while a page is up. A long-lived script is evaluated again after it,
// so that its listeners and messages carry on in the new page. A page loaded
// afresh ends the waiting task with the rest of the old state.
class PageBack {
public:
    PageBack() = default;
    PageBack(const PageBack&) = delete;
    PageBack& operator=(const PageBack&) = delete;
    ~PageBack();
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

    // For the runtime: resumes the task once the page is back.
    void resume();

private:
    detail::RuntimeImpl* rt_ = nullptr;  // the runtime it waits on
    std::coroutine_handle<> h_;
};
[[nodiscard]] inline PageBack page_back() { return {}; }

// Evaluates a script in the page of Runtime::current().
[[nodiscard]] Eval eval(const std::string& script);
// Fire and forget: scripts run in call order, their failures ignored.
void run_script(const std::string& script);

}  // namespace kiv::ui
