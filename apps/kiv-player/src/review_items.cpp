/*
 * Draws the rows of the correction: theme bars, themes to work on, answers with their
 * explanations, and options marked right or wrong. The functions in the unnamed namespace turn
 * props into nodes, and the public ones after them wrap those functions as components. Repeated
 * rows are keyed, options by their id and the others by position. ReviewList assembles the option
 * list and two answer blocks from those same components, and nothing here holds state between
 * drawings.
 */
#include "kiv/player/review_items.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

// The level is used as a CSS class on the bar, while level_label is the wording shown: 40 gives a
// 40% wide fill and "40 % (...)".
Node theme_bar(const ThemeBarProps& p) {
    return li({},
              {span({class_("theme-name")}, {p.name}),
               span({class_("bar")},
                    {span({class_("fill " + p.level), style("width: " + std::to_string(p.percent) + "%")})}),
               span({class_("theme-rate")}, {std::to_string(p.percent) + " % (" + p.level_label + ")"})});
}

Node weak_theme_entry(const WeakThemeEntryProps& p) {
    Children kids{strong({}, {p.title})};
    if (!p.course.empty()) kids.push_back(text(" → " + p.course));
    return li({}, std::move(kids));
}

Node answer_row(const AnswerRowProps& p) {
    // Qualified because the parameter p hides the element function p.
    Children kids{ui::p({}, {span({inner_html(p.option)})})};
    if (!p.explanation.markup().empty())
        kids.push_back(div({class_("explanation"), inner_html(p.explanation)}));
    return div({}, std::move(kids));
}

Node review_option_row(const ReviewOptionRowProps& p) {
    const PlayerTexts& t = *p.texts;
    // Correct is tested before chosen, so a ticked right option gets ✓, and ✗ means ticked but not
    // correct. The mark is hidden from screen readers; the tags say the same in words.
    Children row{span({class_("mark"), aria("hidden", "true")}, {p.correct  ? "✓"
                                                                 : p.chosen ? "✗"
                                                                            : "·"}),
                 span({inner_html(p.option)})};
    if (p.correct) row.push_back(em({class_("tag")}, {" (" + std::string(t[141]) + ")"}));
    if (p.chosen) row.push_back(em({class_("chosen")}, {" (" + std::string(t[121]) + ")"}));
    return li({class_(p.correct ? "right" : p.chosen ? "wrong" : "")}, std::move(row));
}

// The when_none line appears only if there are no rows and the text is not empty.
Node answer_block(std::string cls, std::string_view heading, const std::vector<AnswerRowProps>& rows,
                  std::string_view when_none) {
    Children kids{el("h3", {}, {text(heading)})};
    if (rows.empty() && !when_none.empty()) kids.push_back(p({}, {em({}, {text(when_none)})}));
    for (std::size_t i = 0; i < rows.size(); ++i) kids.push_back(AnswerRow(i, rows[i]));
    return div({class_(std::move(cls))}, std::move(kids));
}

Node review_list(const ReviewListProps& p) {
    const PlayerTexts& t = *p.texts;
    Children options;
    for (const ReviewOptionRowProps& o : p.options) options.push_back(ReviewOptionRow(o));
    return fragment({ul({class_("review-options")}, std::move(options)),
                     answer_block("answer-block", t[139], p.mine, t[142]),
                     answer_block("answer-block right", t[140], p.right, {})});
}

}  // namespace

Node ThemeBar(std::size_t index, ThemeBarProps props) {
    return keyed_component(std::to_string(index), &theme_bar, std::move(props));
}
Node WeakThemeEntry(std::size_t index, WeakThemeEntryProps props) {
    return keyed_component(std::to_string(index), &weak_theme_entry, std::move(props));
}
Node AnswerRow(std::size_t index, AnswerRowProps props) {
    return keyed_component(std::to_string(index), &answer_row, std::move(props));
}
Node ReviewOptionRow(ReviewOptionRowProps props) {
    // Copied first, because props is moved from in the same call that takes the key.
    SharedText key = props.id;
    return keyed_component(std::move(key), &review_option_row, std::move(props));
}
Node ReviewList(ReviewListProps props) {
    return component(&review_list, std::move(props));
}

}  // namespace kiv::player
