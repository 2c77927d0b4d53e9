// The editor card of the selected question: head, theme and level, further
// settings, kind, then the statement, answers, rule and review, findings and
// the class's results.
#include <algorithm>

#include "kiv/format/text.hpp"
#include "kiv/player/icon.hpp"
#include "kiv/ui/runtime.hpp"
#include "write/editor.hpp"
#include "write/issue_list.hpp"
#include "write/paper_changes.hpp"
#include "write/question_summary.hpp"
#include "write/write_findings.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// Blank means that there is nothing to judge yet. One block of another type than text makes the
// question count as filled, even when its own content is empty. Text of white space alone counts
// as blank, and a question with no blocks and no options is blank too, since all_of holds for an
// empty list. Theme, rule and review are not looked at.
bool is_blank_question(const format::Question& q) {
    const bool blank_blocks = std::all_of(q.blocks.begin(), q.blocks.end(), [](const format::Block& b) {
        const auto* t = std::get_if<format::TextBlock>(&b);
        return t && format::trim(t->text).empty();
    });
    const bool blank_options = std::all_of(q.options.begin(), q.options.end(),
                                           [](const auto& o) { return format::trim(o.text).empty(); });
    return blank_blocks && blank_options;
}

Node head_button(std::string_view label, std::string_view tip, Icon icon, Callback<> click,
                 std::vector<player::ExtraAttr> extra = {}) {
    return player::IconButton({.label = str(label),
                               .icon = icon,
                               .tip = str(tip),
                               .onclick = std::move(click),
                               .attributes = std::move(extra)});
}

// The position counts from 0 and the heading from 1, so position 2 is shown as 3. The buttons act
// by question id, which still names the same question after a move has changed its position.
Node editor_head(const EditorContext& c, const format::Question& q, std::size_t position) {
    const Texts& t = c.texts;
    auto work = c.work;
    const std::string id = q.id;
    // Wraps a change in a click handler that holds its own copies of the signal and the id,
    // because the click comes after this draw and its references are gone. Each click makes a
    // single update of the work state.
    const auto edit = [work, id](auto fn) {
        return Callback<>([work, id, fn] { work.update([&](WorkState& w) { fn(w, id); }); });
    };
    return header(
        {class_("editor-head")},
        {h1({ui::id("editor-title")}, {str(t[98]) + " " + std::to_string(position + 1)}),
         div({class_("editor-actions")},
             {head_button(t[117], t[72], Icon::ArrowUp, edit([](WorkState& w, const std::string& id) {
                              w.edit_paper(
                                  [&](format::Paper& p) { edit::move_question(p, id, edit::Direction::Up); });
                          })),
              head_button(t[118], t[73], Icon::ArrowDown, edit([](WorkState& w, const std::string& id) {
                              w.edit_paper([&](format::Paper& p) {
                                  edit::move_question(p, id, edit::Direction::Down);
                              });
                          })),
              head_button(t[119], t[74], Icon::Copy,
                          edit([](WorkState& w, const std::string& id) { w.duplicate_question(id); })),
              head_button(t[120], t[75], Icon::Trash,
                          edit([](WorkState& w, const std::string& id) { w.delete_question(id); }),
                          {{"class", "danger"}})})});
}

