#pragma once
// Coroutine tasks on the main loop. A spawned task belongs to the runtime,
// not to the component that started it, and lives until it returns (or until
// a page load starts the program's state anew).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace kiv::ui {

template <class T = void>
class Task;

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    // Set for a spawned task: called once it has returned, to free it.
    void (*on_done)(std::uint64_t id) = nullptr;
    std::uint64_t id = 0;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.continuation) return p.continuation;
            if (p.on_done) p.on_done(p.id);  // destroys this frame
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> result;
    Task<T> get_return_object();
    void return_value(T v) { result.emplace(std::move(v)); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object();
    void return_void() {}
};

void adopt_task(std::coroutine_handle<Promise<void>> h);
void assert_no_open_write();

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    ~Task() {
        if (h_) h_.destroy();
    }

    // Awaiting a task starts it and resumes the awaiter when it returns.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) noexcept {
        h_.promise().continuation = awaiter;
        return h_;
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().result);
    }

    std::coroutine_handle<promise_type> release() { return std::exchange(h_, nullptr); }

private:
    std::coroutine_handle<promise_type> h_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace detail

namespace detail {
// Whether every parameter of a coroutine function is taken by value: a
// reference parameter would point at spawn's own copy, gone once the task
// first suspends. Functions whose parameters cannot be seen (generic
// lambdas) are let through.
template <class F>
struct ParamsByValue : std::true_type {};
template <class R, class... P>
struct ParamsByValue<R (*)(P...)> : std::bool_constant<(!std::is_reference_v<P> && ...)> {};
template <class R, class... P>
struct ParamsByValue<R (*)(P...) noexcept> : ParamsByValue<R (*)(P...)> {};
template <class R, class C, class... P>
struct ParamsByValue<R (C::*)(P...) const> : ParamsByValue<R (*)(P...)> {};
template <class R, class C, class... P>
struct ParamsByValue<R (C::*)(P...) const noexcept> : ParamsByValue<R (*)(P...)> {};
template <class F>
    requires std::is_class_v<F> && requires { &F::operator(); }
struct ParamsByValue<F> : ParamsByValue<decltype(&F::operator())> {};
template <class F>
inline constexpr bool params_by_value = ParamsByValue<std::decay_t<F>>::value;
}  // namespace detail

// Starts `fn(args...)` on the main loop, running it up to its first await.
// The arguments are copied into the coroutine frame; `fn` must take them by
// value and, when it is a lambda, capture nothing (its captures would die
// when spawn returns).
template <class F, class... A>
void spawn(F fn, A... args) {
    static_assert(!std::is_class_v<F> || std::is_empty_v<F>,
                  "a coroutine lambda given to spawn must not capture");
    static_assert(detail::params_by_value<F>, "a spawned coroutine must take its arguments by value");
    detail::adopt_task(std::invoke(fn, std::move(args)...).release());
}

// Resumes after `ms` milliseconds of the main loop.
class Sleep {
public:
    explicit Sleep(unsigned ms) : ms_(ms) {}
    Sleep(const Sleep&) = delete;
    Sleep& operator=(const Sleep&) = delete;
    ~Sleep();
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() noexcept {}

private:
    static int fire(void* self);
    unsigned ms_;
    unsigned source_ = 0;
    std::coroutine_handle<> h_;
};

inline Sleep sleep(unsigned ms) { return Sleep(ms); }

}  // namespace kiv::ui
