/*
 * Runs a page and its Runtime without a desktop window: a small HTTP server on the loopback
 * address hands the page to a browser, and a WebSocket carries the messages both ways. Starting
 * opens the store, listens, builds the page around the port it got, adds the handlers and then
 * attaches to the Runtime. From there libsoup's callbacks work on one shared state object, which
 * holds the token, the single live connection and whether the page has announced itself. File
 * saves go to a folder instead of a dialog, and a test can script their outcome. The last function
 * picks this host or the real window from the command line.
 */
#include "kiv/ui/test_host.hpp"

#include <libsoup/soup.h>
#include <sys/random.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "kiv/ui/desktop_host.hpp"
#include "kiv/ui/media.hpp"
#include "kiv/ui/runtime.hpp"
#include "kiv/ui/store.hpp"
#include "random_token.hpp"

namespace kiv::ui {

namespace detail {
// Fills 16 bytes from the system's random source and writes them as 32 lowercase hex digits.
// getrandom may return fewer bytes than asked or be interrupted, so the loop keeps what came and
// asks only for the rest.
std::string random_token() {
    unsigned char raw[16] = {};
    std::size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // High half first, then low: the byte 0x3c becomes "3c", and 0x05 keeps its leading zero as
    // "05", so the length never varies.
    for (unsigned char b : raw) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
}  // namespace detail

namespace {
// A message can hold a long text (a pasted bank); files come apart from
// the messages.
constexpr gint64 max_message_bytes = 256 << 20;

// Compared byte for byte, not parsed as JSON, so the page must send exactly this text, with no
// spaces and the keys in this order.
constexpr std::string_view page_ready_message = R"({"t":"ready","v":1})";

// True when the name can only mean an entry directly inside a folder it is joined to. "a.txt"
// passes; "", "..", "a/b" and "a\b" do not. A NUL is refused because the system would end the path
// there and open another name than the one checked.
bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

// Every handler gets a raw pointer to this object, so it must stay at one address while the server
// lives. Moving the unique_ptr that owns it is fine, moving the object is not.
struct TestHost::Impl {
    Runtime* rt = nullptr;
    Options options;
    std::string token;
    std::string origin;
    std::string url;
    std::string document;
    SoupServer* server = nullptr;
    // Null when no page is connected; otherwise it owns one reference, taken in on_socket and
    // given back in drop_connection.
    SoupWebsocketConnection* conn = nullptr;
    // Stays null when another running program holds the folder and the already_open root is shown
    // instead.
    std::shared_ptr<Store> store;
    // True from the page's ready message until its connection is dropped. It pairs the Runtime
    // calls: page_gone is sent only for a page that page_ready was sent for.
    bool page_up = false;

    // Looks for the parameter "t" in the query, as in "/?t=<token>". A missing query, one that
    // cannot be parsed, or one without "t" counts as a wrong token.
    bool token_ok(SoupServerMessage* msg) const {
        GUri* uri = soup_server_message_get_uri(msg);
        const char* query = uri ? g_uri_get_query(uri) : nullptr;
        if (!query) return false;
        GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
        if (!params) return false;
        const char* t = static_cast<const char*>(g_hash_table_lookup(params, "t"));
        // t points into the table, so the comparison has to come before the table is released.
        const bool ok = t && token == t;
        g_hash_table_unref(params);
        return ok;
    }

