/*
 * Turns prepared records into lists of elements, in the order of the input, and wires their
 * buttons to the report callback. For a doubtful key, accept_choices first works out which options
 * can be accepted and what the right answers would then be; alert_items later draws those choices
 * through accept_buttons. A click only sends a ReportAction, so the decision list is changed by
 * the receiver and not here.
 */
#include "correct/report_rows.hpp"

#include <algorithm>

#include <kiv/player/icon.hpp>

namespace kiv::studio {

namespace {

// The key of rows that are identified by their place. It does not follow the content: when row 0
// goes away, the former row 1 takes the key "0".
std::string position(std::size_t i) {
    return std::to_string(i);
}

ui::Node el_keyed(std::string tag, std::string key, std::vector<ui::Attr> attrs, ui::Children children) {
    attrs.insert(attrs.begin(), ui::key(std::move(key)));
    return ui::el(std::move(tag), std::move(attrs), std::move(children));
}

ui::Node icon_button(std::string_view label, player::Icon icon, std::string_view tip, ui::Callback<> click) {
    return player::IconButton(
        {.label = std::string(label), .icon = icon, .tip = std::string(tip), .onclick = std::move(click)});
}

}  // namespace

std::vector<std::string> few_questions_notes(const std::vector<analysis::ThemeStats>& themes,
                                             std::string_view tmpl) {
    std::vector<std::string> notes;
    for (const analysis::ThemeStats& t : themes) {
        // A theme with no counted question gets no note, nor does one with three or more.
        if (t.counted_questions != 1 && t.counted_questions != 2) continue;
        const std::string n = std::to_string(t.counted_questions);
        notes.push_back(fill_text(tmpl, {{"theme", t.title}, {"n", n}}));
    }
    return notes;
}

// Leaves the order alone when there is no rival, and also when the rival's id is not in the list,
// since all the options then compare as equal.
void order_accept_choices(std::vector<const format::AnswerOption*>& options,
                          const std::optional<std::string>& rival_option_id) {
    if (!rival_option_id) return;
    std::stable_sort(options.begin(), options.end(),
                     [&](const format::AnswerOption* a, const format::AnswerOption* b) {
                         // True only when `a` alone is the rival. Testing just `a->id` would make
                         // the rival come before itself, which breaks the strict ordering
                         // std::stable_sort needs. With options b, c, d and rival d, the result is
                         // d, b, c.
                         return a->id == *rival_option_id && b->id != *rival_option_id;
                     });
}

std::vector<AcceptChoice> accept_choices(const format::Paper& paper, const math::FormulaMap& formulas,
                                         std::string_view question_id,
                                         const std::optional<std::string>& rival_option_id) {
    const format::Question* q = format::question_by_id(paper, question_id);
    // A question id the paper does not have gives no choices rather than an error.
    if (q == nullptr) return {};
    // Points into the paper's own options, so the pointers hold only as long as `paper` does; what
    // is returned keeps copies of the ids.
    std::vector<const format::AnswerOption*> wrong;
    std::vector<std::string> right;
    for (const format::AnswerOption& o : q->options) {
        if (o.correct) {
            right.push_back(o.id);
        } else {
            wrong.push_back(&o);
        }
    }
    order_accept_choices(wrong, rival_option_id);
    std::vector<AcceptChoice> choices;
    for (const format::AnswerOption* o : wrong) {
        std::vector<std::string> ids;
        // With a single right option the accepted one takes its place: right a, accepting c gives
        // {c}. With several, it joins them: right a and b, accepting c gives {a, b, c}.
        if (right.size() >= 2) ids = right;
        ids.push_back(o->id);
        choices.push_back(AcceptChoice{option_label(paper, formulas, q->id, o->id), std::move(ids)});
    }
    return choices;
}

std::vector<ui::Node> reteach_items(const std::vector<ReteachItem>& items) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ui::Children children{ui::text(items[i].line)};
        // The warning goes inside the same list item, after the line, so that it stays with the
        // advice it qualifies.
        if (items[i].check_first)
            children.push_back(ui::p({ui::class_("notice warn")}, {*items[i].check_first}));
        out.push_back(el_keyed("li", position(i), {}, std::move(children)));
    }
    return out;
}

std::vector<ui::Node> few_questions_paragraphs(const std::vector<std::string>& notes) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < notes.size(); ++i)
        out.push_back(el_keyed("p", position(i), {ui::class_("muted")}, {notes[i]}));
    return out;
}

std::vector<ui::Node> confusion_items(const std::vector<TextPieces>& lines) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        out.push_back(el_keyed("li", position(i), {}, {render_text_pieces(lines[i])}));
    return out;
}

