/*
 * Draws the themes of the paper as a card of editable rows and sends what the user does there back
 * to the working state. themes_card gives each row a key from ListKeys; theme_row builds the two
 * inputs and three buttons around it. Their handlers run after the drawing, so they hold copies of
 * the key or id, not references into the paper. Typing looks the row up again by key through
 * theme_drawn_as, while the buttons pass the id straight to the settings updates.
 */
#include "settings/theme_rows.hpp"

#include <algorithm>
#include <optional>

#include "kiv/player/icon.hpp"
#include "settings/settings_updates.hpp"
#include "write/question_summary.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// The place of the theme drawn under `row_key` among the themes as they are
// now: typing sent before the page showed a removal or a move goes to its
// own theme. None once the theme is gone.
std::optional<std::size_t> theme_drawn_as(const format::Paper& paper, std::string_view row_key) {
    // Keys are made again from a fresh ListKeys in list order, just as themes_card makes them;
    // both walks must stay alike or typing would miss its theme. With themes a, b, c, the row of b
    // is drawn at 1; once a is removed, its key is found at 0.
    ListKeys keys;
    for (std::size_t i = 0; i < paper.themes.size(); ++i)
        if (keys.next(paper.themes[i].id) == row_key) return i;
    return std::nullopt;
}

Node theme_row(Signal<WorkState> work, const format::Paper& paper, std::size_t i, const std::string& row_key,
               const Texts& t) {
    const format::Theme& th = paper.themes[i];
    // The delete button is disabled while a question refers to this theme; the refusal in
    // remove_theme covers a click sent before this was drawn.
    const bool used = std::any_of(paper.questions.begin(), paper.questions.end(),
                                  [&](const auto& q) { return q.theme_id == th.id; });
    const auto field = [work, row_key](ThemeField f, Typing typing) {
        return [work, row_key, f, typing](const Event& e) {
            const auto at = theme_drawn_as(work.peek().draft.paper, row_key);
            // Gone since it was drawn: the typing is dropped and no edit is made.
            if (!at) return;
            work.update([&](WorkState& w) { set_theme_field(w, *at, f, e.value, typing); });
        };
    };
    // Text in progress is stored untrimmed, so a space typed between two words survives; leaving
    // the field stores the trimmed text.
    const auto text_input = [&](ThemeField f, const std::string& current) {
        return input({type("text"), value(current), on_input(field(f, Typing::InProgress)),
                      on_change(field(f, Typing::Settled))});
    };
    // fn gets the id, not the position, so a click still acts on its own theme after others have
    // moved.
    const auto click = [work, id = th.id](auto fn) {
        return Callback<>([work, id, fn] { work.update([&](WorkState& w) { fn(w, id); }); });
    };
    return div({key(row_key), class_("theme-row")},
               {label({}, {str(t[194]), text_input(ThemeField::Title, th.title)}),
                label({}, {str(t[195]), text_input(ThemeField::Course, th.course)}),
                div({class_("block-actions")},
                    {player::IconButton({.label = str(t[117]),
                                         .icon = Icon::ArrowUp,
                                         .tip = str(t[80]),
                                         .onclick = click([](WorkState& w, const std::string& id) {
                                             move_theme(w, id, edit::Direction::Up);
                                         })}),
                     player::IconButton({.label = str(t[118]),
                                         .icon = Icon::ArrowDown,
                                         .tip = str(t[81]),
                                         .onclick = click([](WorkState& w, const std::string& id) {
                                             move_theme(w, id, edit::Direction::Down);
                                         })}),
                     player::IconButton(
                         {.label = str(t[120]),
                          .icon = Icon::Trash,
                          .tip = str(t[198]),
                          .onclick = click([](WorkState& w, const std::string& id) { remove_theme(w, id); }),
                          .attributes = used ? std::vector<player::ExtraAttr>{{"disabled", "true"}}
                                             : std::vector<player::ExtraAttr>{}})})});
}

}  // namespace

Node themes_card(Signal<WorkState> work, const format::Paper& paper, const Texts& texts) {
    Children body{el("legend", {}, {str(texts[193])})};
    ListKeys keys;
    for (std::size_t i = 0; i < paper.themes.size(); ++i)
        body.push_back(theme_row(work, paper, i, keys.next(paper.themes[i].id), texts));
    // Its own key keeps the button apart from the rows as they come and go.
    body.push_back(keyed_fragment("add", {player::IconButton({.label = str(texts[196]),
                                                              .icon = Icon::Plus,
                                                              .tip = str(texts[66]),
                                                              .onclick = [work, title = str(texts[197])] {
                                                                  work.update([&](WorkState& w) {
                                                                      add_new_theme(w, title);
                                                                  });
                                                              }})}));
    return fieldset({class_("card")}, std::move(body));
}

}  // namespace kiv::studio
