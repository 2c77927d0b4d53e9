#pragma once
// The rows of a student's revision sheet, of a copy's timeline and of the
// refused files: one element per prepared record, keyed by its position.
#include <string>
#include <vector>

#include <kiv/analysis/sheet.hpp>
#include <kiv/player/review_items.hpp>
#include <kiv/ui/node.hpp>

#include "correct/intake.hpp"
#include "correct/rich_text.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// The option's text rendered inline, its explanation as blocks (empty markup
// when there is none): the row the candidate's own review draws.
using RightAnswer = player::AnswerRowProps;

struct SheetThemeRow {
    std::string title;
    std::string rate;   // whole percent, ties to even
    std::string level;  // empty for no level
    bool too_few = false;
    bool operator==(const SheetThemeRow&) const = default;
};

// The class a timeline entry's mark and line carry ("tl-answer good", ...).
struct TimelineMark {
    std::string left;  // percent of the elapsed time, two decimals and a point
    std::string width;
    std::string kind;
    bool operator==(const TimelineMark&) const = default;
};

struct TimelineItem {
    std::string time;  // mm:ss, each at least two digits
    TextPieces line;
    std::string kind;
    bool operator==(const TimelineItem&) const = default;
};

SheetThemeRow sheet_theme_row(const analysis::SheetTheme& theme, const Texts& texts);
// The rate as a whole percent, the half to the even neighbour.
std::string percent_text(double rate);

std::vector<ui::Node> statement_block_wrappers(const std::vector<ui::Node>& blocks);
std::vector<ui::Node> mistake_wrappers(const std::vector<ui::Node>& articles);
std::vector<ui::Node> chosen_answer_spans(const std::vector<ui::SafeMarkup>& answers);
std::vector<ui::Node> right_answer_items(const std::vector<RightAnswer>& answers);
std::vector<ui::Node> sheet_theme_rows(const std::vector<SheetThemeRow>& rows, const Texts& texts);
std::vector<ui::Node> timeline_marks(const std::vector<TimelineMark>& marks);
std::vector<ui::Node> timeline_items(const std::vector<TimelineItem>& items);
std::vector<ui::Node> refused_file_items(const std::vector<RefusedFile>& files, const Texts& texts);

}  // namespace kiv::studio
