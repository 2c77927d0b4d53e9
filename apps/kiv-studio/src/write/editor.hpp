#pragma once
// The Write view: the question list beside the editor card of the selected
// question, its statement blocks, answers, id field, findings, the class's
// results and the student preview.
#include <optional>
#include <span>
#include <string>

#include "files/import.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"
#include "state/work_state.hpp"
#include "texts/texts.hpp"
#include "write/class_figures.hpp"
#include "write/row_keys.hpp"

namespace kiv::studio {

// What the Write view hands down to the card and its parts.
struct EditorContext {
    ui::Signal<WorkState> work;
    const WorkState& state;
    const Texts& texts;
    ui::Signal<bool> recording;
    ui::Signal<Notice> notice;
    ui::Signal<bool> phone_preview;
    ui::Signal<bool> dark_preview;
    const AnalysedClass* analysis;  // none while no class is open
};

ui::Node EditorWorkspace(ui::Signal<WorkState> work, const Texts& texts, ui::Signal<bool> recording,
                         ui::Signal<Notice> notice, ui::Signal<bool> phone_preview,
                         ui::Signal<bool> dark_preview, const AnalysedClass* analysis);

// Runs `fn(work state, place)` for the item of the question's `list` drawn
// under `row_key`, wherever it stands now: a second click sent before the
// page showed the first one's result acts on its own row, and a click on a
// row already removed (or whose question is gone) does nothing. `action`
// says what `fn` does to the row, so that its key follows it.
template <class T, class Fn>
void on_question_row(RowKeys<T>& rows, std::vector<T> format::Question::*list, ui::Signal<WorkState> work,
                     const std::string& qid, std::string_view row_key, Fn fn,
                     std::optional<RowAction> action = std::nullopt) {
    const auto items = [work, &qid, list]() -> const std::vector<T>* {
        const format::Question* q = format::question_by_id(work.peek().draft.paper, qid);
        return q ? &(q->*list) : nullptr;
    };
    act_on_row(
        rows, qid, row_key, items, [&](std::size_t at) { work.update([&](WorkState& w) { fn(w, at); }); },
        action);
}

// The card of one question and the preview under it.
class WriteFindings;
ui::Node QuestionEditor(const EditorContext& c, const format::Question& q, const WriteFindings& findings);

// Parts of the card.
ui::Node statement_section(const EditorContext& c, const format::Question& q);
ui::Node answers_section(const EditorContext& c, const format::Question& q, edit::QuestionKind kind);
ui::Node class_results_section(const EditorContext& c, const format::Question& q);
// One row of the class's answers: letter, the option's rendered text, then its
// bar and figure, or the no-figure note.
ui::Node class_answer_row(std::string_view letter, const ui::SafeMarkup& text, const OptionFigure& figure,
                          std::size_t position, const Texts& texts);
ui::Node PreviewPane(const EditorContext& c, const format::Question& q, std::size_t position);

struct IdFieldProps {
    std::string id;
    ui::Signal<WorkState> work;
    std::string label, empty_message, bad_character_message, taken_message;
    bool operator==(const IdFieldProps&) const = default;
};
// Holds the message of the last refused change of the id.
ui::Node IdField(const IdFieldProps& p);

// Rows of the code text area: its lines plus one, at least 3.
std::size_t code_rows(std::string_view code);

}  // namespace kiv::studio
