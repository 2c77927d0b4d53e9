#pragma once
// The class's figures for the question being edited: picked from the class
// analysis and rounded for the editor card. Options of the edited question are
// matched to the analysed ones by their words, so a moved option keeps its
// figure and a reworded one has none.
#include <cstdint>
#include <optional>
#include <vector>

#include "kiv/analysis/analysis.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::studio {

enum class FigureState : std::uint8_t { Wrong = 0, Right = 1, NoFigure = 2 };

struct OptionFigure {
    std::uint32_t picks = 0;
    std::uint32_t percent = 0;  // of the answers, 0 to 100
    FigureState state = FigureState::NoFigure;
    bool operator==(const OptionFigure&) const = default;
};

struct QuestionFigures {
    std::vector<OptionFigure> options;  // one per option of the edited question, in its order
    std::uint32_t asked = 0;
    std::uint32_t blank = 0;
    std::uint32_t percent_right = 0;  // 0 to 100
    std::uint32_t mean_seconds = 0;
    bool small_class = false;
    bool operator==(const QuestionFigures&) const = default;
};

// The analysis of a class kept beside the paper it was made against (the
// package's paper after the teacher's decisions).
struct AnalysedClass {
    analysis::ClassAnalysis analysis;
    format::Paper paper;
    bool operator==(const AnalysedClass&) const = default;
};

// None when the analysis has no row for the question's id with at least one
// copy asked, or when the analysed paper has no such question. Rounds halves
// away from zero and keeps percents within 0 to 100.
std::optional<QuestionFigures> question_stats(const AnalysedClass& analysed,
                                              const format::Question& question);

}  // namespace kiv::studio
