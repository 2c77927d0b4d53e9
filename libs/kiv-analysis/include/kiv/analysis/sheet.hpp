#pragma once
// One student's revision sheet: where they stand on each theme, where to start,
// and every question they did not get fully right.
#include <span>
#include <string>
#include <vector>

#include "kiv/analysis/analysis.hpp"

namespace kiv::analysis {

struct SheetTheme {
    std::string title;            // the tally's theme id when the paper has no such theme
    std::string where_to_revise;  // the theme's course
    float rate = 0.0f;
    bool few_questions = false;  // fewer than 3 questions counted
    ThemeLevel level = ThemeLevel::None;
    bool operator==(const SheetTheme&) const = default;
};

struct SheetMistake {
    format::Question question;        // after the decisions
    std::vector<std::string> chosen;  // from the copy's first answer to it
    std::string where_to_revise;      // review, else the theme's course, else empty
    bool key_being_checked = false;
    bool operator==(const SheetMistake&) const = default;
};

struct RevisionSheet {
    std::string name;
    std::string paper_title;
    std::vector<SheetTheme> themes;
    std::vector<SheetMistake> mistakes;
    std::vector<SheetTheme> where_to_start;  // at most three, lowest rate first
    float mark = 0.0f;
    std::uint32_t overtime = 0;
    bool operator==(const RevisionSheet&) const = default;
};

// The first three of `weak` (already sorted by rate), or all of them.
std::vector<SheetTheme> where_to_start(std::span<const SheetTheme> weak);

// `paper` is the paper as published; the analysis's decisions are applied again.
// `row` and `copy` must belong to the same copy (same receipt).
RevisionSheet build_revision_sheet(const format::Paper& paper, const ClassAnalysis& analysis,
                                   const CandidateRow& row, const format::CopyRecord& copy);

}  // namespace kiv::analysis
