#include "kiv/ui/runtime.hpp"

#include "kiv/ui/media.hpp"

#include <glib.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "kiv/ui/base64.hpp"
#include "message_json.hpp"
#include "mounted.hpp"

namespace kiv::ui {

namespace {
thread_local Runtime* current_runtime = nullptr;
thread_local detail::RuntimeImpl* current_impl = nullptr;
}  // namespace

// ---------------------------------------------------------------------------
// Reactive core

namespace detail {
struct RuntimeImpl {
    Runtime* self = nullptr;
    Runtime::Root root = nullptr;
    Host* host = nullptr;
    std::shared_ptr<detail::Core> core = std::make_shared<detail::Core>();

    std::unordered_map<detail::ObserverId, detail::Observer*> observers;
    detail::ObserverId next_oid = 1;
    detail::Observer* tracking = nullptr;
    detail::Instance* drawing = nullptr;
    int open_writes = 0;

    detail::Tree tree;

    bool ready = false;
    unsigned idle_source = 0;
    std::uint64_t gen = 0;
    std::uint64_t dropped = 0;
    std::uint64_t last_seq = 0;  // of the last event read

    std::vector<detail::EffectHook*> effects;  // in creation order
    std::vector<std::function<void()>> post_draw;

    std::map<std::uint64_t, std::coroutine_handle<detail::Promise<void>>> tasks;
    std::uint64_t next_task = 1;

    std::unordered_map<std::uint64_t, std::weak_ptr<detail::EvalState>> evals;
    std::uint64_t next_eval = 1;

    std::vector<PageBack*> page_waiters;  // in the order they began to wait

