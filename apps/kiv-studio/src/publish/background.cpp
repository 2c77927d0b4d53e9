#include "publish/background.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kiv::studio {

namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;

    [[noreturn]] void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

Worker& worker() {
    // Never destroyed: the thread waits for jobs until the program ends.
    static Worker* w = [] {
        auto* made = new Worker;
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *w;
}

}  // namespace

void run_on_worker(std::function<void()> job) {
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.jobs.push_back(std::move(job));
    }
    w.ready.notify_one();
}

}  // namespace kiv::studio
