#pragma once
// Keys for the rows of a list the teacher grows, shrinks and reorders by
// hand (a question's blocks, its answers). The model gives these items no
// ids, so their keys are carried from one drawing to the next: kept through
// edits of an item's content, moved with an item that trades places with its
// neighbour, and dropped with an item that is removed. A click addressed to a
// removed row then finds its node gone instead of landing on the row that
// took its place.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace kiv::studio {

// Carries `old_keys` (one per old item) to the new items: same length, the
// keys by place, swapped where two neighbours traded places; one item more or
// less, the keys around the first difference kept; any other change, new keys
// from `fresh`.
template <class T>
std::vector<std::uint64_t> carry_row_keys(std::span<const T> old_items,
                                          const std::vector<std::uint64_t>& old_keys,
                                          std::span<const T> items,
                                          const std::function<bool(const T&, const T&)>& same,
                                          const std::function<std::uint64_t()>& fresh) {
    const std::size_t n = old_items.size(), m = items.size();
    std::vector<std::uint64_t> keys;
    const auto first_difference = [&](std::size_t limit) {
        std::size_t p = 0;
        while (p < limit && same(old_items[p], items[p])) ++p;
        return p;
    };
    if (m == n) {
        keys = old_keys;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (!same(old_items[i], items[i]) && same(old_items[i], items[i + 1]) &&
                same(old_items[i + 1], items[i])) {
                std::swap(keys[i], keys[i + 1]);
                break;
            }
        }
    } else if (m == n + 1) {
        const std::size_t p = first_difference(n);
        keys.assign(old_keys.begin(), old_keys.begin() + static_cast<std::ptrdiff_t>(p));
        keys.push_back(fresh());
        keys.insert(keys.end(), old_keys.begin() + static_cast<std::ptrdiff_t>(p), old_keys.end());
    } else if (m + 1 == n) {
        const std::size_t p = first_difference(m);
        keys = old_keys;
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(p));
    } else {
        for (std::size_t i = 0; i < m; ++i) keys.push_back(fresh());
    }
    return keys;
}

// The lists of one kind of item, by list name (a question id), as last drawn.
template <class T>
class RowKeys {
  public:
    explicit RowKeys(std::function<bool(const T&, const T&)> same) : same_(std::move(same)) {}

    std::vector<std::string> keys(const std::string& list, std::span<const T> items) {
        auto& entry = lists_[list];
        entry.keys = carry_row_keys<T>(entry.items, entry.keys, items, same_, [this] { return next_++; });
        entry.items.assign(items.begin(), items.end());
        std::vector<std::string> out;
        out.reserve(entry.keys.size());
        for (auto k : entry.keys) out.push_back("r" + std::to_string(k));
        return out;
    }

  private:
    struct Entry {
        std::vector<T> items;
        std::vector<std::uint64_t> keys;
    };
    std::function<bool(const T&, const T&)> same_;
    std::unordered_map<std::string, Entry> lists_;
    std::uint64_t next_ = 0;
};

}  // namespace kiv::studio
