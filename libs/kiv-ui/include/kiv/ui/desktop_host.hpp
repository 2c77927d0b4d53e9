#pragma once
// The window users get: a GtkWindow holding a WebKitWebView that loads the
// page from the secure custom scheme kiv://app/. The program's durable store
// is its data folder under the user's ($XDG_DATA_HOME/<program>); the web
// view's own data sits in its "web" folder.
#include <expected>
#include <memory>
#include <string>

#include "kiv/ui/host.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/page.hpp"

namespace kiv::ui {

class Runtime;

class DesktopHost final : public Host {
public:
    struct Options {
        PageOptions page;
        std::string title;        // the window's title; the window has no menu bar
        std::string data_folder;  // a plain folder name under the user's data folder;
                                  // empty: the program's own name
        // Drawn instead of the root while another running instance of the
        // program holds its data folder: this one then writes nothing there.
        Node (*already_open)() = nullptr;
        bool automation = false;  // let WebKitWebDriver drive this window (tests only)
        bool mock_capture = false;  // WebKit's made-up microphone and camera (tests only)
        int width = 1100;
        int height = 800;
    };
    // NoDisplay without a display; BadOption for a data folder that is not
    // a plain name.
    static std::expected<std::unique_ptr<DesktopHost>, HostError> create(Runtime& rt, Options options);
    ~DesktopHost() override;

    // Runs the main loop until the window closes; returns the exit status.
    int run();

    void send_to_page(const std::string& message) override;
    // The page's policy allows no function constructor: the window evaluates
    // the channel's scripts itself.
    bool evaluate(std::uint64_t id, const std::string& script) override;
    void save_file(const std::string& name, std::vector<std::uint8_t> bytes,
                   std::function<void(SaveOutcome)> done) override;
    // None when the data folder could not be opened (writes then fail).
    std::shared_ptr<Store> store() override;

    struct Impl;

private:
    explicit DesktopHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The whole life of a desktop program: a runtime with this root in one
// window, until the window closes. Returns the exit status (1, with the
// reason on the standard error, when no window could be opened). A write
// past the file-size limit fails as a write (the program ignores SIGXFSZ).
int run_in_window(Node (*root)(), DesktopHost::Options options);

}  // namespace kiv::ui
