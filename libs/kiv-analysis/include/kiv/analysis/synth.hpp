#pragma once
// Synthetic copies of a sample class: a deterministic simulation, the same
// inputs and seed giving the same records on every run.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::analysis {

// What the demo builder draws from its paper to steer the sample class.
struct ScenarioAnchors {
    std::string key_question_id;        // the question whose key the class doubts
    std::string key_option_id;          // the option the class believes right there
    std::string confusion_question_id;  // not read by the simulation
    std::string confusion_option_id;    // the wrong option many choose
    std::string identical_first;        // the pair of identical copies
    std::string identical_second;
    std::string window_leaver;
    std::string late_candidate;
    std::string last_theme_id;  // not read by the simulation
    bool operator==(const ScenarioAnchors&) const = default;
};

// SplitMix64 with its published constants.
struct SplitMix64 {
    std::uint64_t state = 0;
    std::uint64_t next();
    double next_unit();  // in [0, 1), 53 bits
};

// One copy per name, in name order. Needs a difficulty for every question and an
// option in every question: a question without options is answered blank, a
// missing difficulty counts as 0.
std::vector<format::CopyRecord> synth_class(const format::Paper& paper, std::span<const double> difficulties,
                                            std::span<const std::string> names,
                                            const ScenarioAnchors& anchors,
                                            const format::PackageId& package_id, SplitMix64& generator);

std::vector<format::CopyRecord> synth_demo_class(const format::Paper& paper,
                                                 std::span<const double> difficulties,
                                                 std::span<const std::string> names,
                                                 const ScenarioAnchors& anchors,
                                                 const format::PackageId& package_id, std::uint64_t seed);

}  // namespace kiv::analysis
