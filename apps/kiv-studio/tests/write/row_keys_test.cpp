/*
 * Checks that list rows keep a stable key while the list around them changes. carry_row_keys
 * compares the old and new items, hands old keys to the rows it can match and asks a callback for
 * fresh ones. RowKeys keeps that state per named list: keys draws a list, find turns a drawn key
 * back into a place, and acted reports a move or removal together with the resulting items. The
 * report matters when rows are equal, because comparing contents cannot tell which one moved or
 * went.
 */
#include <gtest/gtest.h>

#include "write/row_keys.hpp"

namespace {

using kiv::studio::carry_row_keys;

// Items are letters, old keys 1, 2, 3, ... by place; new keys count from 100.
TEST(RowKeys, CarriedThroughEditsMovesAdditionsAndRemovals) {
    // An edited item keeps its key when its neighbours still frame it: aXc keeps 2. In aXbc the X
    // is an addition, so it takes 100 while b and c keep 2 and 3. For aab to ab, the first a keeps
    // 1, b keeps 3, and key 2 is retired.
    const struct {
        const char* name;
        std::string before, after;
        std::vector<std::uint64_t> keys;
    } cases[] = {
        {"unchanged", "abc", "abc", {1, 2, 3}},
        {"content edited in place", "abc", "aXc", {1, 2, 3}},
        {"neighbours traded places", "abc", "acb", {1, 3, 2}},
        {"added at the end", "abc", "abcd", {1, 2, 3, 100}},
        {"added in the middle", "abc", "aXbc", {1, 100, 2, 3}},
        {"first removed", "abc", "bc", {2, 3}},
        {"middle removed", "abc", "ac", {1, 3}},
        {"last removed", "abc", "ab", {1, 2}},
        {"two alike, one removed", "aab", "ab", {1, 3}},
        {"replaced wholesale", "abc", "x", {100}},
        {"first drawing", "", "ab", {100, 101}},
        {"emptied", "ab", "", {}},
    };
    const std::function<bool(const char&, const char&)> same = [](char a, char b) { return a == b; };
    for (const auto& c : cases) {
        std::vector<std::uint64_t> old_keys;
        for (std::size_t i = 0; i < c.before.size(); ++i) old_keys.push_back(i + 1);
        // Starting far above the old keys makes a fresh key recognisable in the expected lists.
        std::uint64_t next = 100;
        const auto keys = carry_row_keys<char>(
            std::span<const char>(c.before.data(), c.before.size()), old_keys,
            std::span<const char>(c.after.data(), c.after.size()), same, [&] { return next++; });
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST(RowKeys, EachListKeepsItsOwnKeys) {
    // The comparison is given once and serves all the lists this object tracks.
    kiv::studio::RowKeys<char> rows([](const char& a, const char& b) { return a == b; });
    const std::string ab = "ab", b = "b", xy = "xy";
    const auto first = rows.keys("q1", std::span<const char>(ab.data(), 2));
    const auto other = rows.keys("q2", std::span<const char>(xy.data(), 2));
    const auto after = rows.keys("q1", std::span<const char>(b.data(), 1));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], other[0]);  // keys never repeat across lists
    // b was second in q1, so it must return with its old key. Drawing q2 in between must not
    // disturb what is remembered for q1.
    EXPECT_EQ(after, std::vector<std::string>{first[1]});
}

// Rows acted on by key, each action told to the keys: rows alike (blank
// answers) keep their own keys, so a later click finds its own row.
TEST(RowKeys, ActionsFollowTheirRows) {
    using kiv::studio::RowAction;
    // In "xxy" moved down, the items look the same before and after, yet the key drawn at 0 must
    // now be found at 1. A refused removal is recognisable because the list is as long as before,
    // so the key stays where it was.
    const struct {
        const char* name;
        std::string items;
        std::size_t at;  // the row acted on
        RowAction action;
        std::string after;
        std::size_t watched;               // a row drawn before the action...
        std::optional<std::size_t> found;  // ...and where it is found after it
    } cases[] = {
        {"a row alike removed", "xxxx", 1, RowAction::Removed, "xxx", 2, 1},
        {"the removed row is gone", "xxxx", 1, RowAction::Removed, "xxx", 1, std::nullopt},
        {"a row alike moved down", "xxy", 0, RowAction::MovedDown, "xxy", 0, 1},
        {"moved up", "abc", 2, RowAction::MovedUp, "acb", 2, 1},
        {"a move past the end changes nothing", "abc", 2, RowAction::MovedDown, "abc", 2, 2},
        {"a refused removal keeps the row", "ab", 0, RowAction::Removed, "ab", 0, 0},
    };
    for (const auto& c : cases) {
        kiv::studio::RowKeys<char> rows([](const char& a, const char& b) { return a == b; });
        const auto span = [](const std::string& s) { return std::span<const char>(s.data(), s.size()); };
        const auto drawn = rows.keys("q", span(c.items));
        // Before the action the drawn key must lead to its own row, even among four equal ones.
        ASSERT_EQ(rows.find("q", span(c.items), drawn[c.at]), c.at) << c.name;
        // The action comes with the list as it stands afterwards, and find is then asked about
        // that same list without a new drawing in between.
        rows.acted("q", c.at, c.action, span(c.after));
        EXPECT_EQ(rows.find("q", span(c.after), drawn[c.watched]), c.found) << c.name;
    }
}

}  // namespace