// Both lists are drawn from the paper's state, and a change goes back as the chosen option's
// value: a theme id for the one, a level's digit as text for the other. The option values must
// therefore stay in the form that the called change reads.
Node theme_and_level(const EditorContext& c, const format::Question& q) {
    const Texts& t = c.texts;
    auto work = c.work;
    Children themes;
    ListKeys keys;
    for (const auto& th : c.state.draft.paper.themes)
        themes.push_back(
            option({key(keys.next(th.id)), value(th.id), selected(th.id == q.theme_id)}, {th.title}));
    Children levels;
    // There are six levels, 0 to 5, and the level is also the offset into the names, so level 3
    // takes LEVEL_NAMES + 3. The names must stay together and in this order.
    for (std::uint8_t l = 0; l <= 5; ++l)
        levels.push_back(
            option({value(std::to_string(l)), selected(q.level == l)}, {str(t[LEVEL_NAMES + l])}));
    return div({class_("fields")},
               {div({class_("field")}, {label({for_("q-theme")}, {str(t[103])}),
                                        select({id("q-theme"), on_change([work, qid = q.id](const Event& e) {
                                                    work.update([&](WorkState& w) {
                                                        w.edit_paper([&](format::Paper& p) {
                                                            edit::move_question_to_theme(p, qid, e.value);
                                                        });
                                                    });
                                                })},
                                               std::move(themes))}),
                div({class_("field")},
                    {label({for_("q-level"), title(str(t[105]))}, {str(t[104])}),
                     select({id("q-level"), title(str(t[105])), on_change([work, qid = q.id](const Event& e) {
                                 work.update([&](WorkState& w) {
                                     w.edit_question(qid,
                                                     [&](format::Paper& p) { set_level(p, qid, e.value); });
                                 });
                             })},
                            std::move(levels))})});
}

// The time field keeps the text as typed while it reads as the stored seconds
// ("1.5" stays on screen and is stored as 0), so typing is never undone.
struct SecondsFieldProps {
    std::string question_id;
    std::uint32_t seconds = 0;
    std::string placeholder;
    Signal<WorkState> work;
    bool operator==(const SecondsFieldProps&) const = default;
};

// Keeps the typed text in a signal of the component, beside the number stored in the paper. A
// stored 0 is shown as an empty field, which lets the placeholder appear.
Node seconds_field(const SecondsFieldProps& p) {
    auto typed = use_signal(std::optional<std::string>());
    const std::string stored = p.seconds == 0 ? std::string() : std::to_string(p.seconds);
    // The typed text wins only while it reads as the stored number. If "90" was typed and the
    // paper then comes to hold 60 by another way, the two differ and the field shows "60".
    const std::string& shown = typed.get() && read_seconds(*typed.get()) == p.seconds ? *typed.get() : stored;
    return input({id("q-seconds"), type("number"), attr("min", "0"), attr("placeholder", p.placeholder),
                  value(shown), on_input([work = p.work, typed, qid = p.question_id](const Event& e) {
                      // The text is kept before the paper changes, so a draw that follows the new
                      // number already finds the text that belongs to it. In the other order, such
                      // a draw could compare the new number with the previous text.
                      typed.set(e.value);
                      work.update([&](WorkState& w) {
                          w.edit_question(qid,
                                          [&](format::Paper& paper) { set_seconds(paper, qid, e.value); });
                      });
                  })});
}

// Both fields hold state of their own, so they are keyed by the question id. Without the key, text
// typed for one question could remain when another is selected: "1.5" reads as 0 and would also
// fit the next question with no time set.
Node advanced(const EditorContext& c, const format::Question& q) {
    const Texts& t = c.texts;
    return el(
        "details", {class_("advanced")},
        {el("summary", {}, {str(t[192])}),
         div({class_("fields")},
             {keyed_component(q.id, &IdField,
                              IdFieldProps{q.id, c.work, str(t[99]), str(t[100]), str(t[101]), str(t[102])}),
              div({class_("field narrow")},
                  {label({for_("q-seconds")}, {str(t[112])}),
                   keyed_component(q.id, &seconds_field,
                                   SecondsFieldProps{q.id, q.seconds, str(t[113]), c.work})})})});
}

// The order of the kinds is tied to the texts: Single, Multiple and TrueFalse take 114, 115 and
// 116. Reordering the array alone would put the labels on the wrong buttons. The pressed button
// follows the kind passed in by the caller, which is the one the answers are drawn for.
Node kind_buttons(const EditorContext& c, const format::Question& q, edit::QuestionKind kind) {
    const Texts& t = c.texts;
    Children buttons;
    const edit::QuestionKind kinds[] = {edit::QuestionKind::Single, edit::QuestionKind::Multiple,
                                        edit::QuestionKind::TrueFalse};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto k = kinds[i];
        buttons.push_back(button({type("button"), aria("pressed", k == kind ? "true" : "false"),
                                  on_click([work = c.work, qid = q.id, k] {
                                      work.update([&](WorkState& w) { w.set_question_kind(qid, k); });
                                  })},
                                 {str(t[114 + i])}));
    }
    return div({class_("segmented kinds"), role("group"), aria("label", str(t[96]))}, std::move(buttons));
}

