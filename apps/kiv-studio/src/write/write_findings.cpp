/*
 * Answers which findings concern a question or the whole paper by one of two routes, settled once
 * in the constructor. On the first, each query reads the kept check by position and the owner
 * tables stay empty. On the second, the constructor collects the full list and works out each
 * question's worst finding, and later queries turn the position into a question id to match by.
 */
#include "write/write_findings.hpp"

namespace kiv::studio {

// by_position_ is computed from kept_, so kept_ must stay declared before it in the class.
WriteFindings::WriteFindings(const WorkState& state)
    : state_(&state),
      kept_(&state.checked()),
      by_position_(state.load_diagnostics.empty() && kept_->ids_distinct()) {
    if (by_position_) return;
    all_ = state.collect_issues();
    owners_.emplace(state.draft.paper);
    // Each question's worst finding, from one pass over the findings.
    for (const auto& d : all_) {
        if (d.severity == format::Severity::Info) continue;
        const auto owner = owners_->owner(d);
        if (!owner) continue;
        auto& s = worst_[*owner];
        // An error sticks: a warning, an error and another warning on one question end as Error,
        // whatever their order.
        if (d.severity == format::Severity::Error)
            s = QuestionStatus::Error;
        else if (s != QuestionStatus::Error)
            s = QuestionStatus::Warning;
    }
}

QuestionStatus WriteFindings::status(std::size_t position) const {
    if (by_position_) {
        const auto worst = kept_->worst_at(position);
        if (!worst || *worst == format::Severity::Info) return QuestionStatus::Ok;
        return *worst == format::Severity::Error ? QuestionStatus::Error : QuestionStatus::Warning;
    }
    const auto& questions = state_->draft.paper.questions;
    if (position >= questions.size()) return QuestionStatus::Ok;
    const auto it = worst_.find(questions[position].id);
    return it == worst_.end() ? QuestionStatus::Ok : it->second;
}

std::vector<format::Diagnostic> WriteFindings::of_question(std::size_t position) const {
    if (by_position_) {
        std::vector<format::Diagnostic> out;
        for (const auto* d : kept_->at_question(position)) out.push_back(*d);
        return out;
    }
    const auto& questions = state_->draft.paper.questions;
    if (position >= questions.size()) return {};
    return findings_of(questions[position].id, *owners_, all_);
}

std::vector<format::Diagnostic> WriteFindings::whole_paper() const {
    if (!by_position_) return whole_paper_findings(state_->draft.paper, all_);
    std::vector<format::Diagnostic> out;
    for (const auto* d : kept_->about_paper()) out.push_back(*d);
    return out;
}

}  // namespace kiv::studio
