// Start-up to first paint of the studio's window beside a bare WebKitGTK
// window showing the same markup (run under xvfb-run). The studio is timed
// until its main area is drawn (the restored or new draft in place); the bare
// window loads the markup the studio drew, captured from a first run.
//   kiv-studio-window-bench     runs every case in child processes and prints the figures
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/runtime.hpp>

#include "app.hpp"

#include "../common/bare_window.hpp"

namespace {

using namespace kiv::ui;

constexpr const char* wait_for_main = R"(
while (!document.querySelector('.studio-main')) await new Promise((r) => requestAnimationFrame(r));
await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
return document.getElementById('main').outerHTML;
)";

bool capture = false;

Task<void> report_paint() {
    Eval e = eval(wait_for_main);
    auto r = co_await e.join();
    if (capture && r && r->is_string()) {
        std::printf("%s", r->get<std::string>().c_str());
        std::fflush(stdout);
        _exit(0);
    }
    kiv::bench::report_painted();
}

Node bench_root() {
    use_task(&report_paint);
    return kiv::studio::StudioApp();
}

int run_studio_window() {
    Runtime rt(&bench_root);
    DesktopHost::Options o{
        .page = {.title = "Kivalde Studio"}, .title = "Kivalde Studio", .data_folder = "kiv-studio"};
    auto host = DesktopHost::create(rt, o);
    if (!host) return 1;
    return (*host)->run();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "studio") return run_studio_window();
    if (mode == "capture") {
        capture = true;
        return run_studio_window();
    }
    if (mode == "bare" && argc > 2)
        return kiv::bench::show_bare_markup(argv[2],
                                            "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                                            "<title>Kivalde Studio</title></head><body>");
    if (!kiv::bench::display_opens("kiv-studio-window-bench")) return 1;

    // Each case in a fresh process, each studio on an empty storage folder.
    char scratch[] = "/tmp/kiv-studio-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    setenv("XDG_CACHE_HOME", scratch, 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    const std::string markup_file = std::string(scratch) + "/markup.html";
    int run = 0;
    auto fresh_data = [&] {
        setenv("XDG_DATA_HOME", (std::string(scratch) + "/data-" + std::to_string(run++)).c_str(), 1);
    };
    std::string markup;
    fresh_data();
    kiv::bench::time_child(argv[0], {"capture"}, &markup);
    std::ofstream(markup_file) << markup;
    std::vector<double> bare, studio;
    kiv::bench::time_child(argv[0], {"bare", markup_file}, nullptr);  // warm the caches
    for (int i = 0; i < 7; ++i) {
        bare.push_back(kiv::bench::time_child(argv[0], {"bare", markup_file}, nullptr));
        fresh_data();
        studio.push_back(kiv::bench::time_child(argv[0], {"studio"}, nullptr));
    }
    std::printf("markup: %zu bytes\n", markup.size());
    const int status = kiv::bench::report_startup("start-up to first paint", "studio", bare, studio);
    const std::string cleanup = std::string("rm -rf ") + scratch;
    return std::system(cleanup.c_str()) == 0 ? status : 1;
}
