#pragma once
// The candidate's own order of questions and options: a pure function of the
// package id and the normalised name, the same on every machine. One SplitMix64
// generator is drawn from for the questions first, then for the options of each
// question in session order; how many outputs each step consumes decides every
// later draw.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kiv/engine/session.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::engine {

// The published SplitMix64 generator; the state starts at the seed itself.
struct SplitMix64 {
    std::uint64_t state = 0;
};

std::uint64_t next_output(SplitMix64& gen);

// Unbiased draw in [0, n) for n >= 2: outputs at or above
// (2^64 - 1) - ((2^64 - 1) mod n) are rejected and drawn again.
std::uint64_t draw_below(SplitMix64& gen, std::uint64_t n);

// Fisher-Yates from the end; fewer than two elements consume no output.
template <typename T>
void shuffle(std::span<T> items, SplitMix64& gen) {
    for (std::size_t i = items.size(); i-- > 1;) {
        const auto j = static_cast<std::size_t>(draw_below(gen, i + 1));
        std::swap(items[i], items[j]);
    }
}

// First 8 bytes, little-endian, of SHA-256 over the question-order label, the
// package id and the full Unicode upper case of the (already normalised) name.
std::uint64_t order_seed(const PackageId& package_id, std::string_view normalized_name);

// Paper order when shuffle_questions is off (no output consumed). Otherwise the
// questions are grouped by theme id in order of first appearance, each group is
// shuffled, then the group list, and the groups are dealt round-robin.
std::vector<const kiv::format::Question*> order_questions(const kiv::format::Paper& paper, SplitMix64& gen);

// The fresh state of the question, its options shuffled when shuffle_options
// is on and the question is not a true/false pair.
QuestionState order_options(const kiv::format::Question& question, const kiv::format::Paper& paper,
                            SplitMix64& gen);

}  // namespace kiv::engine
