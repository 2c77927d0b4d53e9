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
    return a.text == b.text && a.explanation == b.explanation && a.correct == b.correct;
}

RowKeys<format::AnswerOption>& answer_keys() {
    static thread_local RowKeys<format::AnswerOption> keys(&same_answer);
    return keys;
}

// Whether the option at `i` is still the one a row was drawn with: a second
// click sent before the page showed the first one's result must not move or
// remove the option that took its place.
bool still_there(const format::Paper& p, std::string_view qid, std::size_t i, const format::AnswerOption& o) {
    const format::Question* q = format::question_by_id(p, qid);
    return q && i < q->options.size() && same_answer(q->options[i], o);
}

// "A" to "Z", then the position + 1.
std::string row_letter(std::size_t i) {
    return i < 26 ? std::string(1, static_cast<char>('A' + i)) : std::to_string(i + 1);
}

Node answer_row(const EditorContext& c, const format::Question& q, std::size_t i, edit::QuestionKind kind,
                const std::string& row_key) {
    const Texts& t = c.texts;
    const format::AnswerOption& o = q.options[i];
    const std::string letter = row_letter(i);
    auto work = c.work;
    const std::string qid = q.id;
    const auto change = [work, qid, i](auto fn) {
        return [work, qid, i, fn](const Event& e) {
            work.update([&](WorkState& w) {
                w.edit_question(qid, [&](format::Paper& p) { fn(p, qid, i, e.value); });
            });
        };
    };
    const auto button = [&](std::string_view label, std::string_view tip, Icon icon, edit::Direction* dir) {
        std::function<void(format::Paper&)> fn;
        if (dir)
            fn = [qid, i, d = *dir](format::Paper& p) { move_option(p, qid, i, d); };
        else
            fn = [qid, i](format::Paper& p) { remove_option(p, qid, i); };
        return player::IconButton(
            {.label = str(label), .icon = icon, .tip = str(tip), .onclick = [work, fn, qid, i, o] {
                 if (!still_there(work.peek().draft.paper, qid, i, o)) return;
                 work.update([&](WorkState& w) { w.edit_question(qid, fn); });
             }});
    };
    edit::Direction up = edit::Direction::Up, down = edit::Direction::Down;
    return div(
        {key(qid + "-" + str(kind_name(kind)) + "-" + row_key),
         class_(o.correct ? "answer correct" : "answer")},
        {input({type(kind == edit::QuestionKind::Multiple ? "checkbox" : "radio"), name("correct-" + qid),
                checked(o.correct), aria("label", str(t[144]) + " " + letter), on_click([work, qid, i] {
                    work.update([&](WorkState& w) { w.toggle_correct_option(qid, i); });
                })}),
         div({class_("answer-texts")},
             {input({type("text"), class_("answer-text"), aria("label", str(t[142]) + " " + letter),
                     attr("placeholder", str(t[142]) + " " + letter), value(o.text),
                     on_input(change(
                         [](format::Paper& p, const std::string& id, std::size_t n, const std::string& v) {
                             set_option_text(p, id, n, OptionText::Text, v);
                         }))}),
              textarea({class_("explanation-text"), attr("rows", "1"),
                        aria("label", str(t[143]) + " (" + letter + ")"), attr("placeholder", str(t[143])),
                        value(o.explanation),
                        on_input(change(
                            [](format::Paper& p, const std::string& id, std::size_t n, const std::string& v) {
                                set_option_text(p, id, n, OptionText::Explanation, v);
                            }))})}),
         div({class_("block-actions")},
             {button(t[117], t[76], Icon::ArrowUp, &up), button(t[118], t[77], Icon::ArrowDown, &down),
              button(t[78], t[146], Icon::Close, nullptr)})});
}

}  // namespace

Node answers_section(const EditorContext& c, const format::Question& q, edit::QuestionKind kind) {
    const Texts& t = c.texts;
    Children body{h2({id("answers-title")}, {str(t[139])}),
                  p({class_("muted hint")}, {str(kind == edit::QuestionKind::Multiple ? t[140] : t[141])})};
    const auto keys = answer_keys().keys(q.id, q.options);
    for (std::size_t i = 0; i < q.options.size(); ++i) body.push_back(answer_row(c, q, i, kind, keys[i]));
    if (kind != edit::QuestionKind::TrueFalse) {
        auto work = c.work;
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
