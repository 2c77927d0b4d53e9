#pragma once
// What the runtime needs from the window or server that shows the page.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kiv::ui {

class Store;

enum class SaveOutcome : std::uint8_t { Saved, Cancelled, Failed };

// Why a host could not start.
enum class HostError : std::uint8_t { CannotListen, NoDisplay, BadOption };

class Host {
public:
    virtual ~Host() = default;
    // One message of the page protocol, in order.
    virtual void send_to_page(const std::string& message) = 0;
    // Runs a script of the evaluation channel itself, in order with the
    // messages, as the page's `kiv.eval` would; false leaves it to the page
    // (an "eval" message). A script that does not compile is answered as the
    // page answers it (a "done" message with the error, none for id 0).
    virtual bool evaluate(std::uint64_t /*id*/, const std::string& /*script*/) { return false; }
    // Offers the bytes for saving under a suggested name; `done` is called
    // once, later, from the main loop (never from inside this call).
    virtual void save_file(const std::string& name, std::vector<std::uint8_t> bytes,
                           std::function<void(SaveOutcome)> done) = 0;
    // The program's durable store; none for a host that keeps nothing.
    virtual std::shared_ptr<Store> store() { return nullptr; }
};

// co_await save_file(name, bytes): the host's save dialog, awaited (never
// run modally). Failed when no host is attached.
class SaveFile {
public:
    SaveFile(std::string name, std::vector<std::uint8_t> bytes)
        : name_(std::move(name)), bytes_(std::move(bytes)) {}
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile();
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    SaveOutcome await_resume() const noexcept { return outcome_; }

private:
    struct Waiting {
        std::coroutine_handle<> h;
        SaveOutcome* outcome;
    };
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    SaveOutcome outcome_ = SaveOutcome::Failed;
    std::shared_ptr<Waiting> waiting_;
};

inline SaveFile save_file(std::string name, std::vector<std::uint8_t> bytes) {
    return SaveFile(std::move(name), std::move(bytes));
}

}  // namespace kiv::ui
