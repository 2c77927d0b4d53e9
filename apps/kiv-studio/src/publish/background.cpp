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

Worker* start_worker() {
    auto* made = new Worker;
    std::thread([made] { made->run(); }).detach();
    return made;
}

Worker& worker(Lane lane) {
    // Never destroyed: the threads wait for jobs until the program ends.
    static Worker* work = start_worker();
    static Worker* store = start_worker();
    return *(lane == Lane::Store ? store : work);
}

}  // namespace

void run_on_worker(std::function<void()> job, Lane lane) {
    Worker& w = worker(lane);
    {
        std::lock_guard lock(w.mutex);
        w.jobs.push_back(std::move(job));
    }
    w.ready.notify_one();
}

}  // namespace kiv::studio
