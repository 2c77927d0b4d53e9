#pragma once
// The program served to a real browser for tests: libsoup's server on
// 127.0.0.1 with the page messages over a WebSocket. The page address holds a
// random token; the socket also requires the page's own Origin. Save dialogs
// write into a folder the test names; a file ".next-save" there holding
// "cancelled" or "failed" makes the next save answer so (and is removed).
// Fixture files can be served to the page's own fetches under /files/. The
// program's store is a folder of its own, the test's or a fresh one, so that
// a test that starts the program again on that folder sees what it kept.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "kiv/ui/host.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/page.hpp"

namespace kiv::ui {

class Runtime;

class TestHost final : public Host {
public:
    struct Options {
        PageOptions page;
        std::filesystem::path save_dir;   // where save dialogs write
        std::filesystem::path files_dir;  // served as /files/<name>; empty: nothing served
        std::filesystem::path store_dir;  // the store's folder; empty: a fresh temporary one
        std::string program;              // whose store it is (a plain name)
        Node (*already_open)() = nullptr;  // as the window's, for a store another instance holds
    };
    // Listens on a free port of 127.0.0.1; the runtime is driven from the
    // default main context. BadOption when the store's folder cannot be
    // opened for the program (held by another instance: BadOption too,
    // unless `already_open` is drawn instead).
    static std::expected<std::unique_ptr<TestHost>, HostError> start(Runtime& rt, Options options);
    ~TestHost() override;

    // The page address, token included.
    const std::string& url() const;

    void send_to_page(const std::string& message) override;
    void save_file(const std::string& name, std::vector<std::uint8_t> bytes,
                   std::function<void(SaveOutcome)> done) override;
    std::shared_ptr<Store> store() override;

    struct Impl;

private:
    explicit TestHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A program's test executable: serves a runtime with this root, prints
// "KIV_URL <address>" on its own line of the standard output, and runs the
// main loop until the process is ended. Returns 1 when it cannot listen.
int serve_for_tests(Node (*root)(), TestHost::Options options);

// The test executable of a program, from its command line:
//   --test-host <save folder> [<files folder>] [--store <folder>]   serve_for_tests
//   --desktop [--automation]                      the real window (for WebKitWebDriver)
// Returns 2 with a usage line for anything else.
struct TestProgram {
    PageOptions page;
    std::string title;        // the window's title
    std::string data_folder;  // the program's data folder name (its store)
    Node (*already_open)() = nullptr;  // see DesktopHost::Options
};
int run_test_program(Node (*root)(), const TestProgram& program, int argc, char** argv);

}  // namespace kiv::ui
