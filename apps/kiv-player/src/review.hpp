#pragma once
// The review's pure parts: which questions a filter keeps, the steps of the
// review cursor, the answers handed to grading, the mark as shown, the theme
// rows, the themes to review first and the revision sheet.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kiv/engine/session.hpp"
#include "kiv/format/records.hpp"
#include "kiv/grade/grade.hpp"
#include "kiv/player/texts.hpp"
#include "state.hpp"

namespace kiv::player {

// The outcome of the first result for the question; none when not graded.
std::optional<grade::QuestionOutcome> outcome_of(const grade::CopyGrade& grade, std::string_view question_id);

// Session indices kept by the filter, in session order.
std::vector<std::size_t> review_indices(const engine::ExamSession& session, const grade::CopyGrade& grade,
                                        ReviewFilter filter);
// Changes the state in place; DownloadSheet is not for it.
void review_step(ReviewState& state, const ReviewAction& action, const engine::ExamSession& session,
                 const grade::CopyGrade& grade);
// The current question of the review: (session index, position in the list); none for an empty list.
std::optional<std::pair<std::size_t, std::size_t>> review_current(const ReviewState& state,
                                                                  const std::vector<std::size_t>& kept);

// One answer per question state: id, ticked ids, seconds, reported.
std::vector<format::CopyAnswer> answers_for_grading(const engine::ExamSession& session);

// mark_out_of_20 rounded to one decimal, halves away from zero.
float rounded_mark(const grade::CopyGrade& grade);
// One decimal digit, with the table's decimal separator: 15.0, 12,5.
std::string format_mark(float mark, const PlayerTexts& texts);
// Entries 129 to 133 by the rounded mark.
std::string_view appreciation(float mark, const PlayerTexts& texts);

struct ThemeRow {
    std::string name;
    std::string label;
    std::uint32_t percent = 0;
    std::string level;  // acquired, fragile, relearn
    bool operator==(const ThemeRow&) const = default;
};
std::vector<ThemeRow> theme_rows(const grade::CopyGrade& grade, const format::Paper& paper,
                                 const PlayerTexts& texts);

struct WeakTheme {
    std::string name;
    std::string course;
    float rate = 0.0f;
    bool operator==(const WeakTheme&) const = default;
};
// Themes of three counted questions or more below 0.75, the weakest first
// (stable), five at most.
std::vector<WeakTheme> weak_themes(const format::Paper& paper, const grade::CopyGrade& grade);

// The expected seconds of one question in the review, and its time tag (145,
// 146 or none).
std::uint32_t expected_seconds(const format::Paper& paper, const engine::ExamSession& session,
                               const format::Question& question);
std::optional<std::string_view> time_tag(std::uint32_t spent, std::uint32_t expected,
                                         const PlayerTexts& texts);

// The Markdown revision sheet, in the language of `texts`.
std::string revision_sheet_markdown(const format::Paper& paper, const engine::ExamSession& session,
                                    const grade::CopyGrade& grade, const PlayerTexts& texts);

}  // namespace kiv::player
