#pragma once
// What the question list and the editor card say about each question: its
// one-line summary and the findings that belong to it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::studio {

// The statement's words joined by single spaces; past `length` characters,
// the first `length` without their final white space and "…".
std::string summarize_statement(const format::Question& question, std::size_t length);

// Which question a finding belongs to, for every finding of one drawing: at a
// question, that id; at a line, the question whose heading is the last one at
// or before it (the later in paper order on a tie); else none.
class IssueOwners {
  public:
    explicit IssueOwners(const format::Paper& paper);
    std::optional<std::string_view> owner(const format::Diagnostic& d) const;

  private:
    std::vector<std::pair<std::uint64_t, const format::Question*>> starts_;  // by source line
};

// True when the finding belongs to the question with that id.
bool concerns_question(std::string_view id, const format::Paper& paper, const format::Diagnostic& d);

// Keys of list items made from ids, kept distinct when a paper repeats an id
// (the validator reports it; the list must still draw): the second "q1"
// becomes "q1|2".
class ListKeys {
  public:
    std::string next(std::string_view id);

  private:
    std::unordered_map<std::string_view, std::size_t> seen_;  // views of the paper's ids
};

enum class QuestionStatus : std::uint8_t { Ok, Warning, Error };

// Info findings left out: any Error gives Error, else any Warning gives Warning.
QuestionStatus status_of(std::span<const format::Diagnostic* const> findings);

// The findings of one question, in the order given.
std::vector<format::Diagnostic> findings_of(std::string_view id, const IssueOwners& owners,
                                            std::span<const format::Diagnostic> all);

// The findings the settings page lists: about the paper or a theme, at a line
// above every known question heading, or about a question the paper no longer has.
std::vector<format::Diagnostic> whole_paper_findings(const format::Paper& paper,
                                                     std::span<const format::Diagnostic> all);

}  // namespace kiv::studio