    void schedule();
    bool flush();
    void send(const Json& msg);
    void send_text(const std::string& text);
    void run_effects();
    void end_page_state();
    void mount_root();
    void restore_page();
    void handle_event(const Json& msg);
    void handle_eval_message(Json& msg, bool done);
};
}  // namespace detail

namespace detail {

std::shared_ptr<Core> current_core() {
    if (!current_impl) {
        std::fputs("kiv-ui: no runtime on this thread\n", stderr);
        std::abort();
    }
    return current_impl->core;
}

void begin_write(const std::shared_ptr<Core>& core) {
    if (core->rt) ++core->rt->open_writes;
}
void end_write(const std::shared_ptr<Core>& core) {
    if (core->rt) --core->rt->open_writes;
}

void SlotBase::track() {
    if (!core->rt) return;
    auto* rt = core->rt;
    Observer* o = rt->tracking;
    if (!o) return;
    if (std::find(observers.begin(), observers.end(), o->oid) != observers.end()) return;
    observers.push_back(o->oid);
    o->deps.push_back(weak_from_this());
}

void SlotBase::changed() {
    ++version;
    if (!core->rt) return;
    auto* rt = core->rt;
    const std::vector<ObserverId> ids = observers;
    for (ObserverId id : ids) {
        auto it = rt->observers.find(id);
        if (it != rt->observers.end()) it->second->stale();
    }
    std::erase_if(observers, [rt](ObserverId id) { return !rt->observers.contains(id); });
}

Observer::Observer(std::shared_ptr<Core> c) : core(std::move(c)) {
    if (!core->rt) return;
    auto* rt = core->rt;
    oid = rt->next_oid++;
    rt->observers.emplace(oid, this);
}

Observer::~Observer() {
    // Off the lists of the cells it read, which may live much longer.
    for (auto& w : deps) {
        if (auto s = w.lock()) std::erase(s->observers, oid);
    }
    if (!core->rt) return;
    auto* rt = core->rt;
    rt->observers.erase(oid);
    if (rt->tracking == this) rt->tracking = nullptr;
}

void Observer::run_tracked(const std::function<void()>& fn) {
    for (auto& w : deps) {
        if (auto s = w.lock()) std::erase(s->observers, oid);
    }
    deps.clear();
    if (!core->rt) {
        fn();
        return;
    }
    auto* rt = core->rt;
    Observer* prev = rt->tracking;
    rt->tracking = this;
    fn();
    rt->tracking = prev;
}

// A component instance: its hooks, its props and the cells its drawing read.
void Instance::stale() {
    if (dirty) return;
    dirty = true;
    for (MNode* m = node; m; m = m->parent) {
        if (m->dirty_below) break;
        m->dirty_below = true;
    }
    if (core->rt) core->rt->schedule();
}

EffectHook::EffectHook(std::shared_ptr<Core> c, std::function<void()> f, bool page)
    : Observer(std::move(c)), fn(std::move(f)), every_page(page) {
    if (core->rt) core->rt->effects.push_back(this);
}
EffectHook::~EffectHook() {
    if (core->rt) std::erase(core->rt->effects, this);
}
void EffectHook::stale() {
    if (running || pending) return;
    pending = true;
    if (core->rt) core->rt->schedule();
}

std::shared_ptr<void>& next_hook(const std::type_info& kind) {
    detail::RuntimeImpl* rt = current_impl;
    if (!rt || !rt->drawing) {
        std::fputs("kiv-ui: a hook was called outside a component's drawing\n", stderr);
        std::abort();
    }
    Instance& inst = *rt->drawing;
    if (inst.hook_pos == inst.hooks.size()) {
        inst.hooks.emplace_back();
        inst.hook_kinds.push_back(&kind);
    } else if (*inst.hook_kinds[inst.hook_pos] != kind) {
        std::fputs("kiv-ui: hooks called in another order than at the component's first drawing\n", stderr);
        std::abort();
    }
    return inst.hooks[inst.hook_pos++];
}

void add_effect_hook(std::shared_ptr<void>& cell, std::function<void()> fn, bool every_page) {
    if (cell) {
        // Keep the latest closure; it runs only when a cell it read changed.
        std::static_pointer_cast<EffectHook>(cell)->fn = std::move(fn);
        return;
    }
    cell = std::make_shared<EffectHook>(current_core(), std::move(fn), every_page);
}

void after_drawing(std::function<void()> fn) {
    if (current_impl) current_impl->post_draw.push_back(std::move(fn));
}

void adopt_task(std::coroutine_handle<Promise<void>> h) {
    detail::RuntimeImpl* rt = current_impl;
    if (!rt || !h) {
        if (h) h.destroy();
        return;
    }
    const std::uint64_t id = rt->next_task++;
    h.promise().id = id;
    h.promise().on_done = [](std::uint64_t done_id) {
        detail::RuntimeImpl* r = current_impl;
        if (!r) return;
        auto it = r->tasks.find(done_id);
        if (it == r->tasks.end()) return;
        auto handle = it->second;
        r->tasks.erase(it);
        handle.destroy();
    };
    rt->tasks.emplace(id, h);
    h.resume();
}

void assert_no_open_write() {
    // A write access held across an await would let other tasks and the
    // drawing see a value half changed.
    assert(!current_impl || current_impl->open_writes == 0);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Scheduling and patches

void detail::RuntimeImpl::schedule() {
    if (idle_source || !ready) return;
    // Ahead of the toolkit's own idle work (layout, drawing), so that a
    // patch leaves before the window redraws; writes of one handler still
    // coalesce, since the handler runs to its end first.
    idle_source = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer p) -> gboolean {
            auto* impl = static_cast<detail::RuntimeImpl*>(p);
            impl->idle_source = 0;
            impl->flush();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void detail::RuntimeImpl::send(const Json& msg) {
    if (host) host->send_to_page(detail::dump_message(msg));
}

void detail::RuntimeImpl::send_text(const std::string& text) {
    if (host) host->send_to_page(text);
}

bool detail::RuntimeImpl::flush() {
    if (idle_source) {
        g_source_remove(idle_source);
        idle_source = 0;
    }
    if (!ready) return false;
    Runtime* prev_rt = current_runtime;
    detail::RuntimeImpl* prev_impl = current_impl;
    current_runtime = self;
    current_impl = this;

    tree.redraw();
    bool sent = false;
    if (!tree.ops.empty()) {
        ++gen;
        // Written around the operations' own text, members in the order a
        // JSON object of them is written.
        std::string msg = "{\"gen\":" + std::to_string(gen) + ",\"ops\":";
        msg += tree.ops.take();
        msg += ",\"seen\":" + std::to_string(last_seq) + ",\"t\":\"patch\",\"v\":" +
               std::to_string(protocol_version) + "}";
        send_text(msg);
        sent = true;
    }
    run_effects();

    current_runtime = prev_rt;
    current_impl = prev_impl;
    return sent;
}

void detail::RuntimeImpl::run_effects() {
    // Effects and first-drawing tasks run once the patch is on its way, so
    // that the scripts they evaluate act on the page as drawn.
    const std::vector<detail::EffectHook*> list = effects;
    for (detail::EffectHook* e : list) {
        if (std::find(effects.begin(), effects.end(), e) == effects.end()) continue;
        if (!e->pending) continue;
        e->pending = false;
        e->running = true;
        auto fn = e->fn;
        e->run_tracked(fn);
        e->running = false;
    }
    auto actions = std::move(post_draw);
    post_draw.clear();
    for (auto& a : actions) a();
}

void detail::RuntimeImpl::end_page_state() {
    // Awaits on the old page end first, so that tasks see PageGone; then
    // whatever is still suspended belongs to a state that no longer exists.
    auto list = evals;
    evals.clear();
    for (auto& [id, w] : list) {
        if (auto s = w.lock()) s->finish(std::unexpected(EvalError::PageGone));
    }
}

void detail::RuntimeImpl::mount_root() {
    // A page load starts the program's state anew.
    auto old_tasks = std::move(tasks);
    tasks.clear();
    for (auto& [id, h] : old_tasks) h.destroy();
    tree.reset();
    post_draw.clear();
    gen = 0;
    last_seq = 0;
    ready = true;
    tree.mount_root(component(root));
}

void detail::RuntimeImpl::restore_page() {
    // The new page holds nothing: the tree goes whole, with whatever changed
    // while no page was up drawn after it in the same patch. Its events are
    // numbered from the start again.
    tree.resend();
    last_seq = 0;
    ready = true;
    for (detail::EffectHook* e : effects)
        if (e->every_page) e->pending = true;
    flush();
    // Resumed after the patch, so that the scripts they evaluate again find
    // the page drawn; one that starts waiting meanwhile goes on at once. A
    // task resumed may end others: each is taken off the list before it goes.
    while (ready && !page_waiters.empty()) {
        PageBack* w = page_waiters.front();
        page_waiters.erase(page_waiters.begin());
        w->resume();
    }
}

// ---------------------------------------------------------------------------
// Runtime

Runtime::Runtime(Root root) : impl_(std::make_unique<detail::RuntimeImpl>()) {
    impl_->self = this;
    impl_->root = root;
    impl_->core->rt = impl_.get();
    impl_->tree.core = impl_->core;
    impl_->tree.drawing = &impl_->drawing;
    current_runtime = this;
    current_impl = impl_.get();
}

void Runtime::set_root(Root root) { impl_->root = root; }

Runtime::~Runtime() {
    Runtime* prev_rt = current_runtime;
    detail::RuntimeImpl* prev_impl = current_impl;
    current_runtime = this;
    current_impl = impl_.get();
    // Not ready: tasks that hear PageGone below and write signals must not
    // schedule a redraw for after this runtime is gone.
    impl_->ready = false;
    if (impl_->idle_source) g_source_remove(impl_->idle_source);
    impl_->idle_source = 0;
    impl_->end_page_state();
    auto tasks = std::move(impl_->tasks);
    impl_->tasks.clear();
    for (auto& [id, h] : tasks) h.destroy();
    impl_->tree.reset();
    impl_->core->rt = nullptr;
    if (prev_rt == this) {
        current_runtime = nullptr;
        current_impl = nullptr;
    } else {
        current_runtime = prev_rt;
        current_impl = prev_impl;
    }
}

Runtime* Runtime::current() { return current_runtime; }

void Runtime::attach(Host* host) {
    // A host that leaves (or is replaced) takes its page with it: the awaits
    // on that page end, and what they do next finds the new host.
    Host* old = std::exchange(impl_->host, host);
    if (old && old != host && impl_->ready) page_gone();
}
Host* Runtime::host() const { return impl_->host; }

void Runtime::page_ready() {
    current_runtime = this;
    current_impl = impl_.get();
    impl_->ready = false;
    drop_handed_over();  // an earlier page's files, never claimed
    impl_->end_page_state();
    impl_->mount_root();
    impl_->flush();
}

void Runtime::page_restored() {
    current_runtime = this;
    current_impl = impl_.get();
    if (impl_->tree.container.kids.empty()) {
        page_ready();
        return;
    }
    impl_->ready = false;
    drop_handed_over();
    impl_->end_page_state();
    impl_->restore_page();
}

void Runtime::page_gone() {
    current_runtime = this;
    current_impl = impl_.get();
    impl_->ready = false;
    drop_handed_over();
    if (impl_->idle_source) {
        g_source_remove(impl_->idle_source);
        impl_->idle_source = 0;
    }
    impl_->end_page_state();
}

bool Runtime::flush() { return impl_->flush(); }
std::uint64_t Runtime::generation() const { return impl_->gen; }
std::size_t Runtime::task_count() const { return impl_->tasks.size(); }
std::size_t Runtime::mounted_nodes() const { return impl_->tree.nodes.size(); }
std::uint64_t Runtime::dropped_messages() const { return impl_->dropped; }

// ---------------------------------------------------------------------------
// Messages from the page

namespace {
const Json* field(const Json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}
bool read_bool(const Json& obj, const char* name) {
    const Json* f = field(obj, name);
    return f && f->is_boolean() && f->get<bool>();
}
std::optional<std::string> read_text(const Json& obj, const char* name) {
    const Json* f = field(obj, name);
    if (!f) return std::string();
    if (!f->is_string()) return std::nullopt;
    return f->get<std::string>();
}
// Values of the page are copied and written out by recursive code (and by
// the program's own handlers), so a message nested deeper than any real one
// is refused before it is parsed instead of exhausting the stack later. A
// parsed value costs tens of bytes where its text costs two, so the count
// of values is bounded too (file bytes travel as one long string). Values
// are counted as the parser makes them: every array and object, every text
// that is not a member name, every number, true, false and null.
constexpr int max_message_depth = 256;
constexpr std::size_t max_message_values = std::size_t(1) << 20;
bool json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool scalar_byte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '+' || c == '.';
}
bool too_deep_or_too_many(std::string_view text) {
    int depth = 0;
    std::size_t values = 0;
    bool in_scalar = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (scalar_byte(c)) {
            if (!in_scalar && ++values > max_message_values) return true;
            in_scalar = true;
            continue;
        }
        in_scalar = false;
        if (c == '"') {
            i = detail::text_end(text, i);
            std::size_t next = i + 1;
            while (next < text.size() && json_space(text[next])) ++next;
            if (next < text.size() && text[next] == ':') continue;  // a member name
            if (++values > max_message_values) return true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_message_depth || ++values > max_message_values) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
std::optional<std::uint64_t> read_id(const Json& obj, const char* name) {
    const Json* f = field(obj, name);
    if (!f || !f->is_number_unsigned()) return std::nullopt;
    return f->get<std::uint64_t>();
}
}  // namespace

void Runtime::page_message(std::string_view message) {
    current_runtime = this;
    current_impl = impl_.get();
    if (!impl_->ready) {
        ++impl_->dropped;
        return;
    }
    if (too_deep_or_too_many(message)) {
        ++impl_->dropped;
        return;
    }
    Json msg = detail::parse_message(message);
    if (msg.is_discarded() || !msg.is_object()) {
        ++impl_->dropped;
        return;
    }
    const Json* t = field(msg, "t");
    if (!t || !t->is_string()) {
        ++impl_->dropped;
        return;
    }
    const std::string& kind = t->get_ref<const std::string&>();
    if (kind == "event") {
        impl_->handle_event(msg);
    } else if (kind == "msg") {
        impl_->handle_eval_message(msg, false);
    } else if (kind == "done") {
        impl_->handle_eval_message(msg, true);
    } else {
        ++impl_->dropped;
    }
}

namespace {
// The files an event names, claimed and let go: an event dropped unread
// leaves nothing of them waiting.
void let_go_of_files(const Json& msg) {
    const Json* files = msg.is_object() ? field(msg, "files") : nullptr;
    if (!files || !files->is_array()) return;
    for (const Json& f : *files)
        if (const Json* fid = f.is_object() ? field(f, "upload") : nullptr; fid && fid->is_string())
            (void)take_handed_over(fid->get_ref<const std::string&>());
}
}  // namespace

void detail::RuntimeImpl::handle_event(const Json& msg) {
    const auto id = read_id(msg, "id");
    const auto gen_seen = read_id(msg, "gen");
    auto type = read_text(msg, "type");
    auto value = read_text(msg, "value");
    auto key = read_text(msg, "key");
    auto drag = read_text(msg, "data");
    if (!id || !gen_seen || !type || type->empty() || !value || !key || !drag || *gen_seen > gen) {
        ++dropped;
        let_go_of_files(msg);
        return;
    }
    detail::MNode* m = tree.find(static_cast<NodeId>(*id));
    if (!m || *id > 0xffffffffu || m->kind != NodeKind::Element) {
        ++dropped;  // the node is gone: the event came for an older page state
        let_go_of_files(msg);
        return;
    }
    Event ev;
    ev.type = std::move(*type);
    ev.target = static_cast<NodeId>(*id);
    ev.value = std::move(*value);
    ev.checked = read_bool(msg, "checked");
    ev.key = std::move(*key);
    ev.ctrl = read_bool(msg, "ctrl");
    ev.shift = read_bool(msg, "shift");
    ev.alt = read_bool(msg, "alt");
    ev.meta = read_bool(msg, "meta");
    ev.drag_data = std::move(*drag);
    if (const Json* files = field(msg, "files")) {
        if (!files->is_array()) {
            ++dropped;
            return;
        }
        for (const Json& f : *files) {
            if (!f.is_object()) {
                ++dropped;
                let_go_of_files(msg);
                return;
            }
            auto fname = read_text(f, "name");
            auto ftype = read_text(f, "type");
            // The page hands the bytes over to the host and names them by the
            // id the host gave; "data" (Base64, read in place) is the form
            // that programs' own tests send. A file the page could not read or
            // hand over comes with no bytes.
            const Json* fid = field(f, "upload");
            const Json* fdata = field(f, "data");
            if (!fname || !ftype || (fid && !fid->is_string()) || (fdata && !fdata->is_string())) {
                ++dropped;
                let_go_of_files(msg);
                return;
            }
            std::optional<std::vector<std::uint8_t>> bytes;
            if (fid) {
                bytes = take_handed_over(fid->get_ref<const std::string&>());
                if (!bytes) bytes.emplace();
            } else {
                bytes = base64_decode(fdata ? std::string_view(fdata->get_ref<const std::string&>())
                                            : std::string_view());
                if (!bytes) {
                    ++dropped;
                    let_go_of_files(msg);
                    return;
                }
            }
            ev.files.push_back(FileData{std::move(*fname), std::move(*ftype), std::move(*bytes)});
        }
    }
    if (const auto seq = read_id(msg, "seq")) last_seq = std::max(last_seq, *seq);
    tree.note_event_state(*m, ev);
    const Handler* found = tree.handler_for(*m, ev.type);
    if (found && *found) {
        const Handler h = *found;
        h(ev);
    }
    // Controls the event touched are re-asserted even when nothing changed.
    schedule();
}

void detail::RuntimeImpl::handle_eval_message(Json& msg, bool done) {
    const auto id = read_id(msg, "id");
    if (!id) {
        ++dropped;
        return;
    }
    auto it = evals.find(*id);
    if (it == evals.end()) {
        ++dropped;
        return;
    }
    auto s = it->second.lock();
    if (!s) {
        evals.erase(it);
        return;
    }
    // The value is moved out of the message: it can hold a file's bytes.
    auto take_value = [&msg] {
        auto v = msg.find("value");
        return v == msg.end() ? Json() : std::move(*v);
    };
    if (!done) {
        s->deliver(take_value());
        return;
    }
    evals.erase(it);
    if (read_bool(msg, "ok")) {
        s->finish(take_value());
        return;
    }
    auto err = read_text(msg, "error");
    s->error_text = err ? *err : std::string("error");
    s->finish(std::unexpected(EvalError::Threw));
}

// ---------------------------------------------------------------------------
// Evaluation channel

Eval Runtime::eval(const std::string& script) {
    auto s = std::make_shared<detail::EvalState>();
    s->id = impl_->next_eval++;
    if (!impl_->ready) {
        // Failed on a later turn, so that a task retrying at once cannot
        // spin without ever giving the main loop back.
        auto* later = new std::shared_ptr<detail::EvalState>(s);
        g_idle_add(
            [](gpointer p) -> gboolean {
                auto* state = static_cast<std::shared_ptr<detail::EvalState>*>(p);
                (*state)->finish(std::unexpected(EvalError::PageGone));
                delete state;
                return G_SOURCE_REMOVE;
            },
            later);
        return Eval(s);
    }
    impl_->evals.emplace(s->id, s);
    if (!impl_->host || !impl_->host->evaluate(s->id, script))
        impl_->send(Json{{"t", "eval"}, {"id", s->id}, {"src", script}});
    return Eval(s);
}

void Runtime::run_script(const std::string& script) {
    if (!impl_->ready) return;
    if (!impl_->host || !impl_->host->evaluate(0, script)) impl_->send(Json{{"t", "eval"}, {"id", 0}, {"src", script}});
}

Eval eval(const std::string& script) {
    Runtime* rt = Runtime::current();
    if (!rt) {
        auto s = std::make_shared<detail::EvalState>();
        s->done = true;
        return Eval(s);
    }
    return rt->eval(script);
}

void run_script(const std::string& script) {
    if (Runtime* rt = Runtime::current()) rt->run_script(script);
}

namespace detail {
void EvalState::deliver(Json v) {
    if (done) return;
    inbox.push_back(std::move(v));
    if (auto h = std::exchange(recv_waiter, nullptr)) h.resume();
}
void EvalState::finish(std::expected<Json, EvalError> r) {
    if (done) return;
    done = true;
    result = std::move(r);
    // Resuming may free this state (the last Eval was in a frame that ends).
    auto keep = std::exchange(recv_waiter, nullptr);
    auto join = std::exchange(join_waiter, nullptr);
    if (keep) keep.resume();
    if (join) join.resume();
}
}  // namespace detail

PageBack::~PageBack() {
    if (rt_) std::erase(rt_->page_waiters, this);
}
bool PageBack::await_ready() const noexcept { return current_impl && current_impl->ready; }
void PageBack::await_suspend(std::coroutine_handle<> h) {
    detail::assert_no_open_write();
    // Without a runtime no page comes back: the task is never resumed.
    h_ = h;
    rt_ = current_impl;
    if (rt_) rt_->page_waiters.push_back(this);
}
void PageBack::resume() {
    rt_ = nullptr;
    if (auto h = std::exchange(h_, nullptr)) h.resume();
}

void Eval::send(const Json& value) const {
    if (s_->done) return;
    if (auto* rt = Runtime::current()) {
        (void)rt;
        if (current_impl && current_impl->ready) {
            // {"id":...,"t":"send","value":...}, the members in the order a JSON
            // object keeps them, written around the value in place rather
            // than copying the value (it can be a file's bytes) into a
            // message first.
            std::string text = "{\"id\":" + std::to_string(s_->id) + ",\"t\":\"send\",\"value\":";
            detail::append_message(value, text);
            text += '}';
            current_impl->send_text(text);
        }
    }
}

Eval::Recv::~Recv() {
    if (s && s->recv_waiter) s->recv_waiter = nullptr;
}
void Eval::Recv::await_suspend(std::coroutine_handle<> h) {
    detail::assert_no_open_write();
    s->recv_waiter = h;
}
std::expected<Json, EvalError> Eval::Recv::await_resume() {
    s->recv_waiter = nullptr;
    if (!s->inbox.empty()) {
        Json v = std::move(s->inbox.front());
        s->inbox.pop_front();
        return v;
    }
    if (!s->result.has_value()) return std::unexpected(s->result.error());
    return std::unexpected(EvalError::Ended);
}

Eval::Join::~Join() {
    if (s && s->join_waiter) s->join_waiter = nullptr;
}
void Eval::Join::await_suspend(std::coroutine_handle<> h) {
    detail::assert_no_open_write();
    s->join_waiter = h;
}

// ---------------------------------------------------------------------------
// Sleep and save

Sleep::~Sleep() {
    if (source_) g_source_remove(source_);
}
void Sleep::await_suspend(std::coroutine_handle<> h) {
    detail::assert_no_open_write();
    h_ = h;
    source_ = g_timeout_add(ms_, reinterpret_cast<GSourceFunc>(&Sleep::fire), this);
}
int Sleep::fire(void* self) {
    auto* s = static_cast<Sleep*>(self);
    s->source_ = 0;
    s->h_.resume();
    return G_SOURCE_REMOVE;
}

SaveFile::~SaveFile() {
    if (waiting_) waiting_->h = nullptr;
}
void SaveFile::await_suspend(std::coroutine_handle<> h) {
    detail::assert_no_open_write();
    waiting_ = std::make_shared<Waiting>(Waiting{h, &outcome_});
    Runtime* rt = Runtime::current();
    Host* host = rt ? rt->host() : nullptr;
    std::weak_ptr<Waiting> w = waiting_;
    auto done = [w](SaveOutcome o) {
        auto s = w.lock();
        if (!s || !s->h) return;
        *s->outcome = o;
        auto h2 = std::exchange(s->h, nullptr);
        h2.resume();
    };
    if (!host) {
        g_idle_add(
            [](gpointer p) -> gboolean {
                auto* f = static_cast<std::function<void(SaveOutcome)>*>(p);
                (*f)(SaveOutcome::Failed);
                delete f;
                return G_SOURCE_REMOVE;
            },
            new std::function<void(SaveOutcome)>(done));
        return;
    }
    host->save_file(name_, std::move(bytes_), done);
}

}  // namespace kiv::ui
