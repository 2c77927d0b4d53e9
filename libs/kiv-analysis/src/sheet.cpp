/*
 * Builds one candidate's revision sheet from the published paper, the class analysis, the
 * candidate's graded row and the copy itself. The teacher's decisions are applied to the paper
 * first, and titles, questions and keys are then read from that decided paper. Theme tallies
 * become theme lines, the weak lines are sorted by rate, and the lowest ones become the starting
 * points. Results that are not right become mistakes, joined by question id to the copy's answers
 * and to the class findings about keys.
 */
#include "kiv/analysis/sheet.hpp"

#include <algorithm>

#include "kiv/analysis/stats.hpp"
#include "kiv/format/text.hpp"

namespace kiv::analysis {

// Takes the first three entries at most and does no sorting, so the caller must pass the themes
// weakest first.
std::vector<SheetTheme> where_to_start(std::span<const SheetTheme> weak) {
    const std::size_t n = std::min<std::size_t>(3, weak.size());
    return {weak.begin(), weak.begin() + static_cast<std::ptrdiff_t>(n)};
}

namespace {

bool key_is_checked(const ClassAnalysis& analysis, const std::string& question_id) {
    return std::any_of(analysis.findings.begin(), analysis.findings.end(), [&](const ClassFinding& f) {
        const auto* k = std::get_if<KeyToCheck>(&f);
        return k != nullptr && k->question_id == question_id;
    });
}

}  // namespace

RevisionSheet build_revision_sheet(const format::Paper& published, const ClassAnalysis& analysis,
                                   const CandidateRow& row, const format::CopyRecord& copy) {
    const format::Paper paper = apply_decisions(published, analysis.decisions).paper;
    RevisionSheet sheet;
    sheet.name = row.name;
    sheet.paper_title = paper.title;
    sheet.mark = row.mark;
    sheet.overtime = row.grade.overtime;

    for (const grade::ThemeTally& tally : row.grade.themes) {
        if (tally.questions == 0) continue;
        SheetTheme line;
        // The skip above keeps this division away from zero. A score sum of 1.5 over 2 questions
        // gives 0.75, and the line is also flagged because fewer than 3 questions support it.
        line.rate = tally.score_sum / static_cast<float>(tally.questions);
        line.level = theme_level(line.rate);
        line.few_questions = tally.questions < 3;
        if (const format::Theme* theme = format::theme_by_id(paper, tally.theme_id)) {
            line.title = theme->title;
            line.where_to_revise = theme->course;
        } else {
            line.title = tally.theme_id;
        }
        sheet.themes.push_back(std::move(line));
    }

    std::vector<SheetTheme> weak;
    for (const SheetTheme& line : sheet.themes)
        if (line.level == ThemeLevel::ToRelearn || line.level == ThemeLevel::Fragile) weak.push_back(line);
    // Themes with equal rates keep the order of the grade's tallies, so the choice of starting
    // points is repeatable.
    std::stable_sort(weak.begin(), weak.end(),
                     [](const SheetTheme& a, const SheetTheme& b) { return total_less(a.rate, b.rate); });
    sheet.where_to_start = where_to_start(weak);

    for (const grade::QuestionResult& result : row.grade.results) {
        if (result.outcome == grade::QuestionOutcome::Right) continue;
        const format::Question* question = format::question_by_id(paper, result.question_id);
        if (question == nullptr) continue;
        SheetMistake mistake;
        mistake.question = *question;
        // Takes the first answer given to this question id. A question without an answer in the
        // copy leaves the chosen options empty, just like a blank.
        const auto answer =
            std::find_if(copy.answers.begin(), copy.answers.end(),
                         [&](const format::CopyAnswer& a) { return a.question_id == question->id; });
        if (answer != copy.answers.end()) mistake.chosen = answer->option_ids;
        // The question's own review text wins over the theme's course, and text that trims to
        // nothing counts as absent.
        if (!format::trim(question->review).empty()) {
            mistake.where_to_revise = question->review;
        } else if (const format::Theme* theme = format::theme_by_id(paper, question->theme_id)) {
            mistake.where_to_revise = theme->course;
        }
        mistake.key_being_checked = key_is_checked(analysis, question->id);
        sheet.mistakes.push_back(std::move(mistake));
    }
    return sheet;
}

}  // namespace kiv::analysis
