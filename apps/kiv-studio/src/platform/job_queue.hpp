#pragma once
// Threads that take queued jobs one after another, in the order queued. They
// start with the queue and wait for work until the program ends: callers
// make a queue once and never destroy it (its threads hold it).
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace kiv::studio {

class JobQueue {
  public:
    // Starts `threads` threads (at least one).
    explicit JobQueue(std::size_t threads);
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void push(std::function<void()> job);

  private:
    [[noreturn]] void run();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace kiv::studio
