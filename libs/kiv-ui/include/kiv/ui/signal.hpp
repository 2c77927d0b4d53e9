#pragma once
// Signals and memos: small copyable handles to reactive cells of the runtime.
// Reading one while a component draws (or a memo or an effect runs) makes it
// run again when the cell changes; an equal `set` wakes nobody.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kiv::ui {

class Runtime;

namespace detail {

using ObserverId = std::uint64_t;

// The runtime as cells see it; outlives the runtime so that a handle kept
// past it is inert instead of dangling.
struct RuntimeImpl;
struct Core {
    RuntimeImpl* rt = nullptr;
};

struct SlotBase : std::enable_shared_from_this<SlotBase> {
    std::shared_ptr<Core> core;
    std::uint64_t version = 0;
    std::vector<ObserverId> observers;
    virtual ~SlotBase() = default;
    void track();    // the running observer depends on this cell
    void changed();  // wakes every observer of this cell
};

template <class T>
struct Slot : SlotBase {
    T value;
    explicit Slot(T v) : value(std::move(v)) {}
};

// Something that runs again when a cell it read has changed.
struct Observer {
    std::shared_ptr<Core> core;
    ObserverId oid = 0;
    std::vector<std::weak_ptr<SlotBase>> deps;
    explicit Observer(std::shared_ptr<Core> c);
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    virtual ~Observer();
    virtual void stale() = 0;
    // Runs fn with this observer collecting the cells it reads afresh.
    void run_tracked(const std::function<void()>& fn);
};

std::shared_ptr<Core> current_core();  // of Runtime::current(); aborts without one
void begin_write(const std::shared_ptr<Core>& core);
void end_write(const std::shared_ptr<Core>& core);

}  // namespace detail

// Write access to a signal's value, held for one change and released once;
// never held across an await. Observers wake when it is released.
template <class T>
class Write {
public:
    explicit Write(std::shared_ptr<detail::Slot<T>> s) : s_(std::move(s)) { detail::begin_write(s_->core); }
    Write(Write&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    Write& operator=(Write&&) = delete;
    ~Write() {
        if (!s_) return;
        detail::end_write(s_->core);
        s_->changed();
    }
    T& operator*() const { return s_->value; }
    T* operator->() const { return &s_->value; }

private:
    std::shared_ptr<detail::Slot<T>> s_;
};

template <std::equality_comparable T>
class Signal {
public:
    explicit Signal(std::shared_ptr<detail::Slot<T>> s) : s_(std::move(s)) {}

    // The value; records the dependency of the running component or effect.
    const T& get() const {
        s_->track();
        return s_->value;
    }
    // The value without recording a dependency.
    const T& peek() const { return s_->value; }
    // No-op when equal to the current value.
    void set(T v) const {
        if (s_->value == v) return;
        s_->value = std::move(v);
        s_->changed();
    }
    // Changes the value in place for the whole callback; wakes once.
    template <class F>
    void update(F&& fn) const {
        Write<T> w(s_);
        std::forward<F>(fn)(*w);
    }
    [[nodiscard]] Write<T> write() const { return Write<T>(s_); }
    std::uint64_t version() const { return s_->version; }
    bool operator==(const Signal& o) const { return s_ == o.s_; }

private:
    std::shared_ptr<detail::Slot<T>> s_;
};

// A signal not tied to a component (a program's own state, tests).
template <std::equality_comparable T>
Signal<T> make_signal(T init) {
    auto s = std::make_shared<detail::Slot<T>>(std::move(init));
    s->core = detail::current_core();
    return Signal<T>(std::move(s));
}

namespace detail {
template <class T>
struct MemoSlot final : Observer, Slot<T> {
    std::function<T()> fn;
    MemoSlot(std::shared_ptr<Core> c, std::function<T()> f)
        : Observer(c), Slot<T>(first_value(*this, f)), fn(std::move(f)) {
        this->Slot<T>::core = std::move(c);
    }
    // Memos are pure and cheap: recomputed as soon as a cell they read
    // changes, and their dependents woken only when the value differs.
    void stale() override {
        bool differs = false;
        run_tracked([&] {
            T next = fn();
            if (!(next == this->value)) {
                this->value = std::move(next);
                differs = true;
            }
        });
        if (differs) this->changed();
    }

private:
    static T first_value(Observer& self, const std::function<T()>& f) {
        std::optional<T> v;
        self.run_tracked([&] { v.emplace(f()); });
        return std::move(*v);
    }
};
}  // namespace detail

template <std::equality_comparable T>
class Memo {
public:
    explicit Memo(std::shared_ptr<detail::MemoSlot<T>> s) : s_(std::move(s)) {}
    const T& get() const {
        s_->track();
        return s_->value;
    }
    bool operator==(const Memo& o) const { return s_ == o.s_; }

private:
    std::shared_ptr<detail::MemoSlot<T>> s_;
};

}  // namespace kiv::ui
