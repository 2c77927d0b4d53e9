#pragma once
// The files of one change opened on a few worker threads while the window's
// thread goes on drawing and reading the next files: copies open with the
// identity's X25519 key (HPKE, no key derivation), each on its own, so they
// spread over the threads. The opened files come back in the order they were
// added, whatever order the threads finish in.
//
// Everything but the opening itself runs on the main loop: `add`, the
// progress callback, the await and `take`. Destroying the opening drops the
// callback and the awaiter; files still being opened finish unseen.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "correct/intake.hpp"
#include "publish/publication.hpp"

namespace kiv::studio {

// How many files are opened at once: a few threads, fewer on a small machine.
std::size_t opening_threads();

class FileOpening {
    struct State;

  public:
    // `identity` must be unlocked.
    explicit FileOpening(IdentityHandle identity);
    ~FileOpening();
    FileOpening(const FileOpening&) = delete;
    FileOpening& operator=(const FileOpening&) = delete;

    // Queues the file for opening; its place is its arrival.
    void add(std::string name, std::vector<std::uint8_t> bytes);
    std::size_t added() const;
    std::size_t opened() const;

    // Called on the main loop after files were opened, with the count so far.
    void on_progress(std::function<void(std::size_t)> fn);

    // Resumes on the main loop once every file added so far is opened (on a
    // later turn, also when they are all opened already).
    class AllOpened {
      public:
        explicit AllOpened(std::shared_ptr<State> s) : s_(std::move(s)) {}
        AllOpened(const AllOpened&) = delete;
        AllOpened& operator=(const AllOpened&) = delete;
        ~AllOpened();
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() noexcept {}

      private:
        std::shared_ptr<State> s_;
    };
    [[nodiscard]] AllOpened all_opened() { return AllOpened(state_); }

    // The opened files in arrival order, once every one is opened; the
    // opening's last use.
    std::vector<OpenedFile> take();

  private:
    // Under the state's mutex: asks the main loop, once until it gets to
    // it, to give the count so far to the progress line and to resume the
    // one who waits once every file is opened.
    static void queue_wake_locked(const std::shared_ptr<State>& state);

    IdentityHandle identity_;
    std::shared_ptr<State> state_;
};

}  // namespace kiv::studio