std::vector<ui::Node> decision_items(const std::vector<DecisionItem>& items, const Texts& texts,
                                     const ReportCallback& on_action) {
    std::vector<ui::Node> out;
    for (const DecisionItem& item : items) {
        // Copies the id, because the handler runs after `item` and the vector behind it may be
        // gone.
        ui::Callback<> undo = [on_action, id = item.question_id] { on_action(ReportAction{Undo{id}}); };
        // Keyed by question, so removing one decision leaves the other rows their identity. This
        // relies on there being at most one decision per question, which apply_report_action
        // maintains.
        out.push_back(el_keyed(
            "li", item.question_id, {ui::class_("decision")},
            {render_text_pieces(item.line), ui::text(" "),
             icon_button(texts.correct()[51], player::Icon::Undo, texts.correct()[111], std::move(undo))}));
    }
    return out;
}

// One button per choice, in the order given, so the rival option comes first when accept_choices
// found one. The keys are positions and need only differ among these buttons.
std::vector<ui::Node> accept_buttons(const std::vector<AcceptChoice>& choices, const std::string& question_id,
                                     const Texts& texts, const ReportCallback& on_action) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const AcceptChoice& c = choices[i];
        // The span below refers to this local, so it has to be a named variable that outlives the
        // call.
        const HtmlValue option{"option", c.option};
        const TextPieces line =
            fill_rich_text(texts.correct()[46], {}, std::span<const HtmlValue>(&option, 1));
        // Carries the whole set of right answers and not just the option clicked, so the receiver
        // can store the decision without looking up the question. The handler captures it by
        // value.
        analysis::TeacherDecision decision{question_id, analysis::Accept{c.option_ids}};
        out.push_back(el_keyed("button", position(i),
                               {ui::type("button"), ui::class_("small"), ui::on_click([on_action, decision] {
                                    on_action(ReportAction{Decide{decision}});
                                })},
                               {render_text_pieces(line)}));
    }
    return out;
}

std::vector<ui::Node> alert_items(const std::vector<AlertItem>& items, const Texts& texts,
                                  const ReportCallback& on_action) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const AlertItem& item = items[i];
        std::vector<ui::Attr> attrs;
        if (item.title) attrs.push_back(ui::title(*item.title));
        ui::Children children{render_text_pieces(item.line)};
        // The question id alone decides whether buttons are drawn; `choices` is not read without
        // it. With an id and no choices, the neutralise button still appears.
        if (item.question_id) {
            const analysis::TeacherDecision neutralise = analysis::neutralise_decision(*item.question_id);
            ui::Children actions{ui::button(
                {ui::type("button"), ui::class_("small"),
                 ui::on_click([on_action, neutralise] { on_action(ReportAction{Decide{neutralise}}); })},
                {ui::text(texts.correct()[45])})};
            // The accept buttons follow the neutralise button in the same group. The loop takes
            // them by non-const reference in order to move each node out of the temporary vector,
            // which lives until the loop ends.
            for (ui::Node& b : accept_buttons(item.choices, *item.question_id, texts, on_action))
                actions.push_back(std::move(b));
            children.push_back(ui::div({ui::class_("key-choices")},
                                       {ui::p({ui::class_("muted")}, {ui::text(texts.correct()[47])}),
                                        ui::div({ui::class_("actions")}, std::move(actions))}));
        }
        out.push_back(el_keyed("li", position(i), std::move(attrs), std::move(children)));
    }
    return out;
}

std::vector<ui::Node> anomaly_items(const std::vector<std::string>& lines) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(el_keyed("li", position(i), {}, {lines[i]}));
    return out;
}

// The cells must stay in this order to match the header row of the table that receives them: name,
// mark, right, partly right, wrong, blank, time, then the two buttons.
std::vector<ui::Node> marks_rows(const std::vector<MarksRow>& rows, const Texts& texts,
                                 const ReportCallback& on_action) {
    std::vector<ui::Node> out;
    for (const MarksRow& r : rows) {
        auto num = [](std::string value) { return ui::el("td", {ui::class_("num")}, {std::move(value)}); };
        // Each handler copies the receipt for itself, since the two are moved into separate
        // buttons and outlive `r`.
        ui::Callback<> sheet = [on_action, receipt = r.receipt] {
            on_action(ReportAction{OpenSheet{receipt}});
        };
        ui::Callback<> timeline = [on_action, receipt = r.receipt] {
            on_action(ReportAction{OpenTimeline{receipt}});
        };
        // Keyed by receipt and not by position, so a candidate's row keeps its identity when
        // others are added or the order changes. Two rows with the same receipt would share a key.
        out.push_back(el_keyed("tr", r.receipt, {},
                               {ui::el("th", {ui::attr("scope", "row")}, {r.name}), num(r.mark),
                                num(std::to_string(r.right)), num(std::to_string(r.partly_right)),
                                num(std::to_string(r.wrong)), num(std::to_string(r.blank)), num(r.time),
                                ui::el("td", {ui::class_("row-actions")},
                                       {icon_button(texts.correct()[71], player::Icon::Document,
                                                    texts.correct()[109], std::move(sheet)),
                                        icon_button(texts.correct()[72], player::Icon::Clock,
                                                    texts.correct()[110], std::move(timeline))})}));
    }
    return out;
}

}  // namespace kiv::studio
