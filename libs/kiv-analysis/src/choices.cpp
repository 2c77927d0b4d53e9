#include "choices.hpp"

#include <algorithm>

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

}  // namespace

ClassChoices class_choices(const format::Paper& paper, std::size_t n,
                           std::span<const format::CopyAnswer* const> entries) {
    const std::size_t nq = paper.questions.size();
    ClassChoices c;
    c.of.assign(n * nq, 0);
    c.first_flag.assign(nq, 0);
    c.distinct.assign(nq, 0);
    std::vector<std::vector<std::string>> pool;
    std::vector<std::span<const std::string>> distinct;
    for (std::size_t q = 0; q < nq; ++q) {
        distinct.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const auto ids = sorted_choice(entries[i * nq + q], pool);
            std::size_t k = 0;
            while (k < distinct.size() &&
                   !std::equal(ids.begin(), ids.end(), distinct[k].begin(), distinct[k].end()))
                ++k;
            if (k == distinct.size()) distinct.push_back(ids);
            c.of[i * nq + q] = static_cast<std::uint32_t>(k);
        }
        const auto& options = paper.questions[q].options;
        c.first_flag[q] = c.picks_option.size();
        c.distinct[q] = static_cast<std::uint32_t>(distinct.size());
        for (const auto& ids : distinct)
            for (const format::AnswerOption& o : options)
                c.picks_option.push_back(std::find(ids.begin(), ids.end(), o.id) != ids.end() ? 1 : 0);
    }
    return c;
}

}  // namespace kiv::analysis
