// Start-up to first paint of the studio's window beside a bare WebKitGTK
// window showing the same markup (run under xvfb-run). The studio is timed
// until its main area is drawn (the restored or new draft in place); the bare
// window loads the markup the studio drew, captured from a first run.
//   kiv-studio-window-bench     runs every case in child processes and prints the figures
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/runtime.hpp>

#include "app.hpp"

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
    if (capture && r && r->is_string())
        std::printf("%s", r->get<std::string>().c_str());
    else
        std::printf("PAINTED\n");
    std::fflush(stdout);
    _exit(0);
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

void on_bare_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    std::printf("PAINTED\n");
    std::fflush(stdout);
    _exit(0);
}

int run_bare(const char* markup_file) {
    gtk_init(nullptr, nullptr);
    std::ifstream in(markup_file);
    const std::string markup{std::istreambuf_iterator<char>(in), {}};
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_bare_message), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    const std::string html =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Kivalde "
        "Studio</title></head><body>" +
        markup +
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
        "window.webkit.messageHandlers.bench.postMessage('painted')));</script></body></html>";
    webkit_web_view_load_html(view, html.c_str(), "kiv://bare/");
    gtk_main();
    return 0;
}

double time_child(const char* self, const std::vector<std::string>& args, std::string* output) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv{const_cast<char*>(self)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    double painted = -1;
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (painted < 0 && out.find("PAINTED") != std::string::npos)
            painted =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = out;
    return painted;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "studio") return run_studio_window();
    if (mode == "capture") {
        capture = true;
        return run_studio_window();
    }
    if (mode == "bare" && argc > 2) return run_bare(argv[2]);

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
    time_child(argv[0], {"capture"}, &markup);
    std::ofstream(markup_file) << markup;
    std::vector<double> bare, studio;
    time_child(argv[0], {"bare", markup_file}, nullptr);  // warm the caches
    for (int i = 0; i < 7; ++i) {
        bare.push_back(time_child(argv[0], {"bare", markup_file}, nullptr));
        fresh_data();
        studio.push_back(time_child(argv[0], {"studio"}, nullptr));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(studio.begin(), studio.end());
    std::printf("markup: %zu bytes\n", markup.size());
    std::printf("start-up to first paint (median of 7): bare WebKitGTK %.1f ms, studio %.1f ms, ratio %.2f\n",
                bare[3], studio[3], studio[3] / bare[3]);
    const std::string cleanup = std::string("rm -rf ") + scratch;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
