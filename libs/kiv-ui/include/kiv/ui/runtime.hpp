#pragma once
// The runtime: owns the signals, the tasks and the mounted tree of one page,
// on one thread (the GLib main loop). Data flows one way: an event runs a
// handler, the handler writes signals, the runtime redraws on the next idle
// turn and sends the difference to the page as a patch.
//
// Page messages (JSON texts, one ordered channel each way):
//   page -> program  {"t":"ready","v":1}                      the page loaded (read by the host)
//                    {"t":"event","id":N,"type":T,"gen":G,"seq":S, value, checked, key,
//                     ctrl, shift, alt, meta, data, files:[{name,type,data(Base64)}]}
//                    {"t":"msg","id":E,"value":V}              kiv.send(V) of script E
//                    {"t":"done","id":E,"ok":true,"value":V}   script E returned V
//                    {"t":"done","id":E,"ok":false,"error":X}  script E threw X
//   (a message nested more than 256 deep or holding more than 2^20 values is
//    dropped unread: send long lists in parts; file bytes are one text)
//   program -> page  {"t":"patch","v":1,"gen":G,"seen":S,"ops":[...]}   (ops: see src/tree.cpp)
//                    {"t":"eval","id":E,"src":S}               E = 0: fire and forget
//                    {"t":"send","id":E,"value":V}             to kiv.recv() of script E
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "kiv/ui/eval.hpp"
#include "kiv/ui/host.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"
#include "kiv/ui/task.hpp"

namespace kiv::ui {

// The version of the page messages this runtime speaks.
inline constexpr int protocol_version = 1;

class Runtime {
public:
    using Root = Node (*)();

    // The root component is drawn afresh at every page load, except on a
    // page that comes back after the one before it was lost (page_restored).
    explicit Runtime(Root root);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime most recently made on this thread.
    static Runtime* current();

    // --- for hosts ---
    // Replacing or removing the host ends the page it showed (see page_gone).
    void attach(Host* host);
    // The page has loaded (first time or again): ends the previous page's
    // state and tasks, and mounts the root afresh.
    void page_ready();
    // The page has loaded again after the one before it ended without anyone
    // asking (its process ended): the program's state, tasks and handlers
    // are kept and the tree is sent whole as the new page's first patch, the
    // same node ids again. Then the page effects run again and the tasks
    // waiting in page_back() go on. Before any drawing it is page_ready().
    void page_restored();
    // One message from the page. Malformed or stale messages are dropped.
    void page_message(std::string_view message);
    // The page went away: every await on it ends with PageGone.
    void page_gone();
    // Draws this root instead of the program's from the next page load (a
    // host whose data folder another running instance holds shows so).
    void set_root(Root root);

    // --- for the program ---
    [[nodiscard]] Eval eval(const std::string& script);
    void run_script(const std::string& script);
    Host* host() const;

    // --- for tests and hosts ---
    // Runs a pending redraw now; true when a patch was sent.
    bool flush();
    std::uint64_t generation() const;  // of the last patch sent
    std::size_t task_count() const;
    std::size_t mounted_nodes() const;
    std::uint64_t dropped_messages() const;

private:
    std::unique_ptr<detail::RuntimeImpl> impl_;
};

namespace detail {
// The hook cell at the current position of the component being drawn. A
// cell made by another kind of hook (hooks called in another order than at
// the first drawing) aborts with a message instead of misreading it.
std::shared_ptr<void>& next_hook(const std::type_info& kind);
void add_effect_hook(std::shared_ptr<void>& cell, std::function<void()> fn, bool every_page);
void after_drawing(std::function<void()> fn);
}  // namespace detail

// Hook-style local state: created on the component's first drawing, in the
// order the hooks are called (which must be the same at every drawing), and
// kept while the component stays mounted.
template <std::equality_comparable T>
Signal<T> use_signal(T init) {
    auto& cell = detail::next_hook(typeid(Signal<T>));
    if (!cell) cell = std::make_shared<Signal<T>>(make_signal(std::move(init)));
    return *std::static_pointer_cast<Signal<T>>(cell);
}

// A memo of the component: fn is the first drawing's and is computed again
// only when a signal it read changes, so it reads what may change through
// signals, never through captured props.
template <class F>
auto use_memo(F fn) -> Memo<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    auto& cell = detail::next_hook(typeid(Memo<T>));
    if (!cell)
        cell = std::make_shared<Memo<T>>(std::make_shared<detail::MemoSlot<T>>(
            detail::current_core(), std::function<T()>(std::move(fn))));
    return *std::static_pointer_cast<Memo<T>>(cell);
}

// Runs after the drawing that created it, then after every drawing that
// follows a change of a signal it read. Its own writes do not re-run it.
inline void use_effect(std::function<void()> fn) {
    detail::add_effect_hook(detail::next_hook(typeid(&use_effect)), std::move(fn), false);
}

// An effect on what the tree does not hold (the document's language, the
// page's own listeners): runs as use_effect does, and again on every page
// that comes back with the program's state, which has lost what it did.
inline void use_page_effect(std::function<void()> fn) {
    detail::add_effect_hook(detail::next_hook(typeid(&use_page_effect)), std::move(fn), true);
}

// A callback prop that stays equal across drawings: the first drawing's fn.
template <class... A, class F>
Callback<A...> use_callback(F fn) {
    auto& cell = detail::next_hook(typeid(Callback<A...>));
    if (!cell) cell = std::make_shared<Callback<A...>>(std::move(fn));
    return *std::static_pointer_cast<Callback<A...>>(cell);
}

// Spawns the task once, after the component's first drawing.
template <class F, class... A>
void use_task(F fn, A... args) {
    static_assert(!std::is_class_v<F> || std::is_empty_v<F>,
                  "a coroutine lambda given to use_task must not capture");
    static_assert(detail::params_by_value<F>, "a task's coroutine must take its arguments by value");
    auto& cell = detail::next_hook(typeid(F));
    if (cell) return;
    cell = std::make_shared<int>(0);
    detail::after_drawing([fn, ... args = std::move(args)]() mutable { spawn(fn, std::move(args)...); });
}

}  // namespace kiv::ui
