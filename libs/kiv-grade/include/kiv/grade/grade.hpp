#pragma once
// Grading of one copy: an outcome and a score per answer, tallies per theme,
// the points under the paper's penalties, and the allowed time with the
// overtime. Pure functions of the full paper (with its correct flags).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::grade {

enum class QuestionOutcome : std::uint8_t { Right = 0, Partial = 1, Wrong = 2, Blank = 3 };

struct QuestionResult {
    std::string question_id;
    float score = 0.0f;  // 0 to 1
    std::uint32_t seconds = 0;
    QuestionOutcome outcome = QuestionOutcome::Blank;
    bool operator==(const QuestionResult&) const = default;
};

struct ThemeTally {
    std::string theme_id;
    std::uint32_t right = 0;
    std::uint32_t partial = 0;
    std::uint32_t wrong = 0;
    std::uint32_t blank = 0;
    std::uint32_t questions = 0;  // graded answers that fell in the theme
    float score_sum = 0.0f;
    std::uint32_t seconds_sum = 0;
    bool operator==(const ThemeTally&) const = default;
};

struct CopyGrade {
    std::vector<QuestionResult> results;  // copy's answer order; known questions only
    std::vector<ThemeTally> themes;       // paper's themes first, then themes met on questions
    std::uint32_t right = 0;
    std::uint32_t partial = 0;
    std::uint32_t wrong = 0;
    std::uint32_t blank = 0;         // includes answers to questions the paper lacks
    std::uint32_t answers_seen = 0;  // every answer of the copy
    float points = 0.0f;             // not clamped: may be negative
    std::uint32_t allowed = 0;       // seconds; 0: no limit
    std::uint32_t overtime = 0;
    bool operator==(const CopyGrade&) const = default;
};

struct QuestionScore {
    QuestionOutcome outcome = QuestionOutcome::Blank;
    float score = 0.0f;
    bool operator==(const QuestionScore&) const = default;
};

// Repeated ids count once; an id the question lacks counts as a bad pick.
// A question without a correct option scores 0 (Wrong when something is chosen).
QuestionScore score_question(const format::Question& question, std::span<const std::string> chosen,
                             bool partial);

// The options an answer picked, as positions in its question: bit j for
// option j (an id held by two options is the first one). `exact` when the
// bits tell the whole pick: every id is an option of the question, none is
// given twice, and the question has at most 64 options (on a question of more
// options nothing is exact, not even an empty pick).
struct PickedOptions {
    std::uint64_t bits = 0;
    bool exact = true;
    bool operator==(const PickedOptions&) const = default;
};

// The same score, and the options it found on the way.
QuestionScore score_question(const format::Question& question, std::span<const std::string> chosen,
                             bool partial, PickedOptions& picked);

// Seconds allowed: duration x 60, widened by the extension, every step saturating
// at 4294967295. 0 (no duration, or Unlimited) means no limit.
std::uint32_t allowed_seconds(std::uint32_t duration_minutes, format::TimeExtension extension);

// Seconds beyond `allowed`; 0 when there is no limit.
std::uint32_t overtime_seconds(std::uint32_t allowed, std::uint32_t elapsed);

// Finds questions by id as `question_by_id` does (the first in paper order),
// without a linear search per answer. Borrows the paper: keep it alive.
class QuestionLookup {
  public:
    explicit QuestionLookup(const format::Paper& paper);
    const format::Question* find(std::string_view id) const;
    // Position in the paper of `find(id)`, or npos. `hint` is a position worth
    // trying first (copies usually answer the questions in paper order).
    std::size_t position(std::string_view id) const;
    std::size_t position(std::string_view id, std::size_t hint) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Position in the paper's themes of the theme of question `position`
    // (byte-equal id, first match), or npos when no theme of the paper has it.
    std::size_t theme_position(std::size_t position) const { return theme_of_[position]; }

  private:
    const format::Paper* paper_;
    std::vector<std::size_t> theme_of_;
    // Each id's first position: copies may answer in any order (a shuffled
    // paper, a paper grouped by theme), so a missed hint costs one look-up,
    // not a search through the sorted ids. An open table of position + 1
    // (0: an empty slot), probed from the id's hash; one allocation.
    std::vector<std::uint32_t> slots_;
    std::vector<bool> first_of_id_;  // question i is the first with its id
};

// Never fails. Answers to unknown questions count as blank without penalty;
// questions the copy does not answer are not graded at all.
CopyGrade grade_copy(const format::Paper& paper, std::span<const format::CopyAnswer> answers,
                     std::uint32_t elapsed, format::TimeExtension extension);
// The same, reusing a lookup built on `paper`.
CopyGrade grade_copy(const format::Paper& paper, const QuestionLookup& lookup,
                     std::span<const format::CopyAnswer> answers, std::uint32_t elapsed,
                     format::TimeExtension extension);

// The same over borrowed answers (none may be null), so a caller that picks
// answers out of a copy need not copy them.
CopyGrade grade_copy(const format::Paper& paper, const QuestionLookup& lookup,
                     std::span<const format::CopyAnswer* const> answers, std::uint32_t elapsed,
                     format::TimeExtension extension);

// The same over answers whose questions are found already: `positions[k]` is
// the position in the paper of the question of `answers[k]`, as
// `lookup.position` gives it (npos: the paper lacks it). `picked` receives,
// for each of the grade's results in turn, the options its answer picked, so
// a caller that counts the picks need not look the option ids up again.
CopyGrade grade_copy(const format::Paper& paper, const QuestionLookup& lookup,
                     std::span<const format::CopyAnswer* const> answers,
                     std::span<const std::size_t> positions, std::uint32_t elapsed,
                     format::TimeExtension extension, std::vector<PickedOptions>& picked);

// mark = 20 x max(points / answers seen, 0) in single precision; 0 without
// answers (also when the points are not a number). Unrounded: each screen
// rounds it as it shows it.
float mark_out_of_20(const CopyGrade& grade);

// "3 min 05 s" from 60 seconds on (no hours: 3600 gives "60 min 00 s"), else "45 s".
std::string format_duration(std::uint32_t seconds);

}  // namespace kiv::grade
