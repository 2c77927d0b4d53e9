#pragma once
// Step of the class analysis: reasons to look at a copy closely.
#include <span>
#include <vector>

#include "choices.hpp"
#include "kiv/analysis/analysis.hpp"

namespace kiv::analysis {

// Copies in name order with their rows; `entries[i * questions + q]` is copy i's first answer
// to question q, `outcomes[i * questions + q]` its outcome, `unknown_answers[i]` the number of
// copy i's answers to questions the paper lacks.
void append_anomalies(std::vector<CopyAnomaly>& out, const format::Paper& paper,
                      std::span<const format::CopyRecord* const> copies, std::span<const CandidateRow> rows,
                      std::span<const format::CopyAnswer* const> entries, const ClassChoices& choices,
                      std::span<const grade::QuestionOutcome> outcomes,
                      std::span<const std::uint64_t> unknown_answers);

// The name split at Unicode white space, rejoined with single spaces, lower-cased.
std::string normalised_name(std::string_view name);

}  // namespace kiv::analysis
