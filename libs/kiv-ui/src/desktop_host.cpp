/*
 * Shows a program's page in a GTK window with a WebKit view and carries messages between that page
 * and the Runtime. DesktopHost::create opens the store, builds the view and attaches the host; run
 * then loads the page and stays in the GTK main loop until the window is destroyed. The page, its
 * media and the files it hands over go through the "kiv" scheme handler, page messages come in
 * through a script message handler, and replies go out as evaluated JavaScript. The signal
 * handlers share one Impl, whose page_up flag opens with the page's ready message and closes when
 * a load starts, the web process ends or the window goes. After a web process ends, the page is
 * loaded again and the runtime's state restored, until the restart budget refuses and a notice
 * replaces the view.
 */
#include "kiv/ui/desktop_host.hpp"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "kiv/ui/media.hpp"
#include "kiv/ui/runtime.hpp"
#include "kiv/ui/store.hpp"
#include "message_json.hpp"
#include "restart_budget.hpp"

namespace kiv::ui {

namespace {
constexpr const char* page_uri = "kiv://app/";

// A null address, as a view has before its first load, counts as foreign.
bool own_page(const char* uri) { return uri && std::string_view(uri).starts_with(page_uri); }

// Accepts one path component: "notes" passes, while "", "..", and "a/b" are refused. The name is
// joined to the data and cache directories, so a slash or ".." would lead out of them.
bool plain_name(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos;
}

// Only addresses a browser opens safely leave the program.
bool openable_elsewhere(const char* uri) {
    if (!uri) return false;
    const std::string_view u(uri);
    return u.starts_with("https://") || u.starts_with("http://") || u.starts_with("mailto:");
}

// The window's own notice, in place of a page it no longer loads. It cannot
// know the program's language, so it says it in both.
constexpr const char* stopped_texts_en[] = {
    "The page of this window stopped again and again, so it is not loaded any more. Close the program "
    "and start it again: what it has saved is kept.",
};
constexpr const char* stopped_texts_fr[] = {
    "La page de cette fenêtre s'est arrêtée encore et encore : elle n'est plus chargée. Fermez le "
    "programme et relancez-le : ce qu'il a enregistré est conservé.",
};
}  // namespace

// The state behind one window. Its address is given to GTK and WebKit as the signal handlers'
// data, so it must stay on the heap at one place; moving the unique_ptr that owns it is fine,
// moving the Impl itself is not.
struct DesktopHost::Impl {
    // Borrowed: the Runtime must outlive the host, whose destructor still calls attach on it.
    Runtime* rt = nullptr;
    Options options;
    // Built once in create and served again at each load of the page address.
    std::string document;
    // Null once the window is destroyed, which is what the methods test before they use it as a
    // parent.
    GtkWidget* window = nullptr;
    // Owned by the window that contains it, not by this pointer; on_destroy clears it.
    WebKitWebView* view = nullptr;
    // A reference of our own, released in the destructor.
    WebKitWebContext* context = nullptr;
    // Null when the folder could not be opened for whatever reason, including another instance
    // holding it.
    std::shared_ptr<Store> store;
    // True from the page's ready message until page_lost. Outside that span, messages are dropped
    // in both directions.
    bool page_up = false;
    bool closed = false;
    // The next page comes back to the program's state: the one before it
    // ended with its process, not because anyone asked.
    bool restore_next = false;
    // Asked at each end of the web process whether one more reload is still allowed.
    detail::RestartBudget restarts;
    GtkWidget* stopped_view = nullptr;  // the view, taken out for the notice

    // Ends the page for the runtime once, however many signals report it: a process end calls
    // this, and the load that follows calls it again and finds page_up already false. The flag
    // falls before page_gone runs, so whatever that wakes cannot send to the dead page.
    void page_lost() {
        if (!page_up) return;
        page_up = false;
        rt->page_gone();
    }

