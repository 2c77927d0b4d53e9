/*
 * Picks one question's figures out of a class analysis and turns its fractions and seconds into
 * bounded whole numbers. question_stats finds the counted row first, then the question as it was
 * analysed, and needs both to go on. Each edited option is then looked up separately, so one
 * without a match lacks a figure while the others keep theirs.
 */
#include "write/class_figures.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "kiv/format/text.hpp"

namespace kiv::studio {
namespace {

// A fraction of 0.125 becomes 12.5 and rounds to 13. The limits are tested before the cast, since
// converting a double outside the target's range is undefined.
std::uint32_t percent_of(double fraction) {
    const double p = std::round(fraction * 100.0);
    if (!(p > 0.0)) return 0;  // NaN too
    return p >= 100.0 ? 100 : static_cast<std::uint32_t>(p);
}

std::uint32_t whole_seconds(double seconds) {
    const double s = std::round(seconds);
    if (!(s > 0.0)) return 0;
    // The limit is the largest 32-bit unsigned value; longer times stay at it.
    return s >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(s);
}

// The pointer leads into the analysis passed in and is valid no longer than its list of questions.
const analysis::QuestionStats* counted_row(const analysis::ClassAnalysis& a, std::string_view id) {
    for (const auto& q : a.questions)
        if (q.question_id == id && q.asked != 0) return &q;
    return nullptr;
}

// The lookup takes two steps: the edited text finds the analysed option, and that option's id
// finds its statistics. The edited option's own id is not used, as it may now stand for another
// option. With two analysed options of equal words, the first one supplies the figure.
OptionFigure option_figure(const format::AnswerOption& edited, const format::Question& analysed,
                           const analysis::QuestionStats& row) {
    // Comparing the collapsed texts compares the word lists: words hold no white space.
    const std::string words = format::collapse_white_space(edited.text);
    const auto match = std::find_if(analysed.options.begin(), analysed.options.end(), [&](const auto& o) {
        return format::collapse_white_space(o.text) == words;
    });
    if (match == analysed.options.end()) return {};
    const auto stats = std::find_if(row.options.begin(), row.options.end(),
                                    [&](const auto& s) { return s.option_id == match->id; });
    if (stats == row.options.end()) return {};
    return {stats->picks, percent_of(stats->share), stats->correct ? FigureState::Right : FigureState::Wrong};
}

}  // namespace

std::optional<QuestionFigures> question_stats(const AnalysedClass& analysed,
                                              const format::Question& question) {
    const analysis::QuestionStats* row = counted_row(analysed.analysis, question.id);
    if (!row) return std::nullopt;
    const format::Question* key = format::question_by_id(analysed.paper, question.id);
    if (!key) return std::nullopt;
    QuestionFigures f;
    f.options.reserve(question.options.size());
    for (const auto& o : question.options) f.options.push_back(option_figure(o, *key, *row));
    f.asked = row->asked;
    f.blank = row->blank;
    f.percent_right = percent_of(row->success_rate);
    f.mean_seconds = whole_seconds(row->mean_seconds);
    f.small_class = analysed.analysis.small_class;
    return f;
}

}  // namespace kiv::studio