    // Ends the current connection, or does nothing when there is none. The handlers go first, so
    // that closing does not come back through on_closed. It also clears page_up and does not tell
    // the Runtime, so a caller that must report the loss reads page_up beforehand.
    void drop_connection() {
        if (!conn) return;
        g_signal_handlers_disconnect_by_data(conn, this);
        if (soup_websocket_connection_get_state(conn) == SOUP_WEBSOCKET_STATE_OPEN)
            soup_websocket_connection_close(conn, SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
        g_object_unref(conn);
        conn = nullptr;
        page_up = false;
    }

    // Fixture files for the page's own fetches; plain names only.
    static void on_file(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const std::string_view prefix = "/files/";
        const std::string_view p(path);
        // "/files/a.txt" gives "a.txt". The bare "/files" gives an empty name, which
        // plain_file_name refuses, so it ends as not found like a missing file.
        const std::string name(p.starts_with(prefix) ? p.substr(prefix.size()) : std::string_view());
        std::ifstream in;
        if (soup_server_message_get_method(msg) == std::string_view("GET") && plain_file_name(name) &&
            !self->options.files_dir.empty())
            in.open(self->options.files_dir / name, std::ios::binary);
        if (!in.is_open()) {
            soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
            return;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, bytes.data(),
                                         bytes.size());
    }

    // Registered media, by the address the page was given; libsoup answers
    // byte ranges of a whole body itself.
    static void on_media(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer) {
        const auto file = find_media(path ? path : "");
        if (soup_server_message_get_method(msg) != std::string_view("GET") || !file) {
            soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
            return;
        }
        // The response uses the media bytes in place, without a copy. This heap copy of the owner
        // pointer keeps them alive while libsoup still sends, even if the media is unregistered
        // meanwhile; it is deleted when the last reference to the GBytes goes.
        auto* keep = new std::shared_ptr<const void>(file->owner);
        GBytes* bytes = g_bytes_new_with_free_func(
            file->data.data(), file->data.size(),
            [](gpointer p) { delete static_cast<std::shared_ptr<const void>*>(p); }, keep);
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
        soup_message_headers_set_content_type(headers, file->mime.c_str(), nullptr);
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
        soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
        soup_message_body_append_bytes(soup_server_message_get_response_body(msg), bytes);
        // Only our own reference goes here; the response body holds another until it has been
        // sent.
        g_bytes_unref(bytes);
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    }

    // A file the page hands over, or many small ones: their bytes, kept
    // until the program claims them; the answer is the ids to claim them by.
    static void on_hand_over(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (soup_server_message_get_method(msg) != std::string_view("POST") || !self->token_ok(msg)) {
            soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
            return;
        }
        GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(msg));
        gsize size = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size));
        GUri* uri = soup_server_message_get_uri(msg);
        const char* query = uri ? g_uri_get_query(uri) : nullptr;
        // The bytes are copied into the vector, so the request body can be released right after
        // the call. The whole query goes along, token included.
        const std::optional<std::string> id =
            answer_hand_over(std::vector<std::uint8_t>(bytes, bytes + size), query ? query : "");
        g_bytes_unref(body);
        if (!id) {
            soup_server_message_set_status(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
            return;
        }
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
        soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, id->data(), id->size());
    }

    // For tests: how many media files are registered, as a JSON number.
    static void on_media_count(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (!self->token_ok(msg)) {
            soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
            return;
        }
        const std::string count = std::to_string(registered_media_count());
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
        soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, count.data(), count.size());
    }

    // The answer a test asked the next save dialog to give, if any.
    std::optional<SaveOutcome> scripted_save_answer() const {
        if (options.save_dir.empty()) return std::nullopt;
        const auto file = options.save_dir / ".next-save";
        std::ifstream in(file);
        if (!in) return std::nullopt;
        std::string word;
        in >> word;
        in.close();
        std::error_code ec;
        // Removed before the word is looked at, so one file answers one save. With "failed" in it,
        // the next save fails and the one after that is written normally. An unknown word is used
        // up as well, and that save goes ahead as if unscripted.
        std::filesystem::remove(file, ec);
        if (word == "cancelled") return SaveOutcome::Cancelled;
        if (word == "failed") return SaveOutcome::Failed;
        return std::nullopt;
    }

    static void on_page(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // libsoup gives "/" all paths that no longer handler path matches, so a request such as
        // "/favicon.ico" arrives here and must be refused by its path.
        if (soup_server_message_get_method(msg) != std::string_view("GET") || std::string_view(path) != "/" ||
            !self->token_ok(msg)) {
            soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
            return;
        }
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
        soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                         self->document.data(), self->document.size());
    }

    // Refuses the handshake before it happens when the token or the Origin
    // is not the page's own.
    static void on_early(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const char* origin =
            soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Origin");
        // A missing Origin is refused too; browsers send one with each WebSocket handshake. When
        // all matches, the status is left unset and the handshake goes on.
        if (!self->token_ok(msg) || !origin || self->origin != origin)
            soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
    }

    static void on_socket(SoupServer*, SoupServerMessage* msg, const char*, SoupWebsocketConnection* c,
                          gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (!self->token_ok(msg)) {
            soup_websocket_connection_close(c, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, nullptr);
            return;
        }
        // One page at a time: a new page ends the old one.
        if (self->conn) {
            // Read before drop_connection, which clears it. A page that connected but never
            // announced itself is replaced without a page_gone.
            const bool was_up = self->page_up;
            self->drop_connection();
            if (was_up) self->rt->page_gone();
        }
        // libsoup does not keep the connection for us after this handler returns, so a reference
        // of our own is needed.
        self->conn = SOUP_WEBSOCKET_CONNECTION(g_object_ref(c));
        // libsoup's default limit is 128 KiB, and a larger message would close the connection.
        // This raises it to 268435456 bytes.
        soup_websocket_connection_set_max_incoming_payload_size(c, max_message_bytes);
        // Zero turns keepalive pings off.
        soup_websocket_connection_set_keepalive_interval(c, 0);
        // Both signals carry self as their data, which is what drop_connection uses to find and
        // disconnect them.
        g_signal_connect(c, "message", G_CALLBACK(on_message), self);
        g_signal_connect(c, "closed", G_CALLBACK(on_closed), self);
    }

    static void on_message(SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
        gsize size = 0;
        const char* text = static_cast<const char*>(g_bytes_get_data(message, &size));
        // GLib may return a null pointer for an empty message, and the size is then 0, so the view
        // is simply empty.
        const std::string_view m(text ? text : "", size);
        // The page announces itself once per connection; anything else that
        // looks like it is an ordinary (dropped) message.
        if (!self->page_up && m == page_ready_message) {
            self->page_up = true;
            self->rt->page_ready();
            return;
        }
        self->rt->page_message(m);
    }

    static void on_closed(SoupWebsocketConnection* c, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Only the end of the current connection counts; a replaced one must not take the new page
        // down.
        if (c != self->conn) return;
        const bool was_up = self->page_up;
        self->drop_connection();
        if (was_up) self->rt->page_gone();
    }
};

