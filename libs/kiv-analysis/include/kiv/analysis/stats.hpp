#pragma once
// Statistics helpers and the orders of the analysis. Doubles throughout; sums
// add in list order; variances are population variances. Numbers compare by the
// IEEE 754 totalOrder predicate, texts as UTF-8 byte strings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::analysis {

// IEEE 754 totalOrder, strict: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
bool total_less(double a, double b);
bool total_less(float a, float b);

// No value for an empty list; the caller's list is left as it is.
std::optional<double> median(std::span<const double> values);

struct ExtremeGroups {
    std::vector<std::uint64_t> lower;  // indices, ascending group score
    std::vector<std::uint64_t> upper;
    bool operator==(const ExtremeGroups&) const = default;
};

// k = trunc(n x fraction), at least 1, at most n / 2; ties go to the lower
// group for the first copies and to the upper group for the last ones.
ExtremeGroups extreme_groups(std::span<const double> scores, double fraction);

// Sum of the item scores of counted questions, as far as the shorter list reaches.
double group_score(std::span<const double> item_scores, const std::vector<bool>& counted);

// KR-20 of rows of item scores; none for fewer than 2 rows, fewer than 2 items,
// ragged rows or equal totals. Not clamped: may be negative.
std::optional<double> reliability_kr20(std::span<const std::vector<double>> rows);

// The same from the scores item by item: `items[j]` holds item j's score of
// every row, and `totals[i]` is the sum of row i's scores in item order (each
// item as long as `totals`).
std::optional<double> reliability_kr20(std::span<const std::span<const double>> items,
                                       std::span<const double> totals);

// The key of the copies' order: the name with the full Unicode lower-case mapping.
std::string name_order_key(std::string_view name);

}  // namespace kiv::analysis
