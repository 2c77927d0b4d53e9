// DesktopHost against a bare WebKitGTK window, side by side (run under
// xvfb-run): start-up to first paint, and the event round trip (click to
// patch applied) against a bare message round trip between page and program.
//   kiv-ui-desktop-bench            runs every case in child processes and prints the figures
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/runtime.hpp>

#include "../common/bare_window.hpp"

namespace {

using namespace kiv::ui;

// The same page for both windows: 200 cards, 2,000 nodes.
Node cards() {
    Children list;
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        list.push_back(article({key(n), class_("card")},
                               {h2({}, {"Question " + n}), p({}, {"Statement of question " + n}),
                                span({}, {"0"}), button({}, {"Pick"}), em({}, {"note"})}));
    }
    return div({class_("app")}, std::move(list));
}

// The promise resolves in the second animation frame, which starts only after the frame of the
// first callback has had its turn to draw. Both windows wait on this same text, so their start-up
// figures end at the same point.
constexpr const char* double_frame =
    "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));";

// The observer is connected before the click, so the change cannot slip past it, and it
// disconnects at the first mutation. The next click waits for that mutation, so one click is in
// flight at a time.
constexpr const char* measure_clicks = R"(
const b = document.getElementById('b');
const times = [];
for (let i = 0; i < 1000; i++) {
  const t0 = performance.now();
  await new Promise((resolve) => {
    const mo = new MutationObserver(() => { mo.disconnect(); resolve(); });
    mo.observe(b, { characterData: true, childList: true, subtree: true });
    b.click();
  });
  times.push(performance.now() - t0);
}
return times;
)";

// `__pong` is set before the ping leaves, so the answer always finds its resolver. The closing
// JSON text is neither "painted" nor "ping", and that is how on_bare_message knows the run is
// over.
constexpr const char* measure_pings = R"(
const times = [];
for (let i = 0; i < 1000; i++) {
  const t0 = performance.now();
  await new Promise((resolve) => { window.__pong = resolve; window.webkit.messageHandlers.bench.postMessage('ping'); });
  times.push(performance.now() - t0);
}
window.webkit.messageHandlers.bench.postMessage(JSON.stringify(times));
)";

// The page's clock is too coarse (whole milliseconds in WebKitGTK): the
// program times the arrivals instead. One round trip is the time between two
// successive arrivals (the page sends the next one once the answer is in).
std::vector<gint64> arrivals;
// Holds one entry more than the clicks: the effect in click_root also runs before the first click,
// so sent[i + 1] answers arrivals[i].
std::vector<gint64> sent;  // the patch that answers each arrival left

// Microseconds in, milliseconds out: arrivals at 5000, 5400 and 6100 give 0.4 and 0.7. A thousand
// arrivals give 999 round trips, and fewer than two give an empty list.
std::vector<double> round_trips() {
    std::vector<double> t;
    for (std::size_t i = 1; i < arrivals.size(); ++i) t.push_back((arrivals[i] - arrivals[i - 1]) / 1000.0);
    return t;
}

// Takes its own copy, since sorting would lose the caller's order. With 999 values the median is
// t[499] and the 99th percentile t[989]; an empty list prints nothing.
void print_stats(const char* what, std::vector<double> t) {
    std::sort(t.begin(), t.end());
    if (t.empty()) return;
    std::printf("RESULT %s median_ms=%.3f p99_ms=%.3f\n", what, t[t.size() / 2], t[t.size() * 99 / 100]);
    // The callers leave through _exit, which does not flush stdio, so without this the line could
    // be lost when the output is a pipe.
    std::fflush(stdout);
}

// --- kiv-ui in DesktopHost ---

Task<void> report_paint() {
    Eval e = eval(double_frame);
    co_await e.join();
    std::printf("PAINTED\n");
    std::fflush(stdout);
    _exit(0);
}

Node startup_root() {
    use_task(&report_paint);
    return cards();
}

Task<void> run_clicks() {
    Eval e = eval(measure_clicks);
    co_await e.join();
    // The times the script returns are left aside; the figures come from the program's own clock.
    print_stats("ui_round_trip", round_trips());
    std::vector<double> inside;
    // Writing the bound as i + 1 < sent.size() keeps the index inside `sent` and avoids an
    // unsigned wrap when it is empty.
    for (std::size_t i = 0; i < arrivals.size() && i + 1 < sent.size(); ++i)
        inside.push_back((sent[i + 1] - arrivals[i]) / 1000.0);
    print_stats("ui_program_share(event_in_to_patch_out)", inside);
    _exit(0);
}