TestHost::TestHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The connection and the server go first, while the state their callbacks point to still exists.
// The Runtime is detached last and is used here, so it must outlive the host. No page_gone is sent
// on this path.
TestHost::~TestHost() {
    impl_->drop_connection();
    if (impl_->server) {
        soup_server_disconnect(impl_->server);
        g_object_unref(impl_->server);
    }
    if (impl_->rt) impl_->rt->attach(nullptr);
}

// Builds the state step by step and makes a TestHost only when all has worked, so each early
// return must itself release what the unique_ptr does not, namely the server.
std::expected<std::unique_ptr<TestHost>, HostError> TestHost::start(Runtime& rt, Options options) {
    auto impl = std::make_unique<Impl>();
    impl->rt = &rt;
    impl->token = detail::random_token();
    impl->options = std::move(options);
    if (impl->options.store_dir.empty()) {
        // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kiv-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return std::unexpected(HostError::BadOption);
        impl->options.store_dir = tmpl;
    }
    auto store = Store::open(impl->options.store_dir, impl->options.program);
    if (store) {
        impl->store = std::move(*store);
    } else if (store.error() == StoreError::InUse && impl->options.already_open) {
        rt.set_root(impl->options.already_open);
    } else {
        return std::unexpected(HostError::BadOption);
    }
    impl->server = soup_server_new("server-header", "kiv-test-host", nullptr);
    GError* err = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system choose a free port, so several hosts can run side by side. The real
    // number is read back below.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    g_object_unref(loopback);
    const gboolean listening = soup_server_listen(impl->server, address, static_cast<SoupServerListenOptions>(0), &err);
    g_object_unref(address);
    if (!listening) {
        if (err) g_error_free(err);
        g_object_unref(impl->server);
        impl->server = nullptr;
        return std::unexpected(HostError::CannotListen);
    }
    GSList* uris = soup_server_get_uris(impl->server);
    const int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    impl->origin = "http://127.0.0.1:" + std::to_string(port);
    impl->url = impl->origin + "/?t=" + impl->token;
    // Built only after listening, because the page's policy names the socket's port.
    impl->document = page_document(impl->options.page,
                                   PagePolicy{.socket = "ws://127.0.0.1:" + std::to_string(port), .page_evaluates = true});

    // The server already listens, but requests are dispatched by the main loop, so none is handled
    // before these handlers are in place.
    soup_server_add_handler(impl->server, "/", &Impl::on_page, impl.get(), nullptr);
    soup_server_add_handler(impl->server, "/files", &Impl::on_file, impl.get(), nullptr);
    soup_server_add_handler(impl->server, "/media", &Impl::on_media, impl.get(),
                            nullptr);
    soup_server_add_handler(impl->server, std::string(hand_over_path).c_str(), &Impl::on_hand_over, impl.get(),
                            nullptr);
    soup_server_add_handler(impl->server, "/registered-media", &Impl::on_media_count, impl.get(), nullptr);
    soup_server_add_early_handler(impl->server, "/ws", &Impl::on_early, impl.get(), nullptr);
    soup_server_add_websocket_handler(impl->server, "/ws", impl->origin.c_str(), nullptr, &Impl::on_socket,
                                      impl.get(), nullptr);
    std::unique_ptr<TestHost> host(new TestHost(std::move(impl)));
    rt.attach(host.get());
    return host;
}