    // Answers requests to the kiv scheme. The document is given only for the exact page address,
    // then the hand-over and media prefixes are tried; what none of them answers ends in the
    // not-found error, since a request left unfinished would keep the page waiting.
    static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        const std::string_view u(uri ? uri : "");
        if (u == page_uri) {
            // g_bytes_new copies the document, so the stream does not depend on this Impl while
            // WebKit reads it.
            GBytes* bytes = g_bytes_new(self->document.data(), self->document.size());
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(self->document.size()),
                                             "text/html; charset=utf-8");
            g_object_unref(stream);
            g_bytes_unref(bytes);
            return;
        }
        if (u.starts_with(hand_over_uri())) {
            const char* method = webkit_uri_scheme_request_get_http_method(request);
            GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
            if (method && std::string_view(method) == "POST") {
                // What follows the hand-over address: "?a=1" gives the query "a=1", and a rest
                // that does not start with a question mark gives an empty query.
                const std::string_view rest = u.substr(hand_over_uri().size());
                const std::string_view query = rest.starts_with('?') ? rest.substr(1) : std::string_view();
                if (body) {
                    // The reference to the body passes to read_hand_over, which is why nothing
                    // releases it here.
                    read_hand_over(request, body, query);
                    return;
                }
                // The web view gives an empty body no stream: an empty file,
                // or the empty batch that says a batch's request failed, is
                // answered like any other, or the program would wait for it.
                finish_hand_over(request, answer_hand_over({}, query));
                return;
            }
            // A request with another method than POST is not read, but its body reference is still
            // ours to release. It then falls through to the not-found answer.
            if (body) g_object_unref(body);
        }
        if (u.starts_with(media_uri_prefix())) {
            if (auto file = find_media(u.substr(std::string_view(page_uri).size() - 1))) {
                serve_media(request, *file);
                return;
            }
        }
        GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, err);
        g_error_free(err);
    }

    // The string is static because callers receive a view into it; it is built at the first call
    // and lives until the process ends.
    static std::string_view hand_over_uri() {
        static const std::string address = std::string("kiv://app") + std::string(hand_over_path);
        return address;
    }

    // A file the page hands over, or many small ones: read from the
    // request's body as it comes, kept until the program claims them,
    // answered with the ids to claim them by.
    struct HandOver {
        // A reference of its own, because the answer is given long after the scheme callback has
        // returned.
        WebKitURISchemeRequest* request;
        GInputStream* body;
        std::string query;
        std::vector<std::uint8_t> bytes;
        // Bytes received so far. The rest of the buffer is room for the next read, so bytes.size()
        // is not the file's length until the end has been reached.
        std::size_t filled = 0;
        // Releases both references however the reading ended: complete, refused or failed.
        ~HandOver() {
            g_object_unref(body);
            g_object_unref(request);
        }
    };

    static void read_hand_over(WebKitURISchemeRequest* request, GInputStream* body, std::string_view query) {
        // The request gains a reference here, but the body does not: the one the caller held moves
        // into the HandOver.
        auto* h = new HandOver{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), body, std::string(query), {}, 0};
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
            // The announced length only sizes the buffer in advance. A missing or excessive one is
            // ignored here, because the limit is enforced on the bytes that really arrive.
            const goffset length = soup_message_headers_get_content_length(headers);
            if (length > 0 && static_cast<std::uint64_t>(length) <= max_handed_over_bytes)
                h->bytes.resize(static_cast<std::size_t>(length) + 1);
        }
        read_more(h);
    }

    // Starts the next read, with at least 4096 bytes of room. An empty buffer grows to 1 MiB, a
    // full one of 1 MiB to 2 MiB, and doubling from there keeps the copying low for large files.
    // The buffer may be resized only here, between two reads, as the stream writes straight into
    // it while one is running.
    static void read_more(HandOver* h) {
        constexpr std::size_t step = std::size_t{1} << 20;
        if (h->bytes.size() - h->filled < 4096) h->bytes.resize(std::max(h->bytes.size() * 2, h->filled + step));
        g_input_stream_read_async(h->body, h->bytes.data() + h->filled, h->bytes.size() - h->filled,
                                  G_PRIORITY_DEFAULT, nullptr, &Impl::on_hand_over_read, h);
    }

    static void on_hand_over_read(GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership back for this step; it is released again only if another read follows,
        // so the other ways out free the HandOver.
        std::unique_ptr<HandOver> h(static_cast<HandOver*>(data));
        GError* err = nullptr;
        const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &err);
        // A positive count within the limit goes on reading; a total of exactly
        // max_handed_over_bytes is still accepted. Past the limit, or on an error (a negative
        // count), the id below stays empty and the request is refused.
        if (n > 0 && h->filled + static_cast<std::size_t>(n) <= max_handed_over_bytes) {
            h->filled += static_cast<std::size_t>(n);
            read_more(h.release());
            return;
        }
        std::optional<std::string> id;
        if (n == 0) {
            // Cuts off the unused room, so that the kept file has just the bytes received.
            h->bytes.resize(h->filled);
            id = answer_hand_over(std::move(h->bytes), h->query);
        }
        if (err) g_error_free(err);
        // Must run while h is alive, since h holds the reference to the request.
        finish_hand_over(h->request, id);
    }

    // The ids of what was kept, or an error for a refused hand-over.
    static void finish_hand_over(WebKitURISchemeRequest* request, const std::optional<std::string>& id) {
        if (!id) {
            GError* refused = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the file was not handed over");
            webkit_uri_scheme_request_finish_error(request, refused);
            g_error_free(refused);
            return;
        }
        // Copied, because the caller's string is gone before WebKit has read the stream.
        GBytes* answer = g_bytes_new(id->data(), id->size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(answer);
        webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(id->size()), "text/plain");
        g_object_unref(stream);
        g_bytes_unref(answer);
    }

    static std::string_view media_uri_prefix() {
        static const std::string prefix = std::string("kiv://app") + std::string(media_path_prefix);
        return prefix;
    }

    // The registered bytes themselves, shared (not copied) with the stream;
    // the web view's media player asks for byte ranges.
    static void serve_media(WebKitURISchemeRequest* request, const ServedMedia& file) {
        // Answers with the whole file, one part of it (206), or an empty body when the range lies
        // outside it (416).
        const std::uint64_t size = file.data.size();
        RangeRequest asked;
        if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
            if (const char* range = soup_message_headers_get_one(headers, "Range"))
                asked = parse_byte_range(range, size);
        SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_replace(out, "Accept-Ranges", "bytes");
        soup_message_headers_replace(out, "Cache-Control", "no-store");
        soup_message_headers_replace(out, "X-Content-Type-Options", "nosniff");
        std::uint64_t first = 0;
        std::uint64_t count = size;
        int status = 200;
        if (asked.asked && !asked.satisfiable) {
            status = 416;
            count = 0;
            const std::string all = "bytes */" + std::to_string(size);
            soup_message_headers_replace(out, "Content-Range", all.c_str());
        } else if (asked.asked) {
            status = 206;
            first = asked.range.first;
            // Both ends of a range are included, hence the added one: 0 to 99 of 1000 bytes gives
            // a count of 100 and "bytes 0-99/1000".
            count = asked.range.last - asked.range.first + 1;
            const std::string part = "bytes " + std::to_string(asked.range.first) + "-" +
                                     std::to_string(asked.range.last) + "/" + std::to_string(size);
            soup_message_headers_replace(out, "Content-Range", part.c_str());
        }
        // A heap copy of the owner pointer travels with the GBytes and is deleted by its free
        // function. The media thus stays in memory until the stream is done, even if its
        // registration ends first.
        auto* keep = new std::shared_ptr<const void>(file.owner);
        GBytes* bytes = g_bytes_new_with_free_func(
            file.data.data() + first, count, [](gpointer p) { delete static_cast<std::shared_ptr<const void>*>(p); },
            keep);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(count));
        webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
        webkit_uri_scheme_response_set_content_type(response, file.mime.c_str());
        webkit_uri_scheme_response_set_http_headers(response, out);  // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // Receives what the page posts. A message counts only while the view shows the program's own
    // address and only when it is a string, the JSON text the runtime reads.
    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const char* uri = webkit_web_view_get_uri(self->view);
        if (!own_page(uri)) return;
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        if (!jsc_value_is_string(value)) return;
        char* text = jsc_value_to_string(value);
        const std::string_view m(text ? text : "");
        // Compared as exact text, version included, so a page speaking another version never comes
        // up. Until this message arrives, all others are dropped.
        if (!self->page_up && m == R"({"t":"ready","v":1})") {
            // Set before the runtime is called, because mounting or restoring may send a patch at
            // once and send_to_page drops messages while the flag is false.
            self->page_up = true;
            // Reading the flag also clears it: one process end restores one page, and a later
            // ordinary reload mounts the root afresh.
            if (std::exchange(self->restore_next, false))
                self->rt->page_restored();
            else
                self->rt->page_ready();
        } else if (self->page_up) {
            self->rt->page_message(m);
        }
        // m is a view into this text, so it may be freed only after the runtime has handled the
        // message.
        g_free(text);
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        // A reload or another load ends the page the runtime knew.
        if (event == WEBKIT_LOAD_STARTED) static_cast<Impl*>(data)->page_lost();
    }

    // The web view's process ended (it crashed, ran out of memory or was
    // killed): the page is loaded again and comes back to the screen it
    // showed, unless that keeps happening at once.
    static void on_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Awaits on the old page end before the new load starts.
        self->page_lost();
        // The monotonic clock counts microseconds and does not jump when the system time is set,
        // so the spacing of the restarts is measured correctly.
        if (!self->restarts.again(g_get_monotonic_time())) {
            self->show_stopped();
            return;
        }
        // Read by on_script_message when the reloaded page reports ready, perhaps much later on
        // the main loop.
        self->restore_next = true;
        webkit_web_view_load_uri(view, page_uri);
    }

    // Puts the notice in the view's place. It acts once, and does nothing after the window has
    // gone.
    void show_stopped() {
        restore_next = false;
        if (!window || !view || stopped_view) return;
        // The extra reference must come before the removal, which drops the container's own and
        // could otherwise free the view. The destructor releases it.
        stopped_view = GTK_WIDGET(g_object_ref(view));
        gtk_container_remove(GTK_CONTAINER(window), stopped_view);
        const std::string text = std::string(stopped_texts_en[0]) + "\n\n" + stopped_texts_fr[0];
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_label_set_selectable(GTK_LABEL(label), TRUE);
        gtk_container_add(GTK_CONTAINER(window), label);
        // The window is already on screen, so a child added now has to be shown by itself.
        gtk_widget_show(label);
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Other decisions, such as those about responses, are left to WebKit by returning FALSE.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        // Only navigation inside the view may use the page's own address. A request for a new
        // window is refused even for that address, so the program keeps its single view.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own_page(uri)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        // Away from the page: refused here, opened in the desktop's browser.
        webkit_policy_decision_ignore(decision);
        // Under automation the link is only refused and no other program is started.
        if (openable_elsewhere(uri) && !self->options.automation)
            gtk_show_uri_on_window(GTK_WINDOW(self->window), uri, GDK_CURRENT_TIME, nullptr);
        return TRUE;
    }

    // Decides by the address the view shows. Clipboard requests and microphone requests from the
    // program's page are allowed; everything else keeps the initial false and is denied.
    static gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
        const bool ours = own_page(webkit_web_view_get_uri(view));
        bool allow = false;
        if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) allow = ours;
        if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
            auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
            // A request for microphone and camera together is denied as a whole, because it is
            // also one for a video device.
            allow = ours && webkit_user_media_permission_is_for_audio_device(media) &&
                    !webkit_user_media_permission_is_for_video_device(media);
        }
        if (allow)
            webkit_permission_request_allow(request);
        else
            webkit_permission_request_deny(request);
        return TRUE;
    }

    // window.print(): WebKit's own dialog would run a nested main loop; this
    // one is shown and answered later, and prints without blocking.
    static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, self->window ? GTK_WINDOW(self->window) : nullptr);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        // Keeps the operation alive after this handler returns; on_print_response releases it.
        g_object_ref(operation);
        g_signal_connect(dialog, "response", G_CALLBACK(&Impl::on_print_response), operation);
        gtk_widget_show(dialog);
        return TRUE;
    }

    // Prints only on the OK response. Cancelling or closing the dialog goes straight to the
    // release of the operation and the dialog.
    static void on_print_response(GtkDialog* dialog, gint response, gpointer data) {
        auto* operation = WEBKIT_PRINT_OPERATION(data);
        if (response == GTK_RESPONSE_OK) {
            auto* d = GTK_PRINT_UNIX_DIALOG(dialog);
            GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(d);
            // No printer may be selected, in which case the settings go on without a printer name.
            if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(d))
                gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
            webkit_print_operation_set_print_settings(operation, settings);
            webkit_print_operation_set_page_setup(operation, gtk_print_unix_dialog_get_page_setup(d));
            // The settings were returned as a new reference, unlike the page setup, which still
            // belongs to the dialog.
            g_object_unref(settings);
            webkit_print_operation_print(operation);
        }
        g_object_unref(operation);
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }

    // alert, confirm, prompt and the leave-page question: shown and answered
    // later; WebKit's own dialogs would run a nested main loop.
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* request, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
        const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
        // The page's message is passed as an argument to "%s", so a percent sign in it, as in "50%
        // done", is not read as a format.
        GtkWidget* dialog = gtk_message_dialog_new(
            self->window ? GTK_WINDOW(self->window) : nullptr,
            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
            webkit_script_dialog_get_message(request));
        if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
            GtkWidget* entry = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(request));
            // With the default response set below, Enter in the text field answers OK.
            gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
            gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry);
            // Stored under a name on the dialog, where the response handler finds the field again;
            // the two strings must agree.
            g_object_set_data(G_OBJECT(dialog), "kiv-entry", entry);
        }
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        // Holds the request open after this handler returns. The page's script stays suspended
        // until on_script_dialog_response closes it.
        webkit_script_dialog_ref(request);
        g_signal_connect(dialog, "response", G_CALLBACK(&Impl::on_script_dialog_response), request);
        gtk_widget_show_all(dialog);
        return TRUE;
    }

    static void on_script_dialog_response(GtkDialog* dialog, gint response, gpointer data) {
        auto* request = static_cast<WebKitScriptDialog*>(data);
        // Cancel and closing the dialog count alike as no.
        const bool ok = response == GTK_RESPONSE_OK;
        switch (webkit_script_dialog_get_dialog_type(request)) {
            case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
                webkit_script_dialog_confirm_set_confirmed(request, ok);
                break;
            // Without OK no text is set, so the page's prompt call returns null rather than an
            // empty string.
            case WEBKIT_SCRIPT_DIALOG_PROMPT:
                if (ok) {
                    auto* entry = GTK_ENTRY(g_object_get_data(G_OBJECT(dialog), "kiv-entry"));
                    webkit_script_dialog_prompt_set_text(request, gtk_entry_get_text(entry));
                }
                break;
            default: break;
        }
        // Lets the page's script go on, so the answer has to be set before it. The dialog is
        // destroyed last because the prompt's text belongs to its entry.
        webkit_script_dialog_close(request);
        webkit_script_dialog_unref(request);
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }

    // Ends the page while the pointers are still set, then clears them so that later calls to
    // send_to_page or evaluate find no view. Quitting the main loop makes run return.
    static void on_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->closed = true;
        self->page_lost();
        self->window = nullptr;
        self->view = nullptr;
        gtk_main_quit();
    }

    // Closing the window asks the page first (its leave-page guard); the
    // view's "close" then ends the window.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Without a page there is nobody to ask.
        if (!self->view || self->stopped_view) return FALSE;
        // Runs the page's leave-page question. If the user stays, no "close" signal follows and
        // the window remains; returning TRUE keeps GTK from destroying it meanwhile.
        webkit_web_view_try_close(self->view);
        return TRUE;
    }

    // Destroying the window emits "destroy", so the cleanup itself happens in on_destroy.
    static void on_view_close(WebKitWebView*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (self->window) gtk_widget_destroy(self->window);
    }

    // The automation session works in the window's existing view instead of a new one.
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
        return static_cast<Impl*>(data)->view;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->options.data_folder.c_str());
        webkit_application_info_set_version(info, 0, 1, 0);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
    }
};

