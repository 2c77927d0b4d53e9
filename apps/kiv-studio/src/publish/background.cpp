#include "publish/background.hpp"

#include <utility>

#include "platform/job_queue.hpp"

namespace kiv::studio {

namespace {

JobQueue& worker(Lane lane) {
    // Never destroyed: the threads wait for jobs until the program ends.
    static JobQueue* work = new JobQueue(1);
    static JobQueue* store = new JobQueue(1);
    return *(lane == Lane::Store ? store : work);
}

}  // namespace

void run_on_worker(std::function<void()> job, Lane lane) {
    worker(lane).push(std::move(job));
}

}  // namespace kiv::studio
