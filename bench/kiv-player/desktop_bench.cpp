// The player's start-up to its welcome screen painted, beside a bare
// WebKitGTK window showing the same markup (run under xvfb-run):
//   kiv-player-desktop-bench     runs each case in child processes and prints the figures
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kiv/player/app.hpp"
#include "kiv/ui/desktop_host.hpp"
#include "kiv/ui/runtime.hpp"

#include "../common/bare_window.hpp"

namespace {

using namespace kiv::ui;

constexpr const char* kPainted =
    "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "return document.querySelector('section.welcome') ? document.body.innerHTML : '';";

std::string dump_file;

// Waits for the welcome screen to be painted, then reports (and, asked to,
// writes the page's markup for the bare window to show).
Task<void> report_paint() {
    for (;;) {
        Eval e = eval(kPainted);
        auto r = co_await e.join();
        if (r && r->is_string() && !r->get<std::string>().empty()) {
            if (!dump_file.empty()) std::ofstream(dump_file) << r->get<std::string>();
            kiv::bench::report_painted();
        }
    }
}

Node measured_root() {
    use_task(&report_paint);
    return component(&kiv::player::PlayerApp);
}

int run_player() {
    Runtime rt(&measured_root);
    auto host = DesktopHost::create(rt, kiv::player::player_window());
    if (!host) return 1;
    return (*host)->run();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "player") {
        if (argc > 2) dump_file = argv[2];
        return run_player();
    }
    if (mode == "bare" && argc > 2)
        return kiv::bench::show_bare_markup(
            argv[2],
            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kivalde</title></head><body>");
    if (!kiv::bench::display_opens("kiv-player-desktop-bench")) return 1;

    char scratch[] = "/tmp/kiv-player-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    setenv("XDG_DATA_HOME", scratch, 1);
    setenv("XDG_CACHE_HOME", scratch, 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    const std::string markup = std::string(scratch) + "/welcome.html";
    // The same markup for the bare window; warms the caches.
    kiv::bench::time_child(argv[0], {"player", markup});
    std::vector<double> bare, player;
    for (int i = 0; i < 7; ++i) {
        bare.push_back(kiv::bench::time_child(argv[0], {"bare", markup}));
        player.push_back(kiv::bench::time_child(argv[0], {"player"}));
    }
    const int status =
        kiv::bench::report_startup("start-up to the welcome screen painted", "player", bare, player);
    const std::string cleanup = std::string("rm -rf ") + scratch;
    return std::system(cleanup.c_str()) == 0 ? status : 1;
}
