/*
 * Applies a teacher's decisions to a copy of the paper and reports which of them took effect. For
 * each question only the last decision in the list is considered; an accepted key rewrites the
 * `correct` flags in the copy, while a neutralised question keeps its options and is marked only
 * by its entry in `applied`. Later steps must therefore ask `is_neutralised` with that list.
 */
#include "kiv/analysis/decision.hpp"

#include <algorithm>

namespace kiv::analysis {

using format::Paper;
using format::Question;

namespace {

bool listed(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool decided_again_later(const std::vector<TeacherDecision>& decisions, std::size_t i) {
    for (std::size_t j = i + 1; j < decisions.size(); ++j)
        if (decisions[j].question_id == decisions[i].question_id) return true;
    return false;
}

Question* find_question(Paper& paper, const std::string& id) {
    for (Question& q : paper.questions)
        if (q.id == id) return &q;
    return nullptr;
}

// Refuses an empty or unknown choice, and one that changes nothing: with A as the key, accepting A
// and C takes effect, accepting A alone does not.
bool accept_takes_effect(const Question& q, const std::vector<std::string>& ids) {
    if (q.options.empty() || ids.empty()) return false;
    for (const std::string& id : ids)
        if (format::option_by_id(q, id) == nullptr) return false;
    const bool changes = std::any_of(q.options.begin(), q.options.end(), [&](const format::AnswerOption& o) {
        return o.correct != listed(ids, o.id);
    });
    return changes;
}

}  // namespace

TeacherDecision neutralise_decision(std::string_view question_id) {
    return TeacherDecision{std::string(question_id), Neutralise{}};
}

DecidedPaper apply_decisions(const Paper& paper, const std::vector<TeacherDecision>& decisions) {
    DecidedPaper out{paper, {}};
    for (std::size_t i = 0; i < decisions.size(); ++i) {
        const TeacherDecision& d = decisions[i];
        // Dropped before the later decision is checked, so `applied` holds at most one decision
        // per question.
        if (decided_again_later(decisions, i)) continue;
        Question* q = find_question(out.paper, d.question_id);
        if (q == nullptr) continue;
        if (const auto* accept = std::get_if<Accept>(&d.action)) {
            if (!accept_takes_effect(*q, accept->option_ids)) continue;
            for (format::AnswerOption& o : q->options) o.correct = listed(accept->option_ids, o.id);
        }
        out.applied.push_back(d);
    }
    return out;
}

bool is_neutralised(const std::vector<TeacherDecision>& applied, std::string_view question_id) {
    return std::any_of(applied.begin(), applied.end(), [&](const TeacherDecision& d) {
        return d.question_id == question_id && is_neutralise(d);
    });
}

}  // namespace kiv::analysis
