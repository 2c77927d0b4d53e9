/*
 * Hands jobs from callers to detached threads through one locked deque: push appends and wakes a
 * waiting thread, and each thread loops, taking the front job.
 */
#include "platform/job_queue.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace kiv::studio {

JobQueue::JobQueue(std::size_t threads) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
        std::thread([this] { run(); }).detach();
}

void JobQueue::push(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void JobQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs with the mutex released, so a long job holds up neither push nor the other threads.
        job();
    }
}

}  // namespace kiv::studio
