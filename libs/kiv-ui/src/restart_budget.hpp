#pragma once
// How often the window loads its page again after the web view's process
// ended. An ending long after the last one (a crash, memory running out, the
// process killed) is answered by loading the page again with the program's
// state; a page that ends its process soon after every load would do so
// forever, so after a few quick endings in a row the window stops and says so.
#include <cstdint>
#include <optional>

namespace kiv::ui::detail {

class RestartBudget {
public:
    // An ending this soon after the one before counts as quick.
    static constexpr std::int64_t quick_microseconds = 10'000'000;
    // Quick endings answered in a row; the next one is not.
    static constexpr int quick_restarts = 2;

    // One more ending, at `now` on a monotonic clock (microseconds): true
    // when the page is to be loaded again.
    bool again(std::int64_t now) {
        const bool quick = last_ && now - *last_ < quick_microseconds;
        quick_in_a_row_ = quick ? quick_in_a_row_ + 1 : 0;
        last_ = now;
        return quick_in_a_row_ <= quick_restarts;
    }

private:
    std::optional<std::int64_t> last_;
    int quick_in_a_row_ = 0;
};

}  // namespace kiv::ui::detail
