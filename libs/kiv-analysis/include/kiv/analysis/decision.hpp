#pragma once
// The teacher's decisions on doubtful questions: neutralise one (out of the
// marks), or accept a list of options as its right answers.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::analysis {

struct Neutralise {
    bool operator==(const Neutralise&) const = default;
};
struct Accept {
    std::vector<std::string> option_ids;  // as given, repeats included
    bool operator==(const Accept&) const = default;
};

struct TeacherDecision {
    std::string question_id;
    std::variant<Neutralise, Accept> action;
    bool operator==(const TeacherDecision&) const = default;
};

inline bool is_neutralise(const TeacherDecision& d) {
    return std::holds_alternative<Neutralise>(d.action);
}

TeacherDecision neutralise_decision(std::string_view question_id);

struct DecidedPaper {
    format::Paper paper;                   // the paper after decisions
    std::vector<TeacherDecision> applied;  // at most one per question, in the teacher's order
};

// Only the last decision on a question counts; it is left out (silently) when its
// question is unknown, or when an accept list is empty, names an option the question
// lacks, or would change nothing. The input paper is never changed.
DecidedPaper apply_decisions(const format::Paper& paper, const std::vector<TeacherDecision>& decisions);

// True when an applied neutralise decision names `question_id` (exact bytes).
bool is_neutralised(const std::vector<TeacherDecision>& applied, std::string_view question_id);

}  // namespace kiv::analysis
