/*
 * Draws one page that exercises a signal-based UI library in a real browser: events, keyed lists,
 * scripts, storage, file saving, raw markup and values of several types. test_app creates the
 * signals and passes the handles to section builders, which read them with get() while drawing and
 * show them in elements with fixed ids. Event handlers change signals directly or spawn coroutine
 * tasks that run JavaScript in the page and put the outcome back into a signal, which is how it
 * reaches the page. Handlers read with peek(), at the moment of the event. Signals, effects and
 * tasks have to be created in the same order on every drawing.
 */
#include "app.hpp"

#include <numeric>

#include "kiv/ui/media.hpp"

namespace kiv::ui_app {

using namespace kiv::ui;

namespace {

// Counted outside the signals, because steady_child raises it while it is being drawn; a signal
// there would change state in the middle of a drawing. It belongs to the whole process and is
// never set back.
int draws_of_child = 0;

// Rows use this one string both as drag source and as drop target. The two must agree, or no row
// would accept another.
constexpr const char* item_type = "application/x-kiv-item";

// A bundle of handles, not of values: handlers capture it by copy, and a copy still changes the
// same signals. The members are filled by position in test_app, and many neighbours share a type,
// so swapping two of them would compile and silently cross their values.
struct State {
    Signal<int> clicks;
    Signal<int> ticks;
    Signal<std::string> typed;
    Signal<std::string> no_digits;
    Signal<bool> refused_box;  // never ticked: every click is refused
    Signal<int> refusals;
    Signal<bool> accepted_box;
    Signal<std::string> color;
    Signal<std::string> size;
    Signal<std::string> file_info;
    Signal<int> submits;
    Signal<std::string> focused;
    Signal<std::string> key;
    Signal<std::vector<std::string>> items;
    Signal<std::string> dragging;
    Signal<bool> show_child;
    Signal<std::string> late;
    Signal<std::string> script_out;
    Signal<std::string> stream;
    Signal<std::string> stored;
    Signal<std::string> lang;
    Signal<std::string> save_status;
    Signal<int> effect_seen;
    Signal<int> effect_runs;
    bool operator==(const State&) const = default;
};

// A large static stylesheet, made once and shared by every drawing.
const SharedText& stylesheet() {
    static const SharedText css = [] {
        std::string s =
            "body{font-family:sans-serif;margin:0;background:#fafafa;color:#222}"
            ".app{padding:12px;display:grid;gap:10px}"
            "section{border:1px solid #ccc;padding:8px;border-radius:6px;background:#fff}"
            "#items li{padding:4px;border:1px solid #888;margin:2px;cursor:move;list-style:none}"
            "#swatch{color:var(--accent);font-weight:bold}"
            "h1{margin:0;font-size:20px;background:#2a5db0;color:#fff;padding:10px}";
        // Only adds bulk; no element here uses these classes. For i = 9 the rule is
        // ".filler-9{margin:2px}".
        for (int i = 0; i < 400; ++i)
            s += ".filler-" + std::to_string(i) + "{margin:" + std::to_string(i % 7) + "px}";
        return SharedText(std::move(s));
    }();
    return css;
}

// The result is the sum in decimal, not hex: the bytes 1, 2 and 255 give "258". The unsigned start
// value makes a very large sum wrap around instead of overflowing.
std::string hex_sum(const std::vector<std::uint8_t>& b) {
    return std::to_string(std::accumulate(b.begin(), b.end(), 0u));
}

// --- tasks (they capture nothing; their arguments live in their frames) ---

Task<void> tick_forever(Signal<int> ticks) {
    // The loop has no exit of its own. The sleep is its only suspension point; without it the task
    // would never hand control back and the page would freeze.
    for (;;) {
        co_await kiv::ui::sleep(100);
        ticks.update([](int& t) { ++t; });
    }
}

// The signal it writes belongs to test_app and not to the child that starts the task, so it still
// exists once the child is hidden. Hiding the child within the 300 ms therefore shows in the
// "late" span whether the write still took place.
Task<void> late_task(Signal<std::string> late) {
    co_await kiv::ui::sleep(300);
    late.set("done");
}

Task<void> ordered_scripts(Signal<std::string> out) {
    // Starts from an empty array, so a second click does not add to the numbers of the first.
    run_script("window.kivOrder = [];");
    run_script("window.kivOrder.push(1);");
    run_script("window.kivOrder.push(2);");
    run_script("window.kivOrder.push(3);");
    // None of the run_script calls is awaited; this eval reads back what they did. If the scripts
    // ran in the order given, the result is "order:1,2,3", and another order shows in the digits.
    Eval e = eval("return window.kivOrder.join(',');");
    auto r = co_await e.join();
    out.set(r && r->is_string() ? "order:" + r->get<std::string>() : "order-error");
}

// The number comes back as JSON and is dumped as text, so the expected result is "answer:42".
Task<void> ask_answer(Signal<std::string> out) {
    Eval e = eval("return 6 * 7;");
    auto r = co_await e.join();
    out.set(r && r->is_number() ? "answer:" + r->dump() : "answer-error");
}

Task<void> sum_values(Signal<std::string> out) {
    Eval e = eval("let s = 0; for (;;) { const v = await kiv.recv(); if (v === null) return s; s += v; }");
    // The values are sent before the task waits for the result, while the script picks them up one
    // at a time: 1 + 2 + 3 gives "sum:6".
    for (int v : {1, 2, 3}) e.send(v);
    // Null is the agreed end mark. Without it the script would go on waiting in recv and join
    // would never return.
    e.send(nullptr);
    auto r = co_await e.join();
    out.set(r ? "sum:" + r->dump() : "sum-error");
}

// An exception in the script leaves the result empty, and its message is then available from
// error_text, so the expected text begins with "error:".
Task<void> throwing(Signal<std::string> out) {
    Eval e = eval("throw new Error('boom');");
    auto r = co_await e.join();
    out.set(r ? "no-error" : "error:" + e.error_text());
}

Task<void> streaming(Signal<std::string> out) {
    Eval e = eval(
        "for (let i = 1; i <= 10; i++) kiv.send(i);"
        "return 'end';");
    std::string got;
    for (;;) {
        auto v = co_await e.recv();
        // An empty value means that no more messages will come. Only then is the script's return
        // value collected with join.
        if (!v) break;
        if (!got.empty()) got += ',';
        got += v->dump();
        co_await kiv::ui::sleep(20);  // busy: the later messages queue
    }
    auto r = co_await e.join();
    // The messages are joined with commas and the return value follows:
    // "stream:1,2,3,4,5,6,7,8,9,10:end". A lost or reordered message shows in the list.
    out.set("stream:" + got + (r ? ":" + r->get<std::string>() : ":error"));
}

// "ls" selects localStorage and anything else IndexedDB. The value is sent as a message and not
// pasted into the script, so quotes or backslashes in it cannot break the JavaScript.
Task<void> storage_save(std::string what, std::string value, Signal<std::string> out) {
    // The IndexedDB branch waits for the transaction's oncomplete and not just for the put
    // request, so "idb-saved" appears only once the transaction has completed. Each run closes its
    // connection again.
    const std::string script =
        what == "ls" ? "localStorage.setItem('kiv-test', await kiv.recv()); return 'ok';"
                     : "const v = await kiv.recv();"
                       "const db = await new Promise((ok, no) => { const r = indexedDB.open('kiv-test', 1);"
                       "  r.onupgradeneeded = () => r.result.createObjectStore('kv');"
                       "  r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });"
                       "await new Promise((ok, no) => { const t = db.transaction('kv', 'readwrite');"
                       "  t.objectStore('kv').put(v, 'value'); t.oncomplete = ok; t.onerror = () => no(t.error); });"
                       "db.close(); return 'ok';";
    Eval e = eval(script);
    e.send(value);
    auto r = co_await e.join();
    out.set(what + (r ? "-saved" : "-error:" + e.error_text()));
}

Task<void> storage_load(std::string what, Signal<std::string> out) {
    // The object store is created here as well as in storage_save, because either may be the first
    // to open the database. If loading came first without this step, version 1 would exist without
    // 'kv', and later saves would fail.
    const std::string script =
        what == "ls" ? "return localStorage.getItem('kiv-test');"
                     : "const db = await new Promise((ok, no) => { const r = indexedDB.open('kiv-test', 1);"
                       "  r.onupgradeneeded = () => r.result.createObjectStore('kv');"
                       "  r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });"
                       "const v = await new Promise((ok, no) => { const t = db.transaction('kv', 'readonly');"
                       "  const q = t.objectStore('kv').get('value'); q.onsuccess = () => ok(q.result);"
                       "  q.onerror = () => no(q.error); });"
                       "db.close(); return v === undefined ? null : v;";
    Eval e = eval(script);
    auto r = co_await e.join();
    // A key that was never saved comes back as null, which is not a string and shows as "none",
    // for example "ls:none". A saved empty text shows as "ls:" with nothing after it, so the two
    // stay distinct.
    if (!r)
        out.set(what + "-error:" + e.error_text());
    else
        out.set(what + ":" + (r->is_string() ? r->get<std::string>() : std::string("none")));
}

Task<void> page_service(std::string which, std::string value, Signal<std::string> out) {
    // The dialog is opened from a timer, so the script can return before the modal appears. The
    // focus script uses preventScroll, so focusing leaves the page where it is and only
    // scrollIntoView moves it; the expected answer is "focus:typed:scrolled".
    std::string script;
    if (which == "clip")
        script = "const v = await kiv.recv(); await navigator.clipboard.writeText(v);"
                 "return await navigator.clipboard.readText();";
    else if (which == "confirm")
        script = "return window.confirm('Sure?') ? 'yes' : 'no';";
    else if (which == "print")
        script = "window.print(); return 'printed';";
    else if (which == "dialog")
        script = "setTimeout(() => document.getElementById('dlg').showModal(), 0); return 'opened';";
    else if (which == "close-dialog")
        script = "document.getElementById('dlg').close(); return 'closed';";
    else if (which == "focus")
        script = "await new Promise(r => setTimeout(r, 0));"
                 "document.getElementById('typed').focus({preventScroll: true});"
                 "document.getElementById('bottom').scrollIntoView();"
                 "return document.activeElement.id + ':' + (window.scrollY > 0 ? 'scrolled' : 'top');";
    Eval e = eval(script);
    // Only the clipboard script calls recv, so only that one is sent the value.
    if (which == "clip") e.send(value);
    auto r = co_await e.join();
    // A string is taken as it is, because dump would put it in quotes: confirm:yes and not
    // confirm:"yes". Other JSON values are dumped.
    out.set(which + ":" + (r ? (r->is_string() ? r->get<std::string>() : r->dump()) : "error:" + e.error_text()));
}

// The name and text are taken by value, so they stay alive in the coroutine's frame while the save
// is pending. Cancelling is reported apart from failing, since the user may simply close the save
// dialog.
Task<void> save_task(std::string name, std::string text, Signal<std::string> out) {
    const SaveOutcome o = co_await save_file(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    out.set(o == SaveOutcome::Saved ? "saved" : o == SaveOutcome::Cancelled ? "cancelled" : "failed");
}

Task<void> apply_lang(std::string lang) {
    Eval e = eval("document.documentElement.lang = await kiv.recv();");
    // The language goes in as a message, like the other values, and the result is not awaited
    // because the script returns none.
    e.send(lang);
    // Without a co_ keyword in its body this would be an ordinary function and not a coroutine.
    co_return;
}

// --- components -------------------------------------------------------------

struct ChildProps {
    std::string label;
    bool operator==(const ChildProps&) const = default;
};

// Each call raises the count and shows it, so the page tells how often this component was really
// drawn. Its props are the same on every drawing of the parent, so a count that climbs with the
// parent means it was not skipped.
Node steady_child(const ChildProps& p) {
    ++draws_of_child;
    return span({id("child")}, {p.label, " drawn ", span({id("child-draws")}, {std::to_string(draws_of_child)})});
}

struct LateProps {
    Signal<std::string> late;
    bool operator==(const LateProps&) const = default;
};

// Spawns a task that finishes after this component is gone.
Node late_child(const LateProps& p) {
    use_task(&late_task, p.late);
    return span({id("late-child")}, {"child with a task"});
}

// Equality takes in both callbacks, so a row counts as unchanged only if they compare equal too.
// That is why list_section gets them from use_callback and does not pass fresh lambdas.
struct ItemProps {
    std::string name;
    Callback<std::string, std::string> move;  // dragged, target
    Callback<std::string> drag_note;          // "start:<name>" or "end"
    bool operator==(const ItemProps&) const = default;
};

// Every row is both a drag source and a drop target. The dragged row's name travels as the drag
// data, and the row that receives it calls move with that name and its own.
Node item_row(const ItemProps& p) {
    std::vector<Attr> attrs = drag_source(item_type, p.name);
    attrs.push_back(id("item-" + p.name));
    attrs.push_back(data("key", p.name));
    attrs.push_back(drop_target(item_type));
    // Copied out of the props, because the handlers run long after this call, when p may no longer
    // exist.
    auto move = p.move;
    auto target = p.name;
    attrs.push_back(on_drop([move, target](const Event& e) { move(e.drag_data, target); }));
    auto note = p.drag_note;
    attrs.push_back(on_dragstart([note, target](const Event&) { note("start:" + target); }));
    attrs.push_back(on_dragend([note](const Event&) { note("end"); }));
    return el("li", std::move(attrs), {p.name});
}

Node events_section(const State& s) {
    // The radio buttons and options are built first, since they depend on the current choice, and
    // are then moved into the section. Each is marked from the signal and not from what the
    // browser last showed, so the signal decides what is selected.
    Children radios;
    // c points to a string literal, which lives as long as the program, so the handlers may keep
    // the bare pointer.
    for (const char* c : {"red", "green", "blue"}) {
        radios.push_back(label({}, {input({type("radio"), name("color"), id(std::string("color-") + c),
                                           attr("value", c), checked(s.color.get() == c),
                                           on_change([s, c](const Event& e) {
                                               // Blue is refused: the choice stays where it was.
                                               if (e.checked && std::string_view(c) != "blue") s.color.set(c);
                                           })}),
                                    c}));
    }
    Children sizes;
    for (const char* z : {"s", "m", "l"})
        sizes.push_back(option({attr("value", z), selected(s.size.get() == z)}, {z}));
    return section(
        {id("events")},
        {h2({}, {"Events"}),
         button({id("click"), on_click([s] { s.clicks.update([](int& c) { ++c; }); })}, {"Click"}),
         span({id("clicks")}, {std::to_string(s.clicks.get())}),
         span({id("ticks")}, {std::to_string(s.ticks.get())}),
         div({}, {input({type("text"), id("typed"), value(s.typed.get()),
                         on_input([s](const Event& e) { s.typed.set(e.value); })}),
                  span({id("typed-echo")}, {s.typed.get()})}),
         div({}, {input({type("text"), id("nodigits"), value(s.no_digits.get()),
                         on_input([s](const Event& e) {
                             // Digits are dropped before the text is stored: "a1b2" becomes "ab",
                             // and the input is drawn from that. Typing 3 after "ab" stores "ab"
                             // again, so here the signal keeps its value although the text in the
                             // browser has changed.
                             std::string v;
                             // Goes byte by byte. The bytes of a UTF-8 character beyond ASCII are
                             // never in the range '0' to '9', so accented letters come through
                             // whole.
                             for (char c : e.value)
                                 if (c < '0' || c > '9') v += c;
                             s.no_digits.set(v);
                         })})}),
         label({}, {input({type("checkbox"), id("refuse"), checked(s.refused_box.get()),
                           on_click([s](const Event&) { s.refusals.update([](int& r) { ++r; }); })}),
                    "refused"}),
         span({id("refusals")}, {std::to_string(s.refusals.get())}),
         label({}, {input({type("checkbox"), id("accept"), checked(s.accepted_box.get()),
                           on_change([s](const Event& e) { s.accepted_box.set(e.checked); })}),
                    "accepted"}),
         fieldset({id("colors")}, std::move(radios)),
         span({id("color")}, {s.color.get()}),
         select({id("size"), on_change([s](const Event& e) { s.size.set(e.value); })}, std::move(sizes)),
         span({id("size-out")}, {s.size.get()}),
         input({type("file"), id("file"), attr("multiple", ""),
                on_change([s](const Event& e) {
                    // Each file adds name:size:byte sum, so a file abc.txt holding "abc" gives
                    // "abc.txt:3:294;" (97 + 98 + 99). The text is built anew for each choice and
                    // replaces the former one.
                    std::string info;
                    for (const auto& f : e.files)
                        info += f.name + ":" + std::to_string(f.bytes.size()) + ":" + hex_sum(f.bytes) + ";";
                    s.file_info.set(info);
                })}),
         span({id("file-info")}, {s.file_info.get()}),
         form({id("form"), on_submit([s] { s.submits.update([](int& n) { ++n; }); })},
              {input({type("text"), id("form-field")}), button({type("submit"), id("form-submit")}, {"Send"})}),
         span({id("submits")}, {std::to_string(s.submits.get())}),
         input({type("text"), id("focus-me"), on_focus([s](const Event&) { s.focused.set("focus-me"); }),
                on_keydown([s](const Event& e) {
                    // The modifiers are appended in a fixed order, whichever was pressed first:
                    // Ctrl and Shift with K always give "K+ctrl+shift".
                    s.key.set(e.key + (e.ctrl ? "+ctrl" : "") + (e.shift ? "+shift" : "") + (e.alt ? "+alt" : "") +
                              (e.meta ? "+meta" : ""));
                })}),
         span({id("focused")}, {s.focused.get()}),
         span({id("key")}, {s.key.get()})});
}

Node list_section(const State& s) {
    // Only the handles they need are copied for the callbacks, not the whole State.
    auto items = s.items;
    auto move = use_callback<std::string, std::string>([items](std::string dragged, std::string target) {
        // Dropping a row on itself must change nothing. Without this check the row would be erased
        // first, the search for the target would then fail, and the row would land at the end.
        if (dragged == target) return;
        items.update([&](std::vector<std::string>& v) {
            auto it = std::find(v.begin(), v.end(), dragged);
            // A name that is no longer in the list, such as a row removed during the drag, leaves
            // the list as it is.
            if (it == v.end()) return;
            v.erase(it);
            // The target is looked up after the erase, because erasing shifts the positions. With
            // a, b, c, d, dropping a on c gives b, a, c, d, and dropping d on b gives a, d, b, c.
            // The dragged row always lands just before the target, or at the end if the target is
            // gone.
            v.insert(std::find(v.begin(), v.end(), target), dragged);
        });
    });
    auto dragging = s.dragging;
    auto note = use_callback<std::string>([dragging](std::string what) {
        // A start replaces the log and an end is added to it, so a finished drag of row a reads
        // "start:a end".
        dragging.set(what == "end" ? dragging.peek() + " end" : what);
    });
    Children rows;
    // The name serves as the key, so after a reorder a row is matched by name and not by position.
    // Two rows with the same name could not be told apart.
    for (const auto& name : s.items.get())
        rows.push_back(keyed_component(name, &item_row, ItemProps{name, move, note}));
    return section({id("list")},
                   {h2({}, {"Keyed list"}), ul({id("items")}, std::move(rows)),
                    span({id("drag-log")}, {s.dragging.get()}),
                    button({id("reverse"), on_click([items] {
                                items.update([](auto& v) { std::reverse(v.begin(), v.end()); });
                            })},
                           {"Reverse"}),
                    button({id("add"), on_click([items] {
                                items.update([](auto& v) { v.insert(v.begin() + 1, "n" + std::to_string(v.size())); });
                            })},
                           {"Add"}),
                    button({id("remove-first"), on_click([items] {
                                items.update([](auto& v) {
                                    if (!v.empty()) v.erase(v.begin());
                                });
                            })},
                           {"Remove first"})});
}

Node scripts_section(const State& s) {
    auto out = s.script_out;
    auto typed = s.typed;
    // Makes the click attribute for one page service. The name becomes a std::string when the task
    // is spawned, and the typed text is read at the click, so the task gets what is in the field
    // then and not what was there at the last drawing.
    auto service = [out, typed](const char* which) {
        return on_click([out, typed, which] { spawn(&page_service, std::string(which), typed.peek(), out); });
    };
    return section(
        {id("scripts")},
        {h2({}, {"Scripts"}),
         button({id("run-ordered"), on_click([out] { spawn(&ordered_scripts, out); })}, {"Ordered"}),
         button({id("ask"), on_click([out] { spawn(&ask_answer, out); })}, {"Ask"}),
         button({id("sum"), on_click([out] { spawn(&sum_values, out); })}, {"Sum"}),
         button({id("throw"), on_click([out] { spawn(&throwing, out); })}, {"Throw"}),
         button({id("stream-start"), on_click([s] { spawn(&streaming, s.stream); })}, {"Stream"}),
         button({id("clip"), service("clip")}, {"Clipboard"}),
         button({id("confirm"), service("confirm")}, {"Confirm"}),
         button({id("print"), service("print")}, {"Print"}),
         button({id("open-dialog"), service("dialog")}, {"Dialog"}),
         button({id("focus-typed"), service("focus")}, {"Focus"}),
         span({id("script-out")}, {s.script_out.get()}),
         span({id("stream")}, {s.stream.get()}),
         el("dialog", {id("dlg")},
            {p({}, {"A modal dialog"}), button({id("close-dialog"), service("close-dialog")}, {"Close"})})});
}

Node storage_section(const State& s) {
    // The handlers below capture with [=], which copies what they name. For s that means the State
    // it refers to and not the reference, so they stay valid after this function has returned.
    auto typed = s.typed;
    auto stored = s.stored;
    return section(
        {id("storage")},
        {h2({}, {"Storage"}),
         button({id("ls-save"), on_click([=] { spawn(&storage_save, std::string("ls"), typed.peek(), stored); })},
                {"Save to localStorage"}),
         button({id("ls-load"), on_click([=] { spawn(&storage_load, std::string("ls"), stored); })},
                {"Load from localStorage"}),
         button({id("idb-save"), on_click([=] { spawn(&storage_save, std::string("idb"), typed.peek(), stored); })},
                {"Save to IndexedDB"}),
         button({id("idb-load"), on_click([=] { spawn(&storage_load, std::string("idb"), stored); })},
                {"Load from IndexedDB"}),
         span({id("stored")}, {s.stored.get()}),
         button({id("save"), on_click([=] {
                     spawn(&save_task, std::string("saved.txt"), typed.peek(), s.save_status);
                 })},
                {"Save file"}),
         button({id("save-bad"), on_click([=] {
                     // The same task as above with a name that points out of the folder; what
                     // save_file makes of it appears in save-status as saved, cancelled or failed.
                     spawn(&save_task, std::string("../escape.txt"), typed.peek(), s.save_status);
                 })},
                {"Save outside"}),
         span({id("save-status")}, {s.save_status.get()})});
}

// A second of silence as a WAV file (8 kHz, 8 bits, one channel),
// registered once and shown by its address.
const MediaRef& silence() {
    static const MediaRef ref = [] {
        // One byte per sample at 8000 samples a second, so 8000 samples last one second.
        constexpr std::uint32_t samples = 8000;
        std::vector<std::uint8_t> b;
        // Copies exactly four characters and no null, which is the length of a RIFF tag; hence the
        // space in "fmt ".
        const auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
        // WAV numbers are little-endian, so the lowest byte goes first: 8000 is 0x1f40 and is
        // written as 40 1f 00 00.
        const auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
        const auto u16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
        // The RIFF size counts everything after its own field: the 44-byte header less the first 8
        // bytes is 36, plus 8000 samples makes 8036.
        text("RIFF"); u32(36 + samples); text("WAVE");
        // In order: the length of this chunk, PCM, one channel, samples per second, bytes per
        // second, bytes per sample frame and bits per sample. The byte rate has to equal rate
        // times frame size, here 8000 * 1.
        text("fmt "); u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
        text("data"); u32(samples);
        // Samples of 8 bits are unsigned in a WAV file, so silence is the middle value 128 and not
        // 0.
        b.insert(b.end(), samples, 128);
        return register_media("silence.wav", "audio/wav", std::make_shared<const std::vector<std::uint8_t>>(std::move(b)));
    }();
    return ref;
}

Node markup_section(const State& s) {
    // inner_html is given this wrapped type, and its tags become elements, so raw-em can be found
    // in the page. The "escaped" element below gets a plain string, whose tags must appear as
    // text.
    static const SafeMarkup raw = SafeMarkup::vouched("<em id=\"raw-em\">raw</em> &amp; safe", MarkupSource::OwnMarkup);
    return section(
        {id("markup")},
        {h2({}, {"Markup"}),
         svg({id("logo"), attr("width", "40"), attr("height", "40"), attr("viewBox", "0 0 40 40")},
             {el("circle", {attr("cx", "20"), attr("cy", "20"), attr("r", "16"), attr("fill", "#2a5db0")})}),
         div({id("swatch"), style("--accent: rgb(204, 0, 0); padding: 2px")}, {"accent"}),
         div({id("raw"), inner_html(raw)}),
         div({id("escaped")}, {"<b>not bold</b>"}),
         component(&steady_child, ChildProps{"steady"}),
         span({id("effect")},
              {"seen " + std::to_string(s.effect_seen.get()) + " runs " + std::to_string(s.effect_runs.get())}),
         button({id("lang-toggle"), on_click([s] { s.lang.set(s.lang.peek() == "en" ? "fr" : "en"); })},
                {"Language"}),
         button({id("show-child"), on_click([s] { s.show_child.set(true); })}, {"Show child"}),
         button({id("hide-child"), on_click([s] { s.show_child.set(false); })}, {"Hide child"}),
         s.show_child.get() ? component(&late_child, LateProps{s.late}) : empty(),
         span({id("late")}, {s.late.get()}),
         el("audio", {id("sound"), attr("controls", ""), attr("preload", "metadata"), src(silence().address())})});
}

enum class Mode : std::uint8_t { Plain, Fancy };

struct Record {
    std::string title;
    int version = 0;
};
using SharedRecord = std::shared_ptr<const Record>;

// A component given children as a prop.
struct PanelProps {
    std::string title;
    Children children;
    bool operator==(const PanelProps&) const = default;
};

// The title comes first and the given children follow in their order. They are copied and not
// moved, because the props are const and may be needed for another drawing.
Node panel(const PanelProps& p) {
    Children kids{el("h3", {}, {p.title})};
    for (const auto& c : p.children) kids.push_back(c);
    return div({id("panel"), class_("panel")}, std::move(kids));
}

Node records_section(Signal<Mode> mode, Signal<std::optional<int>> maybe, Signal<SharedRecord> record) {
    // Holding the pointer for the whole drawing keeps this record alive even if the signal is
    // given a new one.
    const SharedRecord r = record.get();
    return section(
        {id("records")},
        {h2({}, {"Values of any type"}),
         button({id("mode"), on_click([mode] { mode.set(mode.peek() == Mode::Plain ? Mode::Fancy : Mode::Plain); })},
                {"Mode"}),
         span({id("mode-out")}, {mode.get() == Mode::Plain ? "plain" : "fancy"}),
         button({id("maybe"), on_click([maybe] {
                     // Switches between no value and 7, so the page shows "none", "7", "none" in
                     // turn.
                     maybe.set(maybe.peek() ? std::nullopt : std::optional<int>(7));
                 })},
                {"Maybe"}),
         span({id("maybe-out")}, {maybe.get() ? std::to_string(*maybe.get()) : "none"}),
         // A shared read-only record is replaced whole, never changed in place.
         button({id("record"), on_click([record] {
                     // Shared pointers compare by address, so a new record is seen as a change,
                     // while a record altered in place would still compare equal to itself. The
                     // title is carried over and the version goes up by one, from v1 to v2.
                     const SharedRecord old = record.peek();
                     record.set(std::make_shared<const Record>(Record{old->title, old->version + 1}));
                 })},
                {"Record"}),
         span({id("record-out")}, {r->title + " v" + std::to_string(r->version)}),
         component(&panel, PanelProps{"Panel", {p({id("panel-child")}, {"given as a child"})}})});
}

}  // namespace

// Lets code outside this file read the count without going through the page.
int child_draws() { return draws_of_child; }

// The signals are created inside a braced list, which C++ evaluates from left to right; the
// arguments of an ordinary call have no such fixed order. No use_ call here stands under a
// condition, so the order is the same on every drawing.
Node test_app() {
    // State created on the first drawing, always in this order.
    State s{use_signal(0),
            use_signal(0),
            use_signal(std::string()),
            use_signal(std::string()),
            use_signal(false),
            use_signal(0),
            use_signal(false),
            use_signal(std::string("red")),
            use_signal(std::string("m")),
            use_signal(std::string()),
            use_signal(0),
            use_signal(std::string()),
            use_signal(std::string()),
            use_signal(std::vector<std::string>{"a", "b", "c", "d"}),
            use_signal(std::string()),
            use_signal(false),
            use_signal(std::string()),
            use_signal(std::string()),
            use_signal(std::string()),
            use_signal(std::string()),
            use_signal(std::string("en")),
            use_signal(std::string()),
            use_signal(0),
            use_signal(0)};
    // Counts a word at each step from a space to something else: "ab  c" gives 2, and empty text
    // or spaces alone give 0. Only the space character separates, so a tab counts as part of a
    // word. Reading typed with get() is what ties the result to the field.
    auto words = use_memo([typed = s.typed] {
        int n = 0;
        bool in_word = false;
        for (char c : typed.get()) {
            const bool letter = c != ' ';
            if (letter && !in_word) ++n;
            in_word = letter;
        }
        return n;
    });
    // Reads clicks, writes two signals; its own writes do not wake it.
    use_effect([s] {
        // Reading clicks with get() is what makes the effect run again after a click.
        s.effect_seen.set(s.clicks.get());
        // Read with peek(), so the effect does not come to depend on the counter it writes. After
        // the first run the page shows "seen 0 runs 1", and after one click "seen 1 runs 2".
        s.effect_runs.set(s.effect_runs.peek() + 1);
    });
    // The language is read inside the effect, so each toggle runs it again and spawns a new task
    // for the new value.
    use_effect([lang = s.lang] { spawn(&apply_lang, lang.get()); });
    // The ticks are read while this page is drawn, so each tick calls for a new drawing. That
    // steady stream of drawings is what gives the steady child's count its meaning.
    use_task(&tick_forever, s.ticks);
    auto mode = use_signal(Mode::Plain);
    auto maybe = use_signal(std::optional<int>());
    // make_shared is given const Record, so the signal's type is the Signal<SharedRecord> that
    // records_section takes.
    auto record = use_signal(std::make_shared<const Record>(Record{"record", 1}));

    // The stylesheet goes in as shared text, so its 400 filler rules are not built again for each
    // drawing. The tall empty block at the end makes the page long enough to scroll, which the
    // focus check relies on.
    return fragment({style_el({}, {text(stylesheet())}),
                     div({class_("app")},
                         {h1({}, {"kiv-ui test application"}), events_section(s),
                          span({id("words")}, {std::to_string(words.get())}), list_section(s), scripts_section(s),
                          storage_section(s), markup_section(s), records_section(mode, maybe, record), div({id("bottom"), style("height: 1200px")}, {})})});
}

}  // namespace kiv::ui_app
