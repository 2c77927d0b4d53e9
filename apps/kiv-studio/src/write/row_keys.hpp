#pragma once
// Keys for the rows of a list the teacher grows, shrinks and reorders by
// hand (a question's blocks, its answers). The model gives these items no
// ids, so their keys are carried from one drawing to the next: kept through
// edits of an item's content, moved with an item that trades places with its
// neighbour, and dropped with an item that is removed. A click addressed to a
// removed row then finds its node gone instead of landing on the row that
// took its place.
//
// A row's actions carry its key, not its place: a second click sent before
// the page showed the first one's result finds its row where the first click
// put it (`find`), and the action then tells where the row went (`acted`),
// so that rows alike (two blank answers) keep their own keys.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// What a row action did to its row.
enum class RowAction { Removed, MovedUp, MovedDown };

// The lists of one kind of item, by list name (a question id), as last drawn
// or acted on.
template <class T>
class RowKeys {
  public:
    explicit RowKeys(std::function<bool(const T&, const T&)> same) : same_(std::move(same)) {}

    std::vector<std::string> keys(const std::string& list, std::span<const T> items) {
        const Entry& entry = carry(list, items);
        std::vector<std::string> out;
        out.reserve(entry.keys.size());
        for (auto k : entry.keys) out.push_back(key_text(k));
        return out;
    }

    // The place in `items` (the list as it is now) of the row drawn under
    // `key`; nullopt once that row is gone. Edits since the last drawing or
    // action are carried as a drawing carries them.
    std::optional<std::size_t> find(const std::string& list, std::span<const T> items, std::string_view key) {
        const Entry& entry = carry(list, items);
        for (std::size_t i = 0; i < entry.keys.size(); ++i)
            if (key_text(entry.keys[i]) == key) return i;
        return std::nullopt;
    }

    // After `action` on the row at `at` (a place `find` gave): its key
    // leaves with it or trades places with the neighbour's, when `items`
    // reads so; any other outcome (a move past an end, a refused removal) is
    // carried as a drawing would.
    void acted(const std::string& list, std::size_t at, RowAction action, std::span<const T> items) {
        Entry& entry = lists_[list];
        std::vector<T> expected = entry.items;
        std::vector<std::uint64_t> keys = entry.keys;
        if (!apply(action, at, expected, keys) ||
            !std::equal(expected.begin(), expected.end(), items.begin(), items.end(), same_)) {
            carry(list, items);
            return;
        }
        entry.items.assign(items.begin(), items.end());
        entry.keys = std::move(keys);
    }

  private:
    // The items and their keys as `action` on the row at `at` leaves them;
    // false for an action that cannot be (a move past an end).
    static bool apply(RowAction action, std::size_t at, std::vector<T>& items,
                      std::vector<std::uint64_t>& keys) {
        if (at >= items.size() || keys.size() != items.size()) return false;
        const auto place = [at](auto& v) { return v.begin() + static_cast<std::ptrdiff_t>(at); };
        if (action == RowAction::Removed) {
            items.erase(place(items));
            keys.erase(place(keys));
            return true;
        }
        if (action == RowAction::MovedUp ? at == 0 : at + 1 == items.size()) return false;
        const std::size_t other = action == RowAction::MovedUp ? at - 1 : at + 1;
        std::swap(items[at], items[other]);
        std::swap(keys[at], keys[other]);
        return true;
    }

    static std::string key_text(std::uint64_t k) { return "r" + std::to_string(k); }

    struct Entry;
    const Entry& carry(const std::string& list, std::span<const T> items) {
        auto& entry = lists_[list];
        entry.keys = carry_row_keys<T>(entry.items, entry.keys, items, same_, [this] { return next_++; });
        entry.items.assign(items.begin(), items.end());
        return entry;
    }

    struct Entry {
        std::vector<T> items;
        std::vector<std::uint64_t> keys;
    };
    std::function<bool(const T&, const T&)> same_;
    std::unordered_map<std::string, Entry> lists_;
    std::uint64_t next_ = 0;
};

// Runs `act(place)` for the row drawn under `key`, found in the list as
// `items_of()` gives it now (null: the list is gone); nothing when the row
// is gone. With `action`, what `act` did to the row: its key follows it.
template <class T, class ItemsOf, class Act>
void act_on_row(RowKeys<T>& rows, const std::string& list, std::string_view key, ItemsOf items_of, Act act,
                std::optional<RowAction> action = std::nullopt) {
    const std::vector<T>* items = items_of();
    if (!items) return;
    const std::optional<std::size_t> at = rows.find(list, *items, key);
    if (!at) return;
    act(*at);
    if (!action) return;
    if (const std::vector<T>* after = items_of()) rows.acted(list, *at, *action, *after);
}

}  // namespace kiv::studio
