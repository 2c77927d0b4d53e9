#pragma once
// Step of the class analysis: item alerts, shared confusions and themes to teach again.
#include <span>
#include <vector>

#include "kiv/analysis/analysis.hpp"

namespace kiv::analysis {

std::vector<ClassFinding> class_findings(std::span<const QuestionStats> questions,
                                         std::span<const ThemeStats> themes, bool has_groups,
                                         const std::vector<TeacherDecision>& applied);

// The binomial tail test of a shared confusion: c of N wrong picks on one of k
// wrong options is unlikely (below 0.01) under picks spread evenly.
bool unlikely_by_chance(std::uint32_t c, std::uint32_t wrong_picks, std::size_t wrong_options);

}  // namespace kiv::analysis
