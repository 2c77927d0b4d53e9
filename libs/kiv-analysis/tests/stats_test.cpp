/*
 * Pins the numeric helpers of the analysis to values that can be worked by hand: the ordering of
 * doubles, the median, the lowest and highest groups, the sum over counted questions and the
 * reliability. It also fixes the key by which names are sorted. Input too small or too uniform for
 * a figure must give no value or empty groups, not a NaN.
 */
#include "kiv/analysis/stats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace kiv::analysis;

TEST(TotalOrder, SignedZerosInfinitiesAndNaNs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Plain < is false for any comparison with NaN and treats -0.0 and 0.0 as equal, so it could
    // not produce this list. Checking every pair, including i == j, also shows that no value is
    // less than itself.
    const std::vector<double> ascending = {-nan, -inf, -2.0, -1e-300, -0.0, 0.0, 1e-300, 3.0, inf, nan};
    for (std::size_t i = 0; i < ascending.size(); ++i)
        for (std::size_t j = 0; j < ascending.size(); ++j)
            EXPECT_EQ(total_less(ascending[i], ascending[j]), i < j) << i << " " << j;
    EXPECT_TRUE(total_less(-0.0f, 0.0f));
    EXPECT_FALSE(total_less(0.0f, -0.0f));
    EXPECT_TRUE(total_less(-std::numeric_limits<float>::quiet_NaN(), -1.0f));
}

TEST(Median, KnownValues) {
    EXPECT_FALSE(median(std::vector<double>{}).has_value());
    EXPECT_EQ(median(std::vector<double>{7.5}), 7.5);
    EXPECT_EQ(median(std::vector<double>{12, 8}), 10.0);
    EXPECT_EQ(median(std::vector<double>{3, 9, 1}), 3.0);
    const std::vector<double> four = {4, 2, 3, 1};
    // Sorted, the middle pair is 2 and 3, and their mean is 2.5.
    EXPECT_EQ(median(four), 2.5);
    EXPECT_EQ(four, (std::vector<double>{4, 2, 3, 1}));  // the caller's list keeps its order
}

TEST(ExtremeGroups, SizesAndTies) {
    EXPECT_EQ(extreme_groups(std::vector<double>{}, 0.27), ExtremeGroups{});
    // At least two scores are needed before there are groups.
    EXPECT_EQ(extreme_groups(std::vector<double>{5}, 0.27), ExtremeGroups{});
    EXPECT_EQ(extreme_groups(std::vector<double>{14, 6}, 0.27), (ExtremeGroups{{1}, {0}}));
    EXPECT_EQ(extreme_groups(std::vector<double>{2, 9, 5}, 0.27), (ExtremeGroups{{0}, {1}}));
    // Equal scores keep their index order, so the lower group takes the first indices and the
    // upper one the last, with no overlap.
    EXPECT_EQ(extreme_groups(std::vector<double>(8, 3.0), 0.27), (ExtremeGroups{{0, 1}, {6, 7}}));
    // The group size is n x 0.27 rounded down, but at least 1: 2 gives 0.54 and is raised to 1, 11
    // gives 2.97 and stays at 2, 12 gives 3.24 and so 3.
    struct Case {
        std::size_t n, k;
    } sizes[] = {{2, 1},  {7, 1},  {8, 2},  {11, 2},  {12, 3},  {14, 3},
                 {15, 4}, {20, 5}, {30, 8}, {50, 13}, {100, 27}};
    for (const Case& c : sizes) {
        const ExtremeGroups g = extreme_groups(std::vector<double>(c.n, 1.0), 0.27);
        EXPECT_EQ(g.lower.size(), c.k) << c.n;
        EXPECT_EQ(g.upper.size(), c.k) << c.n;
    }
    // Indices stand in ascending order of score within each group.
    EXPECT_EQ(extreme_groups(std::vector<double>{9, 1, 8, 2, 7, 3, 6, 4}, 0.27),
              (ExtremeGroups{{1, 3}, {2, 0}}));
}

