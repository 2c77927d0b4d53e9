#pragma once
// The rows of the class report: one keyed element per prepared record, and
// the buttons that send a ReportAction to the correction screen. Pure: the
// records come filled (texts, numbers, rendered option texts) and each
// button's handler owns copies of what it sends.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <kiv/analysis/analysis.hpp>
#include <kiv/analysis/decision.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/math/formula_map.hpp>
#include <kiv/ui/node.hpp>

#include "correct/rich_text.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// What a button of the report asks of the correction screen.
struct OpenSheet {
    std::string receipt;
    bool operator==(const OpenSheet&) const = default;
};
struct OpenTimeline {
    std::string receipt;
    bool operator==(const OpenTimeline&) const = default;
};
struct Decide {
    analysis::TeacherDecision decision;
    bool operator==(const Decide&) const = default;
};
struct Undo {
    std::string question_id;
    bool operator==(const Undo&) const = default;
};
using ReportAction = std::variant<OpenSheet, OpenTimeline, Decide, Undo>;
using ReportCallback = ui::Callback<const ReportAction&>;

struct ReteachItem {
    std::string line;
    std::optional<std::string> check_first;
    bool operator==(const ReteachItem&) const = default;
};

struct DecisionItem {
    std::string question_id;
    TextPieces line;
    bool operator==(const DecisionItem&) const = default;
};

// One option a doubtful key may be accepted as.
struct AcceptChoice {
    TextPiece option;                     // its text rendered inline
    std::vector<std::string> option_ids;  // the right answers once accepted
    bool operator==(const AcceptChoice&) const = default;
};

struct AlertItem {
    TextPieces line;
    std::optional<std::string> question_id;  // key-to-check alerts only: shows the key choices
    std::vector<AcceptChoice> choices;
    std::optional<std::string> title;
    bool operator==(const AlertItem&) const = default;
};

struct MarksRow {
    std::string name;
    std::string mark;  // out of 20, one decimal
    std::string time;
    std::uint32_t right = 0;
    std::uint32_t partly_right = 0;
    std::uint32_t wrong = 0;
    std::uint32_t blank = 0;
    std::string receipt;
    bool operator==(const MarksRow&) const = default;
};

// Text 30 for every theme counted on one or two questions, in order.
std::vector<std::string> few_questions_notes(const std::vector<analysis::ThemeStats>& themes,
                                             std::string_view tmpl);

// The wrong options of the question (as published), the rival first and the
// others in option order. On a question with two right options or more,
// accepting an option adds it to them.
std::vector<AcceptChoice> accept_choices(const format::Paper& paper, const math::FormulaMap& formulas,
                                         std::string_view question_id,
                                         const std::optional<std::string>& rival_option_id);
// Stable: the option whose id is the rival first, the others in their order.
void order_accept_choices(std::vector<const format::AnswerOption*>& options,
                          const std::optional<std::string>& rival_option_id);

std::vector<ui::Node> reteach_items(const std::vector<ReteachItem>& items);
std::vector<ui::Node> few_questions_paragraphs(const std::vector<std::string>& notes);
std::vector<ui::Node> confusion_items(const std::vector<TextPieces>& lines);
std::vector<ui::Node> decision_items(const std::vector<DecisionItem>& items, const Texts& texts,
                                     const ReportCallback& on_action);
std::vector<ui::Node> alert_items(const std::vector<AlertItem>& items, const Texts& texts,
                                  const ReportCallback& on_action);
std::vector<ui::Node> accept_buttons(const std::vector<AcceptChoice>& choices, const std::string& question_id,
                                     const Texts& texts, const ReportCallback& on_action);
std::vector<ui::Node> anomaly_items(const std::vector<std::string>& lines);
std::vector<ui::Node> marks_rows(const std::vector<MarksRow>& rows, const Texts& texts,
                                 const ReportCallback& on_action);

}  // namespace kiv::studio
