// The player's start-up to its welcome screen painted, beside a bare
// WebKitGTK window showing the same markup (run under xvfb-run):
//   kiv-player-desktop-bench     runs each case in child processes and prints the figures
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kiv/player/app.hpp"
#include "kiv/ui/desktop_host.hpp"
#include "kiv/ui/runtime.hpp"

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
            std::printf("PAINTED\n");
            std::fflush(stdout);
            _exit(0);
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

void on_bare_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    std::printf("PAINTED\n");
    std::fflush(stdout);
    _exit(0);
}

int run_bare(const std::string& markup_file) {
    gtk_init(nullptr, nullptr);
    std::ifstream in(markup_file);
    std::stringstream body;
    body << in.rdbuf();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_bare_message), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    const std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Kivalde</title></head><body>" +
        body.str() +
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
        "window.webkit.messageHandlers.bench.postMessage('painted')));</script></body></html>";
    webkit_web_view_load_html(view, html.c_str(), "kiv://bare/");
    gtk_main();
    return 0;
}

double time_child(const char* self, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv{const_cast<char*>(self)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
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
    return painted;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "player") {
        if (argc > 2) dump_file = argv[2];
        return run_player();
    }
    if (mode == "bare" && argc > 2) return run_bare(argv[2]);

    char scratch[] = "/tmp/kiv-player-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    setenv("XDG_DATA_HOME", scratch, 1);
    setenv("XDG_CACHE_HOME", scratch, 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    const std::string markup = std::string(scratch) + "/welcome.html";
    time_child(argv[0], {"player", markup});  // the same markup for the bare window; warms the caches
    std::vector<double> bare, player;
    for (int i = 0; i < 7; ++i) {
        bare.push_back(time_child(argv[0], {"bare", markup}));
        player.push_back(time_child(argv[0], {"player"}));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(player.begin(), player.end());
    std::printf(
        "start-up to the welcome screen painted (median of 7): bare WebKitGTK %.1f ms, player %.1f ms, "
        "ratio %.2f\n",
        bare[3], player[3], player[3] / bare[3]);
    const std::string cleanup = std::string("rm -rf ") + scratch;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
