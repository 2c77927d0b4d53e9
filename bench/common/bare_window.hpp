#pragma once
// Start-up figures beside a bare WebKitGTK window (run under xvfb-run): each
// case runs in a child process of the benchmark program itself, which prints
// "PAINTED" once its first frame is drawn; the parent times the child from its
// start to that line.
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
#include <string_view>
#include <vector>

namespace kiv::bench {

// Tells the timing parent the first frame is drawn, and ends the child.
[[noreturn]] inline void report_painted() {
    std::printf("PAINTED\n");
    std::fflush(stdout);
    _exit(0);
}

// The bare window: a WebKitGTK view the size of the program's windows, whose
// page posts to `window.webkit.messageHandlers.bench`, handled by `on_message`
// (a WebKitUserContentManager "script-message-received" handler) with `data`.
inline WebKitWebView* open_bare_window(GCallback on_message, gpointer data) {
    gtk_init(nullptr, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    g_signal_connect(content, "script-message-received::bench", on_message, data);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    return view;
}

// Shows the markup in `markup_file` (captured from the program's own window)
// in the bare window, after `page_start` (the page up to its opening <body>),
// and reports once it is painted.
inline int show_bare_markup(const std::string& markup_file, std::string_view page_start) {
    std::ifstream in(markup_file);
    const std::string markup{std::istreambuf_iterator<char>(in), {}};
    WebKitWebView* view = open_bare_window(
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) { report_painted(); }),
        nullptr);
    const std::string html =
        std::string(page_start) + markup +
        "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
        "window.webkit.messageHandlers.bench.postMessage('painted')));</script></body></html>";
    webkit_web_view_load_html(view, html.c_str(), "kiv://bare/");
    gtk_main();
    return 0;
}

// Whether a window can open here: the timing parent asks before it starts
// any child, so that a run without a display ends at once with a line that
// says so, instead of timing children that never paint.
inline bool display_opens(const char* program) {
    if (gtk_init_check(nullptr, nullptr)) return true;
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "%s: no window can open (DISPLAY=%s): run under xvfb-run -a -s \"-noreset -screen 0 1280x900x24\"\n",
                 program, display ? display : "unset");
    return false;
}

// Runs `self args...` as a child and returns the milliseconds from its start
// to its "PAINTED" line (-1 if it never came); its whole output goes to
// `output` when given.
inline double time_child(const char* self, const std::vector<std::string>& args,
                         std::string* output = nullptr) {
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

// Prints the medians of the bare window's and the program's start-ups (their
// figures sorted here) and returns the exit status: 1, with the reason on
// stderr, when any run never painted (no display, or a window that did not
// open), for no ratio stands for a window that was never drawn.
inline int report_startup(const char* heading, const char* program, std::vector<double> bare,
                          std::vector<double> timed) {
    const auto unpainted = [](const std::vector<double>& runs) {
        return runs.empty() || std::any_of(runs.begin(), runs.end(), [](double ms) { return ms < 0; });
    };
    if (unpainted(bare) || unpainted(timed)) {
        std::fprintf(stderr, "%s: a window never painted (is there a display? run under xvfb-run)\n", heading);
        return 1;
    }
    std::sort(bare.begin(), bare.end());
    std::sort(timed.begin(), timed.end());
    const double b = bare[bare.size() / 2];
    const double t = timed[timed.size() / 2];
    std::printf("%s (median of %zu): bare WebKitGTK %.1f ms, %s %.1f ms, ratio %.2f\n", heading, timed.size(), b,
                program, t, t / b);
    return 0;
}

}  // namespace kiv::bench
