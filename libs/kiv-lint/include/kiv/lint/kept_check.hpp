#pragma once
// The full check kept from one change of a draft to the next: each question's
// findings are kept with the question they were found in and made again only
// for a question whose content changed; the paper-wide checks are worked out
// from per-question summaries added up. After every refresh the findings are
// those full_check gives for the draft, in the same order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::lint {

namespace detail {
struct KeptState;
}

// What a change did to the questions, as the code that made it knows it.
class QuestionChange {
  public:
    // Questions may have been added, removed, moved or changed in any way:
    // each is recognised by its content, and only new content is checked.
    static QuestionChange any() { return QuestionChange(Kind::Any, 0); }
    // No question changed; the paper's own fields, its themes or its media
    // may have.
    static QuestionChange none() { return QuestionChange(Kind::None, 0); }
    // Only the question at that position changed, in any of its fields, id
    // and theme included; no question was added, removed or moved. The
    // paper's own fields, themes and media may have changed too.
    static QuestionChange only(std::size_t position) { return QuestionChange(Kind::One, position); }

    // A second change before the next refresh: both together.
    QuestionChange and_then(const QuestionChange& next) const;

    enum class Kind : std::uint8_t { None, One, Any };
    Kind kind() const { return kind_; }
    std::size_t position() const { return position_; }
    bool operator==(const QuestionChange&) const = default;

  private:
    QuestionChange(Kind kind, std::size_t position) : kind_(kind), position_(position) {}
    Kind kind_;
    std::size_t position_;
};

class KeptCheck {
  public:
    KeptCheck();
    KeptCheck(const KeptCheck&);
    KeptCheck& operator=(const KeptCheck&);
    KeptCheck(KeptCheck&&) noexcept;
    KeptCheck& operator=(KeptCheck&&) noexcept;
    ~KeptCheck();

    // Brings the findings up to those of `draft`, which differs from the draft
    // of the last refresh (an empty paper before the first) as `change` says.
    // A position past the questions, or a question count that moved, is taken
    // as any change.
    void refresh(const edit::Draft& draft, QuestionChange change = QuestionChange::any());

    // Equal to full_check of the draft of the last refresh.
    std::vector<format::Diagnostic> findings() const;

    // The findings at the question at that position, in full_check's order:
    // its question pass, its teaching aids, its missing media. Valid until the
    // next refresh. Empty past the questions.
    std::vector<const format::Diagnostic*> at_question(std::size_t position) const;
    // The most severe of them (Error first); none without any.
    std::optional<format::Severity> worst_at(std::size_t position) const;
    // A number that changes exactly when the content of the question at that
    // position does, so that what is drawn from a question can be kept with
    // it; 0 past the questions.
    std::uint64_t content_serial(std::size_t position) const;

    // The findings at no question (the paper, its themes, its media), in
    // full_check's order. Valid until the next refresh.
    std::vector<const format::Diagnostic*> about_paper() const;

    std::size_t count(format::Severity severity) const;

    // Every question has an id and no two share one: then each question's
    // findings are exactly those at its id.
    bool ids_distinct() const;

    // Questions checked since this check was made: the work the refreshes did.
    std::size_t questions_checked() const;
    // Questions whose content the refreshes read, checked or recognised.
    std::size_t questions_read() const;

    // A cache of findings: equal to any other, as the draft it follows
    // decides what it holds.
    bool operator==(const KeptCheck&) const { return true; }

  private:
    std::unique_ptr<detail::KeptState> s_;
};

}  // namespace kiv::lint