DesktopHost::DesktopHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Disconnects the window's handlers before destroying it, so on_destroy does not run from here and
// quit a main loop. The runtime is detached at the end, which is why it must still exist.
DesktopHost::~DesktopHost() {
    if (impl_->window) {
        g_signal_handlers_disconnect_by_data(impl_->window, impl_.get());
        gtk_widget_destroy(impl_->window);
    }
    // This view left the window for the notice, so destroying the window did not reach it and the
    // reference taken in show_stopped is still held.
    if (impl_->stopped_view) {
        g_signal_handlers_disconnect_by_data(impl_->stopped_view, impl_.get());
        g_object_unref(impl_->stopped_view);
    }
    if (impl_->context) g_object_unref(impl_->context);
    if (impl_->rt) impl_->rt->attach(nullptr);
}

// Prepares everything but loads nothing: the page's first request comes with run. Name and display
// are checked first, so those two failures leave no folder, view or window behind.
std::expected<std::unique_ptr<DesktopHost>, HostError> DesktopHost::create(Runtime& rt, Options options) {
    if (options.data_folder.empty() && g_get_prgname()) options.data_folder = g_get_prgname();
    if (!plain_name(options.data_folder)) return std::unexpected(HostError::BadOption);
    // Unlike gtk_init, this returns false without a display instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(HostError::NoDisplay);

    auto impl = std::make_unique<Impl>();
    impl->rt = &rt;
    // Uses options before the next line moves them. The default policy fits the window: no socket,
    // and scripts evaluated from outside the page.
    impl->document = page_document(options.page, PagePolicy{});
    impl->options = std::move(options);
    // Stays valid after impl is moved into the host below, because the Impl object itself does not
    // move.
    Impl* self = impl.get();

    const std::filesystem::path folder = Store::data_folder(self->options.data_folder);
    auto opened = Store::open(folder, self->options.data_folder);
    // Only a folder held by another instance changes how the window starts. Other failures to open
    // leave the store null, and the program's usual root is drawn.
    const bool held_elsewhere = !opened && opened.error() == StoreError::InUse;
    if (opened) self->store = std::move(*opened);
    if (held_elsewhere) {
        std::fprintf(stderr, "%s: already open on this computer (%s is in use); this window writes nothing\n",
                     self->options.data_folder.c_str(), folder.c_str());
        // Has to come before the first page load, from which the new root applies. Without this
        // option the program's own root is drawn, with no store.
        if (self->options.already_open) rt.set_root(self->options.already_open);
    }
    // The web view keeps its own data beside the store, never in it; a
    // second instance keeps none at all.
    WebKitWebsiteDataManager* manager = nullptr;
    if (held_elsewhere) {
        manager = webkit_website_data_manager_new_ephemeral();
    } else {
        const std::string web_dir = (folder / "web").string();
        gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), self->options.data_folder.c_str(), nullptr);
        manager = webkit_website_data_manager_new("base-data-directory", web_dir.c_str(), "base-cache-directory",
                                                  cache_dir, nullptr);
        g_free(cache_dir);
    }
    self->context = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager, so this one can go.
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(self->context, "kiv", &Impl::on_scheme, self, nullptr);
    // Web engines offer microphone capture and the asynchronous clipboard only to secure origins,
    // and a custom scheme is not one until it is registered so.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(self->context),
                                                          "kiv");
    if (self->options.automation) {
        webkit_web_context_set_automation_allowed(self->context, TRUE);
        g_signal_connect(self->context, "automation-started", G_CALLBACK(&Impl::on_automation_started), self);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The name is the one the page posts to, and it appears again as the detail of the signal
    // below; all of them must be the same.
    webkit_user_content_manager_register_script_message_handler(content, "kiv");
    g_signal_connect(content, "script-message-received::kiv", G_CALLBACK(&Impl::on_script_message), self);

    // Context, content manager and automation can be set only while the view is constructed, hence
    // g_object_new with properties.
    self->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->context,
                                              "user-content-manager", content, "is-controlled-by-automation",
                                              self->options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(self->view);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    // With this option set, WebKit offers simulated capture devices in place of real ones.
    webkit_settings_set_enable_mock_capture_devices(settings, self->options.mock_capture ? TRUE : FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);

    g_signal_connect(self->view, "load-changed", G_CALLBACK(&Impl::on_load_changed), self);
    g_signal_connect(self->view, "web-process-terminated", G_CALLBACK(&Impl::on_process_gone), self);
    g_signal_connect(self->view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), self);
    g_signal_connect(self->view, "permission-request", G_CALLBACK(&Impl::on_permission), self);
    g_signal_connect(self->view, "close", G_CALLBACK(&Impl::on_view_close), self);
    g_signal_connect(self->view, "print", G_CALLBACK(&Impl::on_print), self);
    // Under automation the driver answers the page's dialogs itself.
    if (!self->options.automation)
        g_signal_connect(self->view, "script-dialog", G_CALLBACK(&Impl::on_script_dialog), self);

    self->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(self->window), self->options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(self->window), self->options.width, self->options.height);
    // From here on the window owns the view.
    gtk_container_add(GTK_CONTAINER(self->window), GTK_WIDGET(self->view));
    g_signal_connect(self->window, "destroy", G_CALLBACK(&Impl::on_destroy), self);
    g_signal_connect(self->window, "delete-event", G_CALLBACK(&Impl::on_delete), self);

    std::unique_ptr<DesktopHost> host(new DesktopHost(std::move(impl)));
    // Attached last, when view and window exist, since the runtime may call the host from now on.
    rt.attach(host.get());
    return host;
}