TEST(GroupScore, OnlyCountedQuestions) {
    EXPECT_EQ(group_score(std::vector<double>{1, 0.5, 1}, {true, false, true}), 2.0);
    // Questions past the end of the mask do not count; in the next case a mask longer than the
    // scores adds nothing.
    EXPECT_EQ(group_score(std::vector<double>{1, 0.5, 1}, {true}), 1.0);
    EXPECT_EQ(group_score(std::vector<double>{}, {true}), 0.0);
}

TEST(Reliability, KnownValuesAndNoValue) {
    using Rows = std::vector<std::vector<double>>;
    EXPECT_EQ(reliability_kr20(Rows{{1, 1}, {0, 0}}), 1.0);
    // Both totals are 1, so their variance is 0 and there is nothing to divide by.
    EXPECT_FALSE(reliability_kr20(Rows{{1, 0}, {0, 1}}).has_value());
    // Item variances 0.1875 + 0.25 + 0.1875 = 0.625; the totals 2, 1, 0, 3 have variance 1.25.
    // With three items, 3/2 x (1 - 0.625 / 1.25) = 0.75.
    EXPECT_EQ(reliability_kr20(Rows{{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}}), 0.75);
    // No value for a single row, a single item, rows of unequal length or no rows at all.
    EXPECT_FALSE(reliability_kr20(Rows{{1, 0, 1}}).has_value());
    EXPECT_FALSE(reliability_kr20(Rows{{1}, {0}}).has_value());
    EXPECT_FALSE(reliability_kr20(Rows{{1, 0, 1}, {1, 0}}).has_value());
    EXPECT_FALSE(reliability_kr20(Rows{}).has_value());
    // Not clamped: a paper whose items disagree gives a negative value.
    EXPECT_LT(*reliability_kr20(Rows{{1, 0, 1}, {0, 1, 1}, {1, 0, 0}}), 0.0);
}

// From the scores item by item and the rows' totals, the same value (or none)
// as from the rows, to the last bit.
TEST(Reliability, ItemByItemEqualsRowByRow) {
    using Rows = std::vector<std::vector<double>>;
    // The fifth case uses fractions such as 0.1 that have no exact binary form, so a different
    // order of additions could show in the last bit.
    const Rows cases[] = {
        {{1, 1}, {0, 0}},
        {{1, 0}, {0, 1}},
        {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 0, 1}},
        {{1}, {0}},
        {{0.5, 0.25, 1, 0.1}, {0.3, 0.7, 0, 0.9}, {1, 1, 0.6, 0.2}, {0, 0.45, 0.35, 1}, {0.2, 0.2, 0.2, 0.2}},
        {{1, 0, 1}, {0, 1, 1}, {1, 0, 0}},
    };
    for (const Rows& rows : cases) {
        const std::size_t items = rows.size() < 1 ? 0 : rows[0].size();
        std::vector<std::vector<double>> columns(items);
        std::vector<double> totals;
        for (const auto& row : rows) {
            double total = 0.0;
            for (std::size_t j = 0; j < items; ++j) {
                columns[j].push_back(row[j]);
                total += row[j];
            }
            totals.push_back(total);
        }
        // The spans look into columns, which must stay alive and unchanged from here on.
        const std::vector<std::span<const double>> by_item(columns.begin(), columns.end());
        // Two empty optionals compare equal, so the cases without a value are checked as well.
        EXPECT_EQ(reliability_kr20(by_item, totals), reliability_kr20(rows)) << rows.size() << "x" << items;
    }
    EXPECT_FALSE(reliability_kr20(std::vector<std::span<const double>>{}, std::vector<double>{}).has_value());
}

TEST(NameOrder, LowerCasedBytes) {
    std::vector<std::string> names = {"Zoé", "alice", "Émile", "Emile"};
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return name_order_key(a) < name_order_key(b);
    });
    // In UTF-8 "É" starts with a byte above every ASCII letter, so "Émile" comes after "Zoé" and
    // not beside "Emile".
    EXPECT_EQ(names, (std::vector<std::string>{"alice", "Emile", "Zoé", "Émile"}));
    // The last sigma takes its word-final form, so lower-casing has to look at a letter's
    // position.
    EXPECT_EQ(name_order_key("ΟΔΟΣ"), "οδος");
}

}  // namespace
