#pragma once
// Tests that guard against quadratic work without a clock limit. The same
// work runs on a small input and on one many times larger, and the thread's
// processor time of the two is compared with a bound far from both linear
// and quadratic growth. Processor time is not what a wall clock shows (a
// thread waiting for a core costs it nothing), each size keeps the least of
// three runs, and caches alone make a large input cost up to a few times
// more per byte, so the bound gives linear work eight times its growth:
// from n to 64n linear work grows about 64 times, the bound is 512 and
// quadratic work grows 4096 times. Absolute timings belong in bench/.
#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>

namespace kiv::testing {

// The bound for work that grows linearly with an input `times` larger.
constexpr double linear_growth_bound(double times) {
    return 8 * times;
}

inline double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The processor time of run(make(large)) over that of run(make(small)). The
// inputs are made before anything is measured; what run returns is kept
// until the measure ends, so that the work cannot be left out.
template <class Make, class Run>
double growth(Make make, Run run, std::size_t small, std::size_t large) {
    const auto least = [&](const auto& input) {
        double best = std::numeric_limits<double>::infinity();
        for (int round = 0; round < 3; ++round) {
            const double start = thread_seconds();
            const auto result = run(input);
            asm volatile("" : : "g"(&result) : "memory");
            best = std::min(best, thread_seconds() - start);
        }
        return std::max(best, 1e-9);
    };
    const auto small_input = make(small);
    const auto large_input = make(large);
    return least(large_input) / least(small_input);
}

}  // namespace kiv::testing
