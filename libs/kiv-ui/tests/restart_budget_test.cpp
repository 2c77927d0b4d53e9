// When the window loads its page again after the web view's process ended:
// the endings are given at chosen instants, never read from a clock.
#include "restart_budget.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kiv::ui::detail::RestartBudget;

constexpr std::int64_t second = 1'000'000;

TEST(RestartBudget, QuickEndingsInARowStopTheReloadsAndSlowOnesNever) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> endings;  // instants, in seconds
        std::vector<bool> again;
    };
    const Case cases[] = {
        {"one crash", {100}, {true}},
        {"now and then, for ever", {100, 200, 300, 400, 500, 600}, {true, true, true, true, true, true}},
        {"a page that ends its process at once", {100, 101, 102, 103, 104}, {true, true, true, false, false}},
        {"just slow enough", {100, 110, 120, 130}, {true, true, true, true}},
        {"two quick ones, then the page held", {100, 101, 102, 200, 201, 202}, {true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        RestartBudget budget;
        std::vector<bool> got;
        for (std::int64_t at : c.endings) got.push_back(budget.again(at * second));
        EXPECT_EQ(got, c.again) << c.what;
    }
}

}  // namespace
