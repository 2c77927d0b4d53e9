#include "correct/file_opening.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <glib.h>

#include "platform/job_queue.hpp"

namespace kiv::studio {

struct FileOpening::State {
    std::mutex mutex;
    std::deque<std::optional<OpenedFile>> results;  // by arrival, under the mutex
    std::atomic<std::size_t> opened{0};
    // Main loop only.
    std::size_t added = 0;
    std::function<void(std::size_t)> progress;
    std::coroutine_handle<> waiter;
    bool wake_queued = false;  // under the mutex: one wake-up in flight at most
};

namespace {

// A few threads that open files, started at the first opening and kept for
// the program's life.
void queue_job(std::function<void()> job) {
    static JobQueue* pool = new JobQueue(opening_threads());
    pool->push(std::move(job));
}

}  // namespace

std::size_t opening_threads() {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(cores / 2, 1, 4);
}

FileOpening::FileOpening(IdentityHandle identity)
    : identity_(std::move(identity)), state_(std::make_shared<State>()) {
    assert(identity_);
}

FileOpening::~FileOpening() {
    state_->progress = nullptr;
    state_->waiter = nullptr;
}

void FileOpening::add(std::string name, std::vector<std::uint8_t> bytes) {
    std::size_t place = 0;
    {
        std::lock_guard lock(state_->mutex);
        place = state_->results.size();
        state_->results.emplace_back();
    }
    ++state_->added;
    queue_job([state = state_, identity = identity_, place, name = std::move(name),
               bytes = std::move(bytes)]() mutable {
        OpenedFile file = open_correction_file(std::move(name), bytes, *identity);
        std::lock_guard lock(state->mutex);
        state->results[place].emplace(std::move(file));
        ++state->opened;  // counted under the lock that decides the wake-up, so none is missed
        queue_wake_locked(state);
    });
}

void FileOpening::queue_wake_locked(const std::shared_ptr<State>& state) {
    // One wake-up for however many files finish before the main loop gets
    // to it: the progress line is redrawn per turn, not per file.
    if (std::exchange(state->wake_queued, true)) return;
    g_idle_add(
        [](gpointer data) -> gboolean {
            std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
            State& s = **held;
            {
                std::lock_guard lock(s.mutex);
                s.wake_queued = false;
            }
            const std::size_t done = s.opened.load();
            if (s.progress) s.progress(done);
            if (s.waiter && done == s.added) std::exchange(s.waiter, nullptr).resume();
            return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<State>(state));
}

std::size_t FileOpening::added() const {
    return state_->added;
}

std::size_t FileOpening::opened() const {
    return state_->opened.load();
}

void FileOpening::on_progress(std::function<void(std::size_t)> fn) {
    state_->progress = std::move(fn);
}

FileOpening::AllOpened::~AllOpened() {
    s_->waiter = nullptr;
}

// Always resumed from the main loop, also when every file is opened
// already: the thread that awaits goes on with its turn before the files
// join, whatever the workers' speed.
bool FileOpening::AllOpened::await_ready() const noexcept {
    return false;
}

void FileOpening::AllOpened::await_suspend(std::coroutine_handle<> h) {
    s_->waiter = h;
    std::lock_guard lock(s_->mutex);
    if (s_->opened.load() == s_->added) queue_wake_locked(s_);
}

std::vector<OpenedFile> FileOpening::take() {
    assert(opened() == added());
    std::vector<OpenedFile> out;
    std::lock_guard lock(state_->mutex);
    out.reserve(state_->results.size());
    for (auto& r : state_->results) out.push_back(std::move(*r));
    state_->results.clear();
    return out;
}

}  // namespace kiv::studio