// Serves both the rule and the review: `which` tells the change where the text goes, while
// `current` is what is shown. The caller must pass a matching pair, or typing in one field would
// change the other. The field id ties the label to its input and must be unique on the page.
Node text_field(std::string_view field_id, std::string_view label_text, const std::string& current,
                Signal<WorkState> work, std::string qid, QuestionText which) {
    return div({class_("field")}, {label({for_(std::string(field_id))}, {str(label_text)}),
                                   input({id(std::string(field_id)), type("text"), value(current),
                                          on_input([work, qid, which](const Event& e) {
                                              work.update([&](WorkState& w) {
                                                  w.edit_question(qid, [&](format::Paper& p) {
                                                      set_question_text(p, qid, which, e.value);
                                                  });
                                              });
                                          })})});
}

// A blank question gets a hint in place of its findings, so a question just begun is not met with
// a list of complaints. The findings are looked up by position, not by id, so the position must
// come from the same paper that the findings were made for.
Node advice(const EditorContext& c, const format::Question& q, std::size_t position,
            const WriteFindings& findings) {
    const Texts& t = c.texts;
    Children body{h2({id("advice-title")}, {str(t[149])})};
    if (is_blank_question(q)) {
        body.push_back(p({class_("muted")}, {str(t[38])}));
    } else {
        const auto mine = findings.of_question(position);
        // The counts are hidden from sight and given the status role, so that a screen reader can
        // announce a change in them while the teacher types elsewhere.
        body.push_back(p({class_("sr-only"), role("status")}, {issue_counts(t, mine)}));
        body.push_back(IssueList(mine, t, Places::Hidden));
    }
    return section({class_("advice"), aria("labelledby", "advice-title")}, std::move(body));
}

}  // namespace

// Puts the card together from parts that each read the same context and send their changes through
// its work signal. The position is searched for by id, because the question arrives without it; an
// id that is not in the paper falls back to 0, which the heading shows as 1.
Node QuestionEditor(const EditorContext& c, const format::Question& q, const WriteFindings& findings) {
    const auto& questions = c.state.draft.paper.questions;
    const auto at =
        std::find_if(questions.begin(), questions.end(), [&](const auto& x) { return x.id == q.id; });
    const std::size_t position = at == questions.end() ? 0 : static_cast<std::size_t>(at - questions.begin());
    // The kind is worked out once and handed to both the kind buttons and the answers, so the
    // pressed button and the row controls cannot disagree within one draw.
    const edit::QuestionKind kind = effective_kind(c.state, q);
    const Texts& t = c.texts;
    Children card{editor_head(c, q, position),
                  theme_and_level(c, q),
                  advanced(c, q),
                  kind_buttons(c, q, kind),
                  statement_section(c, q),
                  answers_section(c, q, kind),
                  div({class_("fields wide")},
                      {text_field("q-rule", t[147], q.rule, c.work, q.id, QuestionText::Rule),
                       text_field("q-review", t[148], q.review, c.work, q.id, QuestionText::Review)}),
                  advice(c, q, position, findings)};
    // With a class open the section may still turn out empty, since the question can lack figures.
    // The check here saves adding a child when there is no analysis at all.
    if (c.analysis) card.push_back(class_results_section(c, q));
    // The preview stands beside the article, not inside it, so it is not part of the region
    // labelled by the editor's title.
    return fragment({article({class_("editor card"), aria("labelledby", "editor-title")}, std::move(card)),
                     PreviewPane(c, q, position)});
}

}  // namespace kiv::studio