// Returns 1 when the host cannot start. Otherwise it prints one "KIV_URL" line for the test to
// read and serves; nothing here quits the loop, so the process is normally ended from outside.
int serve_for_tests(Node (*root)(), TestHost::Options options) {
    // As in the window: a write past the file-size limit fails as a write.
    std::signal(SIGXFSZ, SIG_IGN);
    // Declared before the host, so it is destroyed after it: the host's destructor still calls
    // attach on it.
    Runtime rt(root);
    auto host = TestHost::start(rt, std::move(options));
    if (!host) return 1;
    std::printf("KIV_URL %s\n", (*host)->url().c_str());
    // Output to a pipe is buffered in blocks, so without the flush the waiting test would not see
    // the address while the loop runs.
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}

const std::string& TestHost::url() const { return impl_->url; }

std::shared_ptr<Store> TestHost::store() { return impl_->store; }

// A message is dropped, not queued, when no page is connected or the socket is already closing. It
// goes out as a C string, so it must hold no NUL.
void TestHost::send_to_page(const std::string& message) {
    if (!impl_->conn || soup_websocket_connection_get_state(impl_->conn) != SOUP_WEBSOCKET_STATE_OPEN) return;
    soup_websocket_connection_send_text(impl_->conn, message.c_str());
}

// A scripted answer wins and writes nothing. Otherwise the bytes go to the save folder, replacing
// a file of the same name; a name that is not plain, or no save folder, leaves the outcome at
// Failed.
void TestHost::save_file(const std::string& name, std::vector<std::uint8_t> bytes,
                         std::function<void(SaveOutcome)> done) {
    SaveOutcome outcome = SaveOutcome::Failed;
    if (auto scripted = impl_->scripted_save_answer()) {
        outcome = *scripted;
    } else if (plain_file_name(name) && !impl_->options.save_dir.empty()) {
        std::ofstream out(impl_->options.save_dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        outcome = out.good() ? SaveOutcome::Saved : SaveOutcome::Failed;
    }
    // The callback runs from the main loop, never inside this call, so the caller has returned
    // before done is called. GLib passes only a plain pointer, hence the heap copy, which the idle
    // function deletes after its single run.
    auto* pending = new std::function<void()>([done = std::move(done), outcome] { done(outcome); });
    g_idle_add(
        [](gpointer p) -> gboolean {
            auto* f = static_cast<std::function<void()>*>(p);
            (*f)();
            delete f;
            return G_SOURCE_REMOVE;
        },
        pending);
}

// Returns what the chosen mode returns, or 2 with the usage line when the mode is unknown or the
// arguments of --test-host do not fit.
int run_test_program(Node (*root)(), const TestProgram& program, int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--test-host" && argc > 2) {
        TestHost::Options options{.page = program.page,
                                  .save_dir = argv[2],
                                  .files_dir = {},
                                  .store_dir = {},
                                  .program = program.data_folder,
                                  .already_open = program.already_open};
        bool ok = true;
        // The files folder is taken only right after the save folder. "out files --store s" works:
        // index 3 is the files folder, and --store then takes "s" and skips past it. In "out
        // --store s files", "files" stands at index 5 and leads to the usage line.
        for (int i = 3; i < argc && ok; ++i) {
            if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc && options.store_dir.empty())
                options.store_dir = argv[++i];
            else if (i == 3)
                options.files_dir = argv[i];
            else
                ok = false;
        }
        if (ok) return serve_for_tests(root, std::move(options));
    }
    if (mode == "--desktop") {
        bool automation = false, mock_capture = false;
        for (int i = 2; i < argc; ++i) {
            automation |= std::strcmp(argv[i], "--automation") == 0;
            mock_capture |= std::strcmp(argv[i], "--mock-capture") == 0;
        }
        // The window is captured by screenshots under Xvfb.
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        return run_in_window(root, DesktopHost::Options{.page = program.page,
                                                        .title = program.title,
                                                        .data_folder = program.data_folder,
                                                        .already_open = program.already_open,
                                                        .automation = automation,
                                                        .mock_capture = mock_capture});
    }
    std::fprintf(stderr,
                 "usage: %s --test-host <save folder> [<files folder>] [--store <folder>] | --desktop "
                 "[--automation] [--mock-capture]\n",
                 argc > 0 ? argv[0] : "test-program");
    return 2;
}

}  // namespace kiv::ui
