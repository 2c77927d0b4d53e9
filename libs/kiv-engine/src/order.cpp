/*
 * Derives a repeatable question and option order from a package id and a candidate's name.
 * order_seed hashes the two into a 64-bit seed, and order_questions and order_options then draw
 * from one generator started there. The sequence of draws is part of the result: one draw more,
 * fewer or earlier changes all that follow. The returned question pointers refer into the paper,
 * which must outlive them.
 */
#include "kiv/engine/order.hpp"

#include <sodium.h>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "kiv/crypto/labels.hpp"
#include "kiv/format/text.hpp"

namespace kiv::engine {

namespace fmt = kiv::format;

std::uint64_t next_output(SplitMix64& gen) {
    gen.state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = gen.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t draw_below(SplitMix64& gen, std::uint64_t n) {
    constexpr std::uint64_t kTop = std::numeric_limits<std::uint64_t>::max();
    // Cuts the range to a multiple of n so that each remainder is equally likely. For n = 10 the
    // top value ends in 5, so the last six outputs are drawn again. n must not be 0.
    const std::uint64_t limit = kTop - kTop % n;
    std::uint64_t z = next_output(gen);
    while (z >= limit) z = next_output(gen);
    return z % n;
}

std::uint64_t order_seed(const PackageId& package_id, std::string_view normalized_name) {
    // Upper case makes the order independent of how the name's case was typed.
    const std::string upper = fmt::to_upper(normalized_name);
    const auto label = kiv::crypto::labels::kQuestionOrder;
    // SHA-256 needs no initialisation of its own; the call keeps the library's rule.
    static const bool sodium_ready = sodium_init() >= 0;
    (void)sodium_ready;

    crypto_hash_sha256_state st;
    crypto_hash_sha256_init(&st);
    crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(label.data()), label.size());
    crypto_hash_sha256_update(&st, package_id.data(), package_id.size());
    crypto_hash_sha256_update(&st, reinterpret_cast<const unsigned char*>(upper.data()), upper.size());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&st, digest);

    std::uint64_t seed = 0;
    // Reads the first eight digest bytes with digest[0] as the lowest, whatever the byte order of
    // the machine.
    for (int i = 7; i >= 0; --i) seed = seed << 8 | digest[i];
    return seed;
}

std::vector<const fmt::Question*> order_questions(const fmt::Paper& paper, SplitMix64& gen) {
    std::vector<const fmt::Question*> order;
    order.reserve(paper.questions.size());
    if (!paper.shuffle_questions) {
        for (const fmt::Question& q : paper.questions) order.push_back(&q);
        return order;
    }

    struct Group {
        std::string_view theme_id;
        std::vector<const fmt::Question*> questions;
    };
    // Groups in order of first appearance, each keeping paper order.
    std::vector<Group> groups;
    // Holds indexes into `groups`, because pointers would dangle when that vector grows.
    std::unordered_map<std::string_view, std::size_t> group_of_theme;
    for (const fmt::Question& q : paper.questions) {
        const auto [it, created] = group_of_theme.try_emplace(q.theme_id, groups.size());
        if (created) groups.push_back(Group{q.theme_id, {}});
        groups[it->second].questions.push_back(&q);
    }
    // Inner shuffles come before the shuffle of the groups; swapping the two would change existing
    // orders.
    for (Group& g : groups) shuffle(std::span(g.questions), gen);
    shuffle(std::span(groups), gen);

    std::size_t deepest = 0;
    for (const Group& g : groups) deepest = std::max(deepest, g.questions.size());
    // Each round takes one question per theme and skips groups that have run out: sizes 3 and 1
    // give A, B, A, A.
    for (std::size_t k = 0; k < deepest; ++k) {
        for (const Group& g : groups) {
            if (k < g.questions.size()) order.push_back(g.questions[k]);
        }
    }
    return order;
}

QuestionState order_options(const fmt::Question& question, const fmt::Paper& paper, SplitMix64& gen) {
    QuestionState state;
    state.question_id = question.id;
    state.shown.reserve(question.options.size());
    for (const fmt::AnswerOption& o : question.options) state.shown.push_back(o.id);
    // A true/false pair reads in its written order whatever the setting.
    if (paper.shuffle_options && !fmt::is_true_false_pair(question)) shuffle(std::span(state.shown), gen);
    return state;
}

}  // namespace kiv::engine