// Runs a whole program in a window: 1 when no window could be made, otherwise what run returns
// after the window closes.
int run_in_window(Node (*root)(), DesktopHost::Options options) {
    // Past the file-size limit a write then fails with its error and the
    // program's not-saved paths run, instead of the signal ending it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Taken before options are moved, for the messages below.
    const std::string name = options.data_folder.empty() ? "kiv" : options.data_folder;
    // Declared before the host and therefore destroyed after it, as the host's destructor needs.
    Runtime rt(root);
    auto host = DesktopHost::create(rt, std::move(options));
    if (!host) {
        if (host.error() == HostError::NoDisplay) {
            const char* x = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            // A variable that is set but empty counts as unset, so the first message appears only
            // when there was a display to try.
            if ((x && *x) || (wayland && *wayland))
                std::fprintf(stderr, "%s: cannot open the display (DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\")\n",
                             name.c_str(), x ? x : "", wayland ? wayland : "");
            else
                std::fprintf(stderr, "%s: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n",
                             name.c_str());
        } else {
            std::fprintf(stderr, "%s: the data folder name is not a plain folder name\n", name.c_str());
        }
        return 1;
    }
    return (*host)->run();
}

// Starts the load and blocks until on_destroy quits the loop. The runtime draws nothing until the
// page's ready message arrives inside gtk_main.
int DesktopHost::run() {
    gtk_widget_show_all(impl_->window);
    webkit_web_view_load_uri(impl_->view, page_uri);
    gtk_main();
    return 0;
}

