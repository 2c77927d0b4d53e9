/*
 * Numeric helpers for the class statistics: a total order on floating-point numbers, the median,
 * low and high scoring groups, group scores and KR-20 reliability. The median and the groups sort
 * through the same total order, so NaN and signed zeros have a fixed place. Both reliability
 * overloads check their sizes and then share one template, differing only in how they supply an
 * item's column of scores. Input too small for a figure gives an empty optional instead of a
 * number.
 */
#include "kiv/analysis/stats.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "kiv/format/text.hpp"

namespace kiv::analysis {

namespace {

// Maps the bits of a number onto a signed integer whose order is totalOrder:
// negative numbers have their magnitude bits flipped so larger magnitudes sort lower.
std::int64_t total_key(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

// The XOR leaves the sign bit alone, so negatives stay below positives: -0.0 has only the sign bit
// set and maps to -1, just under the 0 of +0.0.
std::int32_t total_key(float v) {
    const auto bits = std::bit_cast<std::int32_t>(v);
    return bits < 0 ? bits ^ INT32_MAX : bits;
}

double sum_of(std::span<const double> values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum;
}

// Divides by the count, not the count less one, and needs a non-empty span, since an empty one
// would give 0/0.
double population_variance(std::span<const double> values) {
    const double mean = sum_of(values) / static_cast<double>(values.size());
    double squares = 0.0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return squares / static_cast<double>(values.size());
}

}  // namespace

// Unlike the built-in <, this stays a strict weak ordering when NaN is present, which the standard
// sorts require.
bool total_less(double a, double b) {
    return total_key(a) < total_key(b);
}
bool total_less(float a, float b) {
    return total_key(a) < total_key(b);
}

// For {4, 1, 3, 2} the sorted copy is 1, 2, 3, 4 and m is 2, so the result is (2 + 3) * 0.5 = 2.5.
// The caller's values are left unsorted.
std::optional<double> median(std::span<const double> values) {
    if (values.empty()) return std::nullopt;
    if (values.size() == 1) return values[0];
    std::vector<double> sorted(values.begin(), values.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) { return total_less(a, b); });
    const std::size_t m = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[m];
    return (sorted[m - 1] + sorted[m]) * 0.5;
}

ExtremeGroups extreme_groups(std::span<const double> scores, double fraction) {
    const std::size_t n = scores.size();
    const double product = static_cast<double>(n) * fraction;
    // A negative or NaN product gives 0; the comparison keeps the cast in range.
    std::size_t k = product >= 1.0 ? static_cast<std::size_t>(std::min(product, static_cast<double>(n))) : 0;
    // The order of these two clamps matters: k is raised to 1 first, then capped at half the class
    // so the groups cannot overlap. Ten scores with fraction 0.27 give k = 2; a single score ends
    // with k = 0 and two empty groups.
    if (k == 0) k = 1;
    if (k > n / 2) k = n / 2;

    std::vector<std::uint64_t> order(n);
    std::iota(order.begin(), order.end(), std::uint64_t{0});
    // Sorts row indices, not scores, so the groups refer back to the caller's rows. Among equal
    // scores the earlier row falls on the lower side.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return total_less(scores[a], scores[b]); });
    ExtremeGroups groups;
    groups.lower.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k));
    groups.upper.assign(order.end() - static_cast<std::ptrdiff_t>(k), order.end());
    return groups;
}

double group_score(std::span<const double> item_scores, const std::vector<bool>& counted) {
    const std::size_t n = std::min(item_scores.size(), counted.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        if (counted[i]) sum += item_scores[i];
    return sum;
}

namespace {

// KR-20 from the rows' totals and `items` columns, `column(j)` giving item j's
// score of every row in row order.
template <class Column>
std::optional<double> kr20(std::span<const double> totals, std::size_t items, Column column) {
    const double v = population_variance(totals);
    // Written as a negated comparison so that a NaN variance is refused along with zero, which
    // would otherwise divide s below.
    if (!(v > 0.0)) return std::nullopt;
    double s = 0.0;
    for (std::size_t j = 0; j < items; ++j) s += population_variance(column(j));
    const double n = static_cast<double>(items);
    // Both callers ensure at least two items, so n - 1 is not zero. Rows {1, 1} and {0, 0} have
    // total variance 1 and item variances 0.25 each, giving 2 * (1 - 0.5) = 1.
    return (n / (n - 1.0)) * (1.0 - s / v);
}

}  // namespace

std::optional<double> reliability_kr20(std::span<const std::vector<double>> rows) {
    if (rows.size() < 2) return std::nullopt;
    const std::size_t n = rows[0].size();
    if (n < 2) return std::nullopt;
    for (const auto& row : rows)
        if (row.size() != n) return std::nullopt;

    std::vector<double> totals;
    totals.reserve(rows.size());
    for (const auto& row : rows) totals.push_back(sum_of(row));
    // One buffer is refilled for each item. This works because kr20 finishes with a column before
    // asking for the next.
    std::vector<double> column(rows.size());
    return kr20(totals, n, [&](std::size_t j) {
        for (std::size_t i = 0; i < rows.size(); ++i) column[i] = rows[i][j];
        return std::span<const double>(column);
    });
}

// The caller must give columns with one score per row, in the same rows as the totals; their
// lengths are not compared here.
std::optional<double> reliability_kr20(std::span<const std::span<const double>> items,
                                       std::span<const double> totals) {
    if (totals.size() < 2 || items.size() < 2) return std::nullopt;
    return kr20(totals, items.size(), [&](std::size_t j) { return items[j]; });
}

std::string name_order_key(std::string_view name) {
    return format::to_lower(name);
}

}  // namespace kiv::analysis
