#include "platform/bridges.hpp"

#include <kiv/ui/eval.hpp>

namespace kiv::studio {

namespace {

// Opens the database (creating the store on its first opening); every
// transaction opens its own connection and closes it once done, so that no
// connection stays open to block a later version change.
constexpr const char* open_db = R"(
const db = await new Promise((resolve, reject) => {
  const r = indexedDB.open('kiv-studio', 1);
  r.onupgradeneeded = () => r.result.createObjectStore('drafts');
  r.onsuccess = () => resolve(r.result);
  r.onerror = () => reject(r.error);
  r.onblocked = () => reject(new Error('blocked'));
});
)";

constexpr const char* read_part = R"(
const key = await kiv.recv();
try {
  return await new Promise((resolve) => {
    const q = db.transaction('drafts').objectStore('drafts').get(key);
    q.onsuccess = () => resolve(typeof q.result === 'string' ? q.result : '');
    q.onerror = () => resolve('');
  });
} finally { db.close(); }
)";

constexpr const char* write_part = R"(
const [key, data] = await kiv.recv();
try {
  await new Promise((resolve, reject) => {
    const t = db.transaction('drafts', 'readwrite');
    const s = t.objectStore('drafts');
    if (typeof data === 'string' && data !== '') s.put(data, key); else s.delete(key);
    t.oncomplete = () => resolve();
    t.onerror = () => reject(t.error);
    t.onabort = () => reject(t.error);
  });
  return true;
} finally { db.close(); }
)";

const std::string& read_script() {
    static const std::string s = std::string("try {") + open_db + read_part + "} catch (e) { return ''; }";
    return s;
}

const std::string& write_script() {
    static const std::string s =
        std::string("try {") + open_db + write_part + "} catch (e) { return false; }";
    return s;
}

constexpr const char* choice_script = R"(
const [m, answers] = await kiv.recv();
const d = document.createElement('dialog');
d.className = 'choice-dialog card';
const p = document.createElement('p');
p.textContent = m;
const row = document.createElement('div');
row.className = 'nav';
d.append(p, row);
let done;
const answer = new Promise((r) => { done = r; });
let settled = false;
const settle = (i) => { if (!settled) { settled = true; done(i); } };
answers.forEach((a, i) => {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = a;
  if (i === 0) b.className = 'primary';
  b.addEventListener('click', () => { settle(i); d.close(); });
  row.append(b);
});
d.addEventListener('close', () => settle(-1));
(document.querySelector('.app') || document.body).append(d);
d.showModal();
if (row.firstChild) row.firstChild.focus();
const i = await answer;
d.remove();
return i;
)";

}  // namespace

ui::Task<std::optional<std::string>> get_stored_text(std::string key) {
    ui::Eval e = ui::eval(read_script());
    e.send(key);
    auto r = co_await e.join();
    if (!r || !r->is_string()) co_return std::nullopt;
    auto text = r->get<std::string>();
    if (text.empty()) co_return std::nullopt;
    co_return text;
}

ui::Task<std::optional<std::string>> get_aside_draft() {
    return get_stored_text(KEY_ASIDE);
}

ui::Task<bool> put_stored_text(std::string key, std::string text) {
    ui::Eval e = ui::eval(write_script());
    e.send(ui::Json::array({std::move(key), std::move(text)}));
    auto r = co_await e.join();
    co_return r && r->is_boolean() && r->get<bool>();
}

ui::Task<bool> ask_confirm(std::string message) {
    ui::Eval e = ui::eval("const m = await kiv.recv(); return window.confirm(m);");
    e.send(message);
    auto r = co_await e.join();
    co_return r && r->is_boolean() && r->get<bool>();
}

ui::Task<std::optional<std::size_t>> ask_choice(std::string message, std::vector<std::string> answers) {
    ui::Eval e = ui::eval(choice_script);
    e.send(ui::Json::array({std::move(message), answers}));
    auto r = co_await e.join();
    if (!r || !r->is_number_integer()) co_return std::nullopt;
    const auto i = r->get<long long>();
    if (i < 0 || static_cast<std::size_t>(i) >= answers.size()) co_return std::nullopt;
    co_return static_cast<std::size_t>(i);
}

ui::Task<void> pause_frame() {
    ui::Eval e = ui::eval("await new Promise((r) => setTimeout(r, 30)); return 0;");
    (void)co_await e.join();
}

ui::Task<void> page_sleep(int ms) {
    ui::Eval e =
        ui::eval("const ms = await kiv.recv(); await new Promise((r) => setTimeout(r, ms)); return 0;");
    e.send(ms);
    (void)co_await e.join();
}

ui::Task<std::optional<std::string>> read_clipboard_text() {
    ui::Eval e = ui::eval("try { return await navigator.clipboard.readText(); } catch (e) { return null; }");
    auto r = co_await e.join();
    if (!r || !r->is_string()) co_return std::nullopt;
    co_return r->get<std::string>();
}

ui::Task<bool> write_clipboard_text(std::string text) {
    ui::Eval e = ui::eval(
        "const t = await kiv.recv(); try { await navigator.clipboard.writeText(t); return true; } "
        "catch (e) { return false; }");
    e.send(text);
    auto r = co_await e.join();
    co_return r && r->is_boolean() && r->get<bool>();
}

}  // namespace kiv::studio
