// The real window's dialogs (run under xvfb-run): the page's alert, confirm
// and prompt, and the save dialog, each answered while the main loop runs on
// (no nested loop). The answers are given to the dialogs found on screen.
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/runtime.hpp>

namespace {

using namespace kiv::ui;

std::string folder;
int failures = 0;
int step = 0;  // which answer the next dialog gets

// Ends at once: what the toolkit and the web engine keep until exit is
// theirs, not this test's (the sanitizer build would report it).
[[noreturn]] void finish(int status) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::fflush(stdout);
    _exit(status);
}

void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

Task<void> road() {
    auto r = co_await eval("return [confirm('sure?'), prompt('name?', 'typed'), (alert('hi'), 'alerted')];").join();
    check(r && *r == Json::parse(R"([true, "typed", "alerted"])"), "alert, confirm and prompt answered");
    step = 1;
    std::string name = "saved.txt";
    std::vector<std::uint8_t> bytes = {'k', 'i', 'v'};
    const SaveOutcome saved = co_await save_file(name, bytes);
    check(saved == SaveOutcome::Saved, "save dialog accepted: saved");
    gchar* body = nullptr;
    gsize size = 0;
    const std::string path = folder + "/saved.txt";
    check(g_file_get_contents(path.c_str(), &body, &size, nullptr) && std::string(body, size) == "kiv",
          "the bytes are in the chosen file");
    g_free(body);
    step = 2;
    const SaveOutcome cancelled = co_await save_file(name, bytes);
    check(cancelled == SaveOutcome::Cancelled, "save dialog cancelled: cancelled");
    // Closing the window goes through the page, then ends the program.
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data))) gtk_window_close(GTK_WINDOW(l->data));
    g_list_free(tops);
}

Node root() {
    use_task(&road);
    return div({}, {"dialogs"});
}

gboolean answer_dialogs(gpointer) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        GtkWidget* w = GTK_WIDGET(l->data);
        if (!gtk_widget_get_visible(w)) continue;
        if (GTK_IS_MESSAGE_DIALOG(w)) {
            gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_OK);
        } else if (GTK_IS_FILE_CHOOSER_DIALOG(w)) {
            if (step == 1) {
                gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(w), folder.c_str());
                gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
            } else {
                gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
            }
        }
    }
    g_list_free(tops);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
    gchar* dir = g_dir_make_tmp("kiv-ui-dialogs-XXXXXX", nullptr);
    folder = dir;
    g_free(dir);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    setenv("GTK_USE_PORTAL", "0", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    g_timeout_add(200, answer_dialogs, nullptr);
    g_timeout_add_seconds(60, [](gpointer) -> gboolean {
        std::puts("FAILED: timed out");
        finish(1);
    }, nullptr);
    const int status =
        run_in_window(&root, {.page = {.title = "dialogs"}, .title = "dialogs", .data_folder = "kiv-ui-dialogs"});
    check(status == 0, "closing the window ended the program");
    finish(failures ? 1 : 0);
}
