/*
 * Connects the program to the stored entries and to the page. The storage functions fetch the
 * store on each call and answer with an empty value, false or 0 when there is none; byte entries
 * are read and written off the calling thread, text entries directly. The page functions start a
 * script, send it its argument where it has one, wait for the join and check the JSON type of the
 * answer. An answer that is missing or of another type becomes a refusal, so callers need no
 * separate error path.
 */
#include "platform/bridges.hpp"

#include <filesystem>

#include <kiv/ui/eval.hpp>
#include <kiv/ui/store.hpp>

#include "publish/background.hpp"

namespace kiv::studio {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Made by a function, not in the co_await expression: g++ 12 destroys the
// captures twice when the lambda is a temporary of a co_await expression.
OffThread<std::optional<Bytes>> reading(std::shared_ptr<ui::Store> store, std::string key) {
    // The lambda owns the store pointer and the key, so both last as long as the read does,
    // whatever becomes of the caller's copies.
    return off_thread<std::optional<Bytes>>([store = std::move(store), key = std::move(key)] { return store->get(key); },
                                            Lane::Store);
}

OffThread<bool> writing(std::shared_ptr<ui::Store> store, std::string key, Bytes bytes) {
    return off_thread<bool>(
        [store = std::move(store), key = std::move(key), bytes = std::move(bytes)] { return store->put(key, bytes); },
        Lane::Store);
}

// Answers with the index of the clicked button, or -1 when the dialog is closed another way, such
// as with Escape. A click settles its index before it closes the dialog, so the close event that
// follows finds `settled` true and cannot turn the choice into -1. The message and the answers are
// set as textContent, so markup in them is shown as plain characters.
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
    const auto store = ui::store();
    if (!store) co_return std::nullopt;
    co_return store->get_text(key);
}

ui::Task<bool> put_stored_text(std::string key, std::string text) {
    const auto store = ui::store();
    // The store is tested first, so a missing one gives false without a write being tried.
    co_return store && store->put_text(key, text);
}

ui::Task<std::optional<std::vector<std::uint8_t>>> get_stored_bytes(std::string key) {
    auto store = ui::store();
    if (!store) co_return std::nullopt;
    auto bytes = co_await reading(std::move(store), std::move(key));
    co_return bytes;
}

ui::Task<bool> put_stored_bytes(std::string key, std::vector<std::uint8_t> bytes) {
    auto store = ui::store();
    if (!store) co_return false;
    const bool ok = co_await writing(std::move(store), std::move(key), std::move(bytes));
    co_return ok;
}

ui::Task<std::optional<std::vector<std::uint8_t>>> get_aside_draft() {
    auto bytes = co_await get_stored_bytes(KEY_ASIDE);
    // The damaged entry is looked up only when the normal read gave nothing, so a readable draft
    // takes precedence.
    if (!bytes) bytes = get_damaged_entry(KEY_ASIDE);
    co_return bytes;
}

std::optional<std::vector<std::uint8_t>> get_damaged_entry(const std::string& key) {
    const auto store = ui::store();
    return store ? store->get_damaged(key) : std::nullopt;
}

std::uint64_t stored_size(const std::string& key) {
    const auto store = ui::store();
    // The key must be an allowed one before file_of makes a path from it.
    if (!store || !ui::Store::key_allowed(key)) return 0;
    std::error_code ec;
    // With an error code file_size does not throw; a file that does not exist yields 0 below, the
    // same as an empty one.
    const auto size = std::filesystem::file_size(store->file_of(key), ec);
    return ec ? 0 : size;
}

ui::Task<bool> ask_confirm(std::string message) {
    ui::Eval e = ui::eval("const m = await kiv.recv(); return window.confirm(m);");
    e.send(message);
    auto r = co_await e.join();
    // Only a boolean true confirms, so a script that failed counts as a no.
    co_return r && r->is_boolean() && r->get<bool>();
}

ui::Task<std::optional<std::size_t>> ask_choice(std::string message, std::vector<std::string> answers) {
    ui::Eval e = ui::eval(choice_script);
    // The answers are copied, not moved, because their number is needed for the range check below.
    e.send(ui::Json::array({std::move(message), answers}));
    auto r = co_await e.join();
    if (!r || !r->is_number_integer()) co_return std::nullopt;
    const auto i = r->get<long long>();
    // The -1 of a closed dialog is caught before the cast to an unsigned type. With three answers,
    // 0 to 2 pass and 3 is refused.
    if (i < 0 || static_cast<std::size_t>(i) >= answers.size()) co_return std::nullopt;
    co_return static_cast<std::size_t>(i);
}

ui::Task<void> pause_frame() {
    // A page timer of 30 ms; the returned 0 carries no meaning and only ends the wait.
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
    // A refused read arrives as null and gives no value, while an empty text on the clipboard
    // still gives an empty string.
    if (!r || !r->is_string()) co_return std::nullopt;
    co_return r->get<std::string>();
}

ui::Task<bool> write_clipboard_text(std::string text) {
    // The page catches the refusal itself and answers false, which copy_ai_prompt uses to fall
    // back to a file.
    ui::Eval e = ui::eval(
        "const t = await kiv.recv(); try { await navigator.clipboard.writeText(t); return true; } "
        "catch (e) { return false; }");
    e.send(text);
    auto r = co_await e.join();
    co_return r && r->is_boolean() && r->get<bool>();
}

}  // namespace kiv::studio
