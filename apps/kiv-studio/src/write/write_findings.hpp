#pragma once
// The validator's findings as the Write view and the settings page show them:
// each question's status dot, the findings listed on its card, and those about
// the paper as a whole.
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiv/format/paper.hpp"
#include "state/work_state.hpp"
#include "write/question_summary.hpp"

namespace kiv::studio {

// A finding belongs to a question by its id or its line (IssueOwners). When
// every question has an id of its own and no load diagnostic is left, those
// are exactly the kept findings at the question's position, read without a
// walk of the paper; otherwise they are matched from the whole list.
class WriteFindings {
  public:
    // Valid while the state is not changed.
    explicit WriteFindings(const WorkState& state);

    QuestionStatus status(std::size_t position) const;
    std::vector<format::Diagnostic> of_question(std::size_t position) const;
    // What the settings page lists (whole_paper_findings): read by position,
    // the kept findings at no question.
    std::vector<format::Diagnostic> whole_paper() const;

  private:
    const WorkState* state_;
    const lint::KeptCheck* kept_;
    bool by_position_;
    // Only for matching by owner.
    std::vector<format::Diagnostic> all_;
    std::optional<IssueOwners> owners_;
    std::unordered_map<std::string_view, QuestionStatus> worst_;
};

}  // namespace kiv::studio
