// The answers section of the editor card: one row per option.
#include "kiv/player/icon.hpp"
#include "write/editor.hpp"
#include "write/paper_changes.hpp"
#include "write/row_keys.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// The name becomes part of each row's key in answer_row, so two kinds must not share one. Single
// leaves the switch and shares the final return, which also gives a value outside the enum a name.
std::string_view kind_name(edit::QuestionKind k) {
    switch (k) {
        case edit::QuestionKind::Multiple:
            return "Multiple";
        case edit::QuestionKind::TrueFalse:
            return "TrueFalse";
        case edit::QuestionKind::Single:
            break;
    }
    return "Single";
}

// An option is the same row while its texts and mark are: the ids are
// numbered by place and change under a removal.
bool same_answer(const format::AnswerOption& a, const format::AnswerOption& b) {
    // Two options alike in all three fields, such as two blank ones, compare equal, so this test
    // alone cannot tell them apart.
    return a.text == b.text && a.explanation == b.explanation && a.correct == b.correct;
}

// The keys outlive a single draw: answers_section asks this object for them, and the handlers
// later look a row up in the same object by the key it was drawn under. A new object for each call
// would leave the handlers nothing to match against.
RowKeys<format::AnswerOption>& answer_keys() {
    static thread_local RowKeys<format::AnswerOption> keys(&same_answer);
    return keys;
}

// Binds on_question_row to the options list and its keys. The place passed to `fn` is found when
// the event arrives, so callers must use it instead of the index the row was drawn with.
template <class Fn>
void on_answer_row(Signal<WorkState> work, const std::string& qid, const std::string& row_key, Fn fn,
                   std::optional<RowAction> action = std::nullopt) {
    on_question_row(answer_keys(), &format::Question::options, work, qid, row_key, fn, action);
}

// "A" to "Z", then the position + 1.
std::string row_letter(std::size_t i) {
    // Position 0 gives "A", 25 gives "Z" and 26 gives "27".
    return i < 26 ? std::string(1, static_cast<char>('A' + i)) : std::to_string(i + 1);
}

// The handlers outlive this call, so they copy the question id and the row key and hold no
// reference to the question or option. The index serves the drawing alone: after a move or removal
// it may belong to another row.
Node answer_row(const EditorContext& c, const format::Question& q, std::size_t i, edit::QuestionKind kind,
                const std::string& row_key) {
    const Texts& t = c.texts;
    const format::AnswerOption& o = q.options[i];
    const std::string letter = row_letter(i);
    auto work = c.work;
    const std::string qid = q.id;
    // Makes one input handler for each text of the option. No row action is passed, because typing
    // neither moves nor removes the row.
    const auto change = [work, qid, row_key](OptionText which) {
        return [work, qid, row_key, which](const Event& e) {
            on_answer_row(work, qid, row_key, [&](WorkState& w, std::size_t at) {
                w.edit_question(qid, [&](format::Paper& p) { set_option_text(p, qid, at, which, e.value); });
            });
        };
    };
    const auto button = [&](std::string_view label, std::string_view tip, Icon icon, RowAction action) {
        return player::IconButton(
            {.label = str(label), .icon = icon, .tip = str(tip), .onclick = [work, qid, row_key, action] {
                 // The action is used twice: here it picks the change to the paper, and below it
                 // tells the row keys what happened. The two must agree, or a key would end up on
                 // a different option from the one it was drawn for.
                 const auto act = [&](WorkState& w, std::size_t at) {
                     w.edit_question(qid, [&](format::Paper& p) {
                         if (action == RowAction::Removed) return remove_option(p, qid, at);
                         move_option(
                             p, qid, at,
                             action == RowAction::MovedUp ? edit::Direction::Up : edit::Direction::Down);
                     });
                 };
                 on_answer_row(work, qid, row_key, act, action);
             }});
    };
    // With the kind in the key, a switch from Single to Multiple gives the row a new key, so it is
    // not matched with the old row while its control changes from radio to checkbox.
    return div(
        {key(qid + "-" + str(kind_name(kind)) + "-" + row_key),
         class_(o.correct ? "answer correct" : "answer")},
        {input({type(kind == edit::QuestionKind::Multiple ? "checkbox" : "radio"), name("correct-" + qid),
                checked(o.correct), aria("label", str(t[144]) + " " + letter), on_click([work, qid, row_key] {
                    on_answer_row(work, qid, row_key,
                                  [&](WorkState& w, std::size_t at) { w.toggle_correct_option(qid, at); });
                })}),
         div({class_("answer-texts")},
             {input({type("text"), class_("answer-text"), aria("label", str(t[142]) + " " + letter),
                     attr("placeholder", str(t[142]) + " " + letter), value(o.text),
                     on_input(change(OptionText::Text))}),
              textarea({class_("explanation-text"), attr("rows", "1"),
                        aria("label", str(t[143]) + " (" + letter + ")"), attr("placeholder", str(t[143])),
                        value(o.explanation), on_input(change(OptionText::Explanation))})}),
         div({class_("block-actions")}, {button(t[117], t[76], Icon::ArrowUp, RowAction::MovedUp),
                                         button(t[118], t[77], Icon::ArrowDown, RowAction::MovedDown),
                                         button(t[78], t[146], Icon::Close, RowAction::Removed)})});
}

}  // namespace

Node answers_section(const EditorContext& c, const format::Question& q, edit::QuestionKind kind) {
    const Texts& t = c.texts;
    Children body{h2({id("answers-title")}, {str(t[139])}),
                  p({class_("muted hint")}, {str(kind == edit::QuestionKind::Multiple ? t[140] : t[141])})};
    // The keys are taken for the whole list before any row is drawn, one for each option in order,
    // so keys[i] belongs to options[i].
    const auto keys = answer_keys().keys(q.id, q.options);
    for (std::size_t i = 0; i < q.options.size(); ++i) body.push_back(answer_row(c, q, i, kind, keys[i]));
    if (kind != edit::QuestionKind::TrueFalse) {
        auto work = c.work;
        // Adding has no existing row to find, so it updates the work state directly instead of
        // going through on_answer_row. The fixed key keeps the button distinct from the rows above
        // it, whose number changes.
        body.push_back(keyed_fragment(
            "add",
            {player::IconButton(
                {.label = str(t[145]), .icon = Icon::Plus, .tip = str(t[65]), .onclick = [work, qid = q.id] {
                     work.update([&](WorkState& w) {
                         w.edit_question(qid, [&](format::Paper& p) { add_option(p, qid); });
                     });
                 }})}));
    }
    return section({class_("answers"), aria("labelledby", "answers-title")}, std::move(body));
}

}  // namespace kiv::studio