std::shared_ptr<Store> DesktopHost::store() { return impl_->store; }

void DesktopHost::send_to_page(const std::string& message) {
    // Dropping a message here loses no state: the next page gets the tree afresh, either mounted
    // anew or sent whole.
    if (!impl_->view || !impl_->page_up) return;
    // A JSON text is a JavaScript expression: the message is passed, not spliced.
    std::string script = "window.__kivReceive(";
    // In ASCII: one character past it makes the web view hold the whole
    // script in two bytes a character, converted on the way and read more
    // slowly.
    detail::append_ascii_json(message, script);
    script += ')';
    // The length is given explicitly, and with no callback the result of the call is ignored.
    webkit_web_view_evaluate_javascript(impl_->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

namespace {
// What the completion callback below needs to answer for a script; that callback frees it.
struct PendingEval {
    DesktopHost::Impl* host;
    std::uint64_t id;
};
}  // namespace

bool DesktopHost::evaluate(std::uint64_t id, const std::string& script) {
    // With no page the script is not run, yet the answer is true; awaits on the old page were
    // already ended by page_gone.
    if (!impl_->view || !impl_->page_up) return true;
    // The script is the program's own fixed text (data reaches it through
    // kiv.recv), so it is placed as the body of the function the page runs.
    std::string source = "window.__kivEvaluate(" + std::to_string(id) + ", async function (kiv) {\n";
    source += script;
    // The newline before the brace keeps a line comment at the end of the script from swallowing
    // it. The final "undefined" makes the evaluation yield a plain value whatever __kivEvaluate
    // returns.
    source += "\n});\nundefined;";
    auto* pending = new PendingEval{impl_.get(), id};
    webkit_web_view_evaluate_javascript(
        impl_->view, source.data(), static_cast<gssize>(source.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<PendingEval> p(static_cast<PendingEval*>(data));
            GError* err = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &err);
            if (value) g_object_unref(value);
            // The evaluation went through, so the script's own result or exception comes later as
            // a "done" message from the page.
            if (!err) return;
            // Did not compile (or the page went meanwhile): answered as the
            // page answers a script that threw.
            const std::string text = err->message ? err->message : "the script did not run";
            g_error_free(err);
            // Id 0 is fire and forget, with nobody waiting. If the page has gone, its awaits have
            // ended already and a late answer would have no receiver.
            if (p->id == 0 || !p->host->page_up || p->host->view != WEBKIT_WEB_VIEW(view)) return;
            const nlohmann::json done = {{"t", "done"}, {"id", p->id}, {"ok", false}, {"error", text}};
            // Takes the same path as a message from the page. Invalid UTF-8 in the error text is
            // replaced, because dump would otherwise throw inside a C callback.
            p->host->rt->page_message(done.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        },
        pending);
    return true;
}

namespace {
// Keeps the bytes and the callback between showing the dialog and its response.
struct PendingSave {
    std::vector<std::uint8_t> bytes;
    std::function<void(SaveOutcome)> done;
};

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingSave*>(data);
    SaveOutcome outcome = SaveOutcome::Cancelled;
    if (response == GTK_RESPONSE_ACCEPT) {
        // Assumed until the write succeeds, so a choice without a local path and a failed write
        // both report Failed. Any response other than accept stays Cancelled.
        outcome = SaveOutcome::Failed;
        if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            if (g_file_set_contents(path, reinterpret_cast<const gchar*>(pending->bytes.data()),
                                    static_cast<gssize>(pending->bytes.size()), nullptr))
                outcome = SaveOutcome::Saved;
            g_free(path);
        }
    }
    g_object_unref(dialog);
    // The callback is moved out and everything else freed before it runs, so it may start another
    // save at once.
    auto done = std::move(pending->done);
    delete pending;
    done(outcome);
}
}  // namespace

void DesktopHost::save_file(const std::string& name, std::vector<std::uint8_t> bytes,
                            std::function<void(SaveOutcome)> done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        nullptr, impl_->window ? GTK_WINDOW(impl_->window) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Owned by the response handler, which also releases the dialog: a native dialog is not a
    // widget, so destroying the window does not free it.
    auto* pending = new PendingSave{std::move(bytes), std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), pending);
    // Shown and awaited: the response arrives later on the main loop.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace kiv::ui
