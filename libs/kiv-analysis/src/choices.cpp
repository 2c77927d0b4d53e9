#include "choices.hpp"

#include <algorithm>
#include <optional>

namespace kiv::analysis {

namespace {

// The chosen ids of an entry in byte order: the entry's own list when it is
// sorted already (always so for one pick), else a sorted copy kept in `pool`.
std::span<const std::string> sorted_choice(const format::CopyAnswer* entry,
                                           std::vector<std::vector<std::string>>& pool) {
    if (entry == nullptr) return {};
    const std::vector<std::string>& ids = entry->option_ids;
    if (std::is_sorted(ids.begin(), ids.end())) return ids;
    std::vector<std::string>& sorted = pool.emplace_back(ids);  // its buffer never moves
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Options a set of option positions holds: a question of more options has
// its choices told by their ids only.
constexpr std::size_t kMostSetOptions = 64;

// The options an entry picks as a set of option positions, when every id it
// holds is an option of the question and none twice; else none. Two such
// entries made the same choice exactly when their sets are equal. For a
// question of at most `kMostSetOptions` options.
std::optional<std::uint64_t> known_choice(const format::CopyAnswer* entry,
                                          const std::vector<format::AnswerOption>& options) {
    if (entry == nullptr) return 0;
    std::uint64_t set = 0;
    for (const std::string& id : entry->option_ids) {
        std::size_t at = 0;
        while (at < options.size() && options[at].id != id) ++at;
        if (at == options.size()) return std::nullopt;
        const std::uint64_t bit = std::uint64_t{1} << at;
        if (set & bit) return std::nullopt;
        set |= bit;
    }
    return set;
}

// The set an entry's choice is told by, from the options grading found when
// given, else from its ids. On a question too large for sets every choice is
// looked for by its ids, a missing entry's empty list too: taken as the empty
// set, it would never meet an empty answer seen before it.
std::optional<std::uint64_t> choice_set(const format::CopyAnswer* entry,
                                        const std::vector<format::AnswerOption>& options,
                                        const grade::PickedOptions* picked) {
    if (options.size() > kMostSetOptions) return std::nullopt;
    if (picked == nullptr) return known_choice(entry, options);
    if (!picked->exact) return std::nullopt;
    return picked->bits;
}

}  // namespace

ClassChoices class_choices(const format::Paper& paper, std::size_t n,
                           std::span<const format::CopyAnswer* const> entries,
                           std::span<const grade::PickedOptions> picked) {
    const std::size_t nq = paper.questions.size();
    ClassChoices c;
    c.of.assign(n * nq, 0);
    c.first_flag.assign(nq, 0);
    c.distinct.assign(nq, 0);
    std::vector<std::vector<std::string>> pool;
    // Per question, its distinct choices as they first appear. Those made of
    // known options are also kept by their set, found by comparing sets
    // instead of ids; a choice holding an unknown or repeated id never equals
    // one of them, and is looked for among all by its sorted ids. The copies
    // are read one after the other, each copy's entries in a row, so the
    // class's matrix is swept in its memory order.
    std::vector<std::vector<std::span<const std::string>>> distinct(nq);
    std::vector<std::vector<std::pair<std::uint64_t, std::uint32_t>>> known(nq);
    // A question of at most 8 options finds the number of a set at the set's
    // slot: one table for the class, 2^options slots per such question.
    constexpr std::size_t kSlottedOptions = 8;
    constexpr std::uint32_t kNoChoice = static_cast<std::uint32_t>(-1);
    std::vector<std::size_t> first_slot(nq + 1, 0);
    for (std::size_t q = 0; q < nq; ++q) {
        const std::size_t options = paper.questions[q].options.size();
        first_slot[q + 1] = first_slot[q] + (options <= kSlottedOptions ? std::size_t{1} << options : 0);
    }
    std::vector<std::uint32_t> slots(first_slot[nq], kNoChoice);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t q = 0; q < nq; ++q) {
            const format::CopyAnswer* entry = entries[i * nq + q];
            std::vector<std::span<const std::string>>& seen = distinct[q];
            const std::optional<std::uint64_t> set =
                choice_set(entry, paper.questions[q].options, picked.empty() ? nullptr : &picked[i * nq + q]);
            if (set) {
                const auto k = static_cast<std::uint32_t>(seen.size());
                if (first_slot[q + 1] > first_slot[q]) {
                    std::uint32_t& slot = slots[first_slot[q] + *set];
                    if (slot != kNoChoice) {
                        c.of[i * nq + q] = slot;
                        continue;
                    }
                    slot = k;
                } else {
                    auto& sets = known[q];
                    const auto found = std::find_if(sets.begin(), sets.end(),
                                                    [&](const auto& x) { return x.first == *set; });
                    if (found != sets.end()) {
                        c.of[i * nq + q] = found->second;
                        continue;
                    }
                    sets.emplace_back(*set, k);
                }
                seen.push_back(sorted_choice(entry, pool));
                c.of[i * nq + q] = k;
                continue;
            }
            const auto ids = sorted_choice(entry, pool);
            std::size_t k = 0;
            while (k < seen.size() && !std::equal(ids.begin(), ids.end(), seen[k].begin(), seen[k].end())) ++k;
            if (k == seen.size()) seen.push_back(ids);
            c.of[i * nq + q] = static_cast<std::uint32_t>(k);
        }
    }
    for (std::size_t q = 0; q < nq; ++q) {
        const auto& options = paper.questions[q].options;
        c.first_flag[q] = c.picks_option.size();
        c.distinct[q] = static_cast<std::uint32_t>(distinct[q].size());
        for (const auto& ids : distinct[q])
            for (const format::AnswerOption& o : options)
                c.picks_option.push_back(std::find(ids.begin(), ids.end(), o.id) != ids.end() ? 1 : 0);
    }
    return c;
}

}  // namespace kiv::analysis