Node click_root() {
    auto count = use_signal(0);
    use_task(&run_clicks);
    // Reading the signal ties the effect to it, so each new count records a time.
    use_effect([count] {
        count.get();
        sent.push_back(g_get_monotonic_time());
    });
    return div({}, {button({id("b"), on_click([count] {
                                // The time is taken before the update, so the redraw it causes
                                // falls inside the program's share.
                                arrivals.push_back(g_get_monotonic_time());
                                count.update([](int& c) { ++c; });
                            })},
                           {std::to_string(count.get())})});
}

int run_ui(Runtime::Root root) {
    // Declared before the host, so it is destroyed after the host that was created on it.
    Runtime rt(root);
    DesktopHost::Options o{.page = {.title = "bench"}, .title = "bench", .data_folder = "kiv-ui-bench"};
    auto host = DesktopHost::create(rt, o);
    if (!host) return 1;
    return (*host)->run();
}

// --- the bare window ---

struct Bare {
    WebKitWebView* view;
    std::string mode;
};

void on_bare_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* bare = static_cast<Bare*>(data);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    const std::string m = text ? text : "";
    // jsc_value_to_string hands over an allocated string; `m` already holds a copy.
    g_free(text);
    if (m == "painted") kiv::bench::report_painted();
    if (m == "ping") {
        arrivals.push_back(g_get_monotonic_time());
        // No callback is passed: the page's next ping is the proof that this call ran.
        webkit_web_view_evaluate_javascript(bare->view, "window.__pong()", -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
        return;
    }
    print_stats("bare_round_trip", round_trips());
    _exit(0);
}

int run_bare(const std::string& mode) {
    Bare bare{nullptr, mode};
    // The handler gets the address of `bare`, which stays valid because gtk_main runs within this
    // function. The view is filled in before the page that sends messages is loaded.
    bare.view = kiv::bench::open_bare_window(G_CALLBACK(on_bare_message), &bare);
    WebKitWebView* view = bare.view;
    std::string body = mode == "startup" ? to_html(cards()) : "<div><button id=\"b\">0</button></div>";
    // The async function is needed because both scripts use await, which a classic script does not
    // allow at its top level.
    std::string script = mode == "startup"
                             ? std::string("(async () => {") + double_frame +
                                   "window.webkit.messageHandlers.bench.postMessage('painted'); })();"
                             : std::string("(async () => {") + measure_pings + "})();";
    std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>bench</title></head><body>" + body +
        "<script>" + script + "</script></body></html>";
    webkit_web_view_load_html(view, html.c_str(), "kiv://bare/");
    gtk_main();
    return 0;
}

}  // namespace

// With a mode argument the process is one child case; otherwise it is the parent that starts them
// all.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup-ui") return run_ui(&startup_root);
    if (mode == "roundtrip-ui") return run_ui(&click_root);
    if (mode == "startup-bare") return run_bare("startup");
    if (mode == "roundtrip-bare") return run_bare("roundtrip");
    if (!kiv::bench::display_opens("kiv-ui-desktop-bench")) return 1;

    // Each case in a fresh process; the storage folders in a scratch place.
    char scratch[] = "/tmp/kiv-ui-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    // Set before the first child starts, since children inherit the environment. The final 0 on
    // the compositing variable keeps a value the caller has already set.
    setenv("XDG_DATA_HOME", scratch, 1);
    setenv("XDG_CACHE_HOME", scratch, 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    std::vector<double> bare, ui;
    kiv::bench::time_child(argv[0], {"startup-bare"}, nullptr);  // warm the caches
    // The two windows alternate, so a slow drift of the machine weighs on both alike.
    for (int i = 0; i < 7; ++i) {
        bare.push_back(kiv::bench::time_child(argv[0], {"startup-bare"}, nullptr));
        ui.push_back(kiv::bench::time_child(argv[0], {"startup-ui"}, nullptr));
    }
    const int status = kiv::bench::report_startup("start-up to first paint", "DesktopHost", bare, ui);
    std::string out;
    kiv::bench::time_child(argv[0], {"roundtrip-bare"}, &out);
    std::printf("%s", out.c_str());
    kiv::bench::time_child(argv[0], {"roundtrip-ui"}, &out);
    std::printf("%s", out.c_str());
    std::string cleanup = std::string("rm -rf ") + scratch;
    // A failed cleanup turns the exit status into 1, whatever the start-up report returned.
    return std::system(cleanup.c_str()) == 0 ? status : 1;
}
