#pragma once
// The validator in pieces, shared by the one-pass check of a paper and the
// kept check: what each question gives on its own, what it takes from the rest
// of the paper, and the paper-wide checks worked out from per-question
// summaries. Both checks write their findings through the same emit functions,
// so they agree on every finding and on its place in the list.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::lint::detail {

using Findings = std::vector<format::Diagnostic>;

// What the paper-wide checks read of one question.
struct QuestionSummary {
    std::string theme_id;
    std::uint32_t seconds = 0;  // given, else the level's default
    std::uint8_t level = 0;
    std::size_t options = 0;
    std::optional<std::size_t> first_correct;
    bool length_counted = false;   // two options or more and a correct one with some text
    bool correct_longest = false;  // ... and none longer than that correct one
};

// The findings of a question alone, cut where the findings that need the rest
// of the paper go between the pieces.
struct QuestionPart {
    Findings head;       // no id, empty statement, no theme
    Findings body;       // options, stem, media descriptions, formulas
    Findings aids_head;  // explanations, rule
    Findings aids_tail;  // length of the correct answer
    QuestionSummary summary;
};

QuestionPart check_alone(const format::Question& q);

// The first theme of each id, as theme_by_id finds it.
using ThemeIndex = std::unordered_map<std::string_view, const format::Theme*>;
ThemeIndex index_themes(const format::Paper& paper);

// What a question's findings take from the rest of the paper.
struct QuestionContext {
    bool repeated_id = false;    // an earlier question has the same (non-empty) id
    bool unknown_theme = false;  // its theme id names no theme
    bool no_course = false;      // no review, and its theme gives no course either
    bool operator==(const QuestionContext&) const = default;
};
QuestionContext context_of(const ThemeIndex& themes, const format::Question& q, bool repeated_id);

// The question pass's findings of one question, then its teaching aids.
void emit_question(Findings& out, const format::Question& q, const QuestionPart& part,
                   const QuestionContext& context);
void emit_teaching_aids(Findings& out, const format::Question& q, const QuestionPart& part,
                        const QuestionContext& context);
// MEDIA_NOT_FOUND for each of its media blocks the media lack.
void emit_missing_media(Findings& out, const format::Question& q, const edit::MediaFiles& media);

// The summaries of all questions added up; a summary taken away again leaves
// the totals as if it had never been added.
struct Totals {
    std::size_t questions = 0;
    std::uint64_t seconds = 0;
    std::size_t unset = 0, recall = 0, apply = 0;
    std::uint64_t length_counted = 0, correct_longest = 0;
    std::map<std::size_t, std::size_t> option_counts;  // option count -> questions
    std::vector<std::uint64_t> first_correct_at;       // position -> questions
    std::uint64_t with_correct = 0;
    std::unordered_map<std::string, std::size_t> per_theme;  // theme id -> questions
    void add(const QuestionSummary& s);
    void remove(const QuestionSummary& s);
};

// Paper-wide checks before the teaching aids (description formulas given
// already made, duration, levels, themes), and after them (length rank and
// answer position). Only for a paper with questions.
void emit_paper_before_aids(Findings& out, const format::Paper& paper, const Findings& description,
                            const Totals& totals);
void emit_paper_after_aids(Findings& out, const Totals& totals);
// The description's formula findings.
Findings check_description(const format::Paper& paper);
// HEAVY_MEDIA per heavy file in path order, then HEAVY_PAPER.
void emit_heavy_media(Findings& out, const edit::MediaFiles& media);

bool is_blank(std::string_view text);

}  // namespace kiv::lint::detail
