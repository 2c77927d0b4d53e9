/*
 * Builds the node trees for the results screen, for the review entry of one question and for the
 * save and share buttons. Nothing is stored here: the filter, the cursor and the understood
 * questions arrive in the props, and a click calls on_action, whose receiver makes the change and
 * supplies new props. Marks, rates, filtered lists and time tags are computed by the functions of
 * review.hpp, so the screen and the revision sheet show the same figures. Interface words are
 * taken by number from PlayerTexts. `texts` and `correction` are read through their pointers, so
 * both must be set before a screen is drawn.
 */
#include "results.hpp"

#include <algorithm>

#include "components/review_controls.hpp"
#include "kiv/engine/session.hpp"
#include "kiv/grade/grade.hpp"
#include "kiv/player/icon.hpp"
#include "kiv/player/render.hpp"
#include "kiv/player/review_items.hpp"
#include "review.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

std::string sv(std::string_view s) {
    return std::string(s);
}

// `cls` is the CSS class, `text` the number of the label in PlayerTexts.
struct Status {
    const char* cls;
    int text;
};
Status status_of(std::optional<grade::QuestionOutcome> o) {
    // A question without a result in the grade is shown like a blank one.
    if (!o) return {"blank", 120};
    switch (*o) {
        case grade::QuestionOutcome::Right:
            return {"ok", 117};
        case grade::QuestionOutcome::Partial:
            return {"part", 118};
        case grade::QuestionOutcome::Wrong:
            return {"ko", 119};
        case grade::QuestionOutcome::Blank:
            return {"blank", 120};
    }
    return {"blank", 120};
}

const math::FormulaMap& formulas_of(const QuestionContext& c) {
    // Static, so that the returned reference still has a target after the call when the context
    // brings no formulas.
    static const math::FormulaMap none;
    return c.formulas ? *c.formulas : none;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The answer is rendered inline, without its outer paragraph, while the explanation is rendered as
// blocks and may hold paragraphs and labelled code. A missing explanation becomes empty markup and
// skips the Markdown path.
AnswerRowProps answer_row_of(const format::AnswerOption& o, const QuestionContext& c, const PlayerTexts& t) {
    return {rich_inline(o.text, formulas_of(c), c.media),
            o.explanation.empty() ? SafeMarkup::escaped({})
                                  : rich_text(o.explanation, formulas_of(c), t, c.media)};
}

Node counts_line(const grade::CopyGrade& g, const engine::ExamSession& session, const PlayerTexts& t) {
    Children kids{span({class_("ok")}, {std::to_string(g.right) + " " + sv(t[117])}), text(" · ")};
    // The partial count shows up only when there is one. Its separator is added with it, so
    // leaving it out does not leave two dots in a row: 12 right, 0 partial, 3 wrong and 1 blank
    // give three counts, then the duration.
    if (g.partial != 0) {
        kids.push_back(span({class_("part")}, {std::to_string(g.partial) + " " + sv(t[118])}));
        kids.push_back(text(" · "));
    }
    kids.push_back(span({class_("ko")}, {std::to_string(g.wrong) + " " + sv(t[119])}));
    kids.push_back(text(" · "));
    kids.push_back(span({}, {std::to_string(g.blank) + " " + sv(t[120])}));
    kids.push_back(text(" · "));
    kids.push_back(span({}, {grade::format_duration(session.elapsed)}));
    if (g.overtime != 0)
        kids.push_back(text(" (" + fill_template(t[148], {{"d", grade::format_duration(g.overtime)}}) + ")"));
    return p({class_("counts")}, std::move(kids));
}

Node review_guide(const ResultScreenProps& p) {
    const PlayerTexts& t = *p.texts;
    const CorrectionView& c = *p.correction;
    // The click handlers run after this function has returned, so they capture a copy of the
    // callback and not the props.
    const auto act = p.on_action;
    Children filters;
    const std::pair<ReviewFilter, int> kinds[] = {
        {ReviewFilter::MyMistakes, 134}, {ReviewFilter::All, 135}, {ReviewFilter::MyRightAnswers, 136}};
    for (const auto& [f, label] : kinds)
        filters.push_back(ReviewFilterButton({f, sv(t[label]), p.review.filter, act}));
    // `kept` lists the session indices that pass the filter, and the cursor is a position in that
    // list. With `kept` {1, 4, 7} and cursor 1, `current` is {4, 1}: the session index first, the
    // position second.
    const std::vector<std::size_t> kept = review_indices(p.session, c.grade, p.review.filter);
    const auto current = review_current(p.review, kept);
    Children segments;
    // The segments cover the whole session whatever the filter is. Choosing a question that the
    // filter hides works because review_step then switches to the full list.
    for (std::size_t i = 0; i < p.session.questions.size(); ++i) {
        const Status st = status_of(outcome_of(c.grade, p.session.questions[i].question_id));
        const bool is_current = current && current->first == i;
        // People see numbers from 1, while the button receives the index from 0 that the GoTo
        // action expects.
        const std::string label = sv(t[44]) + " " + std::to_string(i + 1) + ", " + sv(t[st.text]);
        segments.push_back(ResultSegmentButton({st.cls, i, is_current, label, act}));
    }
    Children kids{div({class_("segmented"), role("group"), aria("label", t[61])}, std::move(filters)),
                  nav({class_("segments"), aria("label", t[54])}, std::move(segments))};
    Node entry = current ? ReviewEntry(c.paper, p.session, c.grade, current->first, t, p.content) : empty();
    // Two cases end here: the filter keeps no question, or the current one cannot be found in the
    // paper. Both show the note alone, without position or navigation buttons.
    if (!current || entry.kind() == NodeKind::Empty) {
        kids.push_back(ui::p({class_("ok-note")}, {sv(t[137])}));
        return div({class_("review-guide")}, std::move(kids));
    }
    const std::size_t pos = current->second;
    // Understood questions are stored by session index, not by position, so the mark stays with
    // its question when the filter changes.
    const bool understood = p.review.understood.contains(current->first);
    std::vector<ExtraAttr> prev_attrs, next_attrs = {{"class", "primary next"}};
    // With three questions kept, position 0 disables the previous button and position 2 the next
    // one; with a single question both are disabled.
    if (pos == 0) prev_attrs.push_back({"disabled", ""});
    if (pos + 1 >= kept.size()) next_attrs.push_back({"disabled", ""});
    kids.push_back(
        ui::p({class_("muted position")}, {std::to_string(pos + 1) + " / " + std::to_string(kept.size())}));
    kids.push_back(entry);
    // The middle button stays enabled at the last question, where the next one is not: review_step
    // still records that question as understood.
    kids.push_back(
        div({class_("nav")}, {IconButton({.label = sv(t[51]),
                                          .icon = Icon::ArrowLeft,
                                          .tip = sv(t[65]),
                                          .onclick = [act] { act({ReviewAction::Kind::Previous}); },
                                          .show_label = true,
                                          .attributes = prev_attrs}),
                              button({class_(understood ? "understood on" : "understood"),
                                      aria("pressed", understood ? "true" : "false"),
                                      on_click([act] { act({ReviewAction::Kind::GotIt}); })},
                                     {sv(t[138])}),
                              IconButton({.label = sv(t[52]),
                                          .icon = Icon::ArrowRight,
                                          .tip = sv(t[66]),
                                          .onclick = [act] { act({ReviewAction::Kind::Next}); },
                                          .show_label = true,
                                          .attributes = next_attrs})}));
    kids.push_back(ui::p({class_("muted")}, {sv(t[156])}));
    return div({class_("review-guide")}, std::move(kids));
}

Node result_screen(const ResultScreenProps& p) {
    const PlayerTexts& t = *p.texts;
    const CorrectionView& c = *p.correction;
    // Rounded once, then used for both the printed mark and the appreciation, so that the two
    // agree: 15.96 becomes 16.0, is printed as 16.0 and gets the appreciation that starts at 16.
    const float mark = rounded_mark(c.grade);
    Children score{ui::p({class_("big score-mark")}, {format_mark(mark, t) + " / 20"}),
                   ui::p({class_("appreciation")}, {sv(appreciation(mark, t))}),
                   counts_line(c.grade, p.session, t)};
    const std::vector<ThemeRow> rows = theme_rows(c.grade, c.paper, t);
    // Bars need at least two themes with questions. The list of weak themes sits inside this test,
    // so a paper with one theme shows neither.
    if (rows.size() >= 2) {
        score.push_back(h2({}, {sv(t[113])}));
        Children bars;
        for (std::size_t i = 0; i < rows.size(); ++i)
            bars.push_back(ThemeBar(i, {rows[i].name, rows[i].label, rows[i].percent, rows[i].level}));
        score.push_back(ul({class_("theme-bars")}, std::move(bars)));
        const std::vector<WeakTheme> weak = weak_themes(c.paper, c.grade);
        // Can be empty although there are bars, since weak_themes leaves out themes with fewer
        // than three questions.
        if (!weak.empty()) {
            score.push_back(h2({}, {sv(t[147])}));
            Children items;
            for (std::size_t i = 0; i < weak.size(); ++i)
                items.push_back(WeakThemeEntry(i, {weak[i].name, weak[i].course, weak[i].rate}));
            score.push_back(ol({class_("weak-themes")}, std::move(items)));
        }
    }
    const auto act = p.on_action;
    // review_step does nothing for this action: the receiver of on_action has to produce the sheet
    // itself.
    score.push_back(
        div({class_("actions")},
            {IconButton({.label = sv(t[72]), .icon = Icon::Download, .tip = sv(t[149]), .onclick = [act] {
                             act({ReviewAction::Kind::DownloadSheet});
                         }})}));
    std::vector<Attr> attrs = {class_("review")};
    // Tells browsers and screen readers the language of the paper, which may differ from that of
    // the page around it. Without a declared language the section inherits the page's.
    if (!c.paper.lang.empty()) attrs.push_back(attr("lang", c.paper.lang));
    return el("section", std::move(attrs),
              {h1({class_("sr-only")}, {c.paper.title}), div({class_("card score")}, std::move(score)),
               review_guide(p)});
}

Node result_actions(const ResultActionsProps& p) {
    // Without a button the whole group is left out, and any status text with it.
    if (!p.show_save && !p.show_share) return empty();
    const PlayerTexts& t = *p.texts;
    const auto act = p.on_action;
    Children buttons;
    if (p.show_save)
        buttons.push_back(button({class_("primary"), on_click([act] { act(false); })}, {sv(t[151])}));
    if (p.show_share)
        buttons.push_back(IconButton(
            {.label = sv(t[73]), .icon = Icon::Share, .tip = sv(t[152]), .onclick = [act] { act(true); }}));
    // The status paragraph is there even when its text is empty: a live region is announced
    // reliably when its content changes, less so when it appears already filled.
    return div({class_("result-actions card"), role("group"), aria("label", t[150])},
               {div({class_("result-buttons")}, std::move(buttons)),
                ui::p({class_("muted"), role("status")}, {p.status ? sv(*p.status) : std::string()})});
}

}  // namespace

Node ResultScreen(ResultScreenProps props) {
    return component(&result_screen, std::move(props));
}
Node ResultActions(ResultActionsProps props) {
    return component(&result_actions, std::move(props));
}

Node ReviewEntry(const format::Paper& paper, const engine::ExamSession& session,
                 const grade::CopyGrade& grade, std::size_t index, const PlayerTexts& t,
                 const QuestionContext& content) {
    if (index >= session.questions.size()) return empty();
    // `index` follows the order of the session; the question is then found in the paper by its id,
    // so the two orders need not match.
    const engine::QuestionState& s = session.questions[index];
    const format::Question* q = format::question_by_id(paper, s.question_id);
    if (!q) return empty();
    const std::optional<grade::QuestionOutcome> outcome = outcome_of(grade, s.question_id);
    Status st = status_of(outcome);
    // A wrong answer whose ticks are all correct but too few gets its own badge: with a, b and c
    // correct and only a and b ticked, the entry says so where it would say wrong. Just the badge
    // and class of this entry change; the counts and the segment in the guide still follow the
    // grade. The test for no ticks is needed because all_of is true on an empty list.
    if (outcome == grade::QuestionOutcome::Wrong && !s.ticked.empty() &&
        std::all_of(s.ticked.begin(), s.ticked.end(),
                    [&](const std::string& id) {
                        const format::AnswerOption* o = format::option_by_id(*q, id);
                        // An id that the question does not know counts as not correct, and the
                        // entry stays wrong.
                        return o && o->correct;
                    }) &&
        engine::is_incomplete_answer(*q, s.ticked.size()))
        st = {"part", 106};

    Children context;
    // A missing theme, an empty title or level 0 leaves its part out together with its separator.
    if (const format::Theme* th = format::theme_by_id(paper, q->theme_id); th && !th->title.empty())
        context.push_back(text(th->title + " · "));
    if (q->level != 0) context.push_back(text(sv(t[143]) + " " + std::to_string(q->level) + " · "));
    const std::uint32_t expected = expected_seconds(paper, session, *q);
    // Holds a value just when the time was far below or far above the expected one; the same test
    // sets the class and adds the remark in parentheses.
    const std::optional<std::string_view> tag = time_tag(s.seconds, expected, t);
    context.push_back(span({class_(tag ? "time flagged" : "time")},
                           {fill_template(t[144], {{"spent", grade::format_duration(s.seconds)},
                                                   {"expected", grade::format_duration(expected)}}) +
                            (tag ? " (" + sv(*tag) + ")" : std::string())}));

    // The props keep the address of the texts, not a copy, so the texts must outlive them.
    ReviewListProps list{.texts = &t};
    // Follows the order in which the options were shown in the session, which all three lists
    // therefore share. Ids that the question does not have are passed over.
    for (const std::string& id : s.shown) {
        const format::AnswerOption* o = format::option_by_id(*q, id);
        if (!o) continue;
        const bool chosen = contains(s.ticked, id);
        list.options.push_back(
            {id, rich_inline(o->text, formulas_of(content), content.media), o->correct, chosen, &t});
        // The two tests are independent: an option both ticked and correct goes into both lists,
        // one that is neither appears only among the options.
        if (chosen) list.mine.push_back(answer_row_of(*o, content, t));
        if (o->correct) list.right.push_back(answer_row_of(*o, content, t));
    }

    Children kids{h2({}, {text(sv(t[44]) + " " + std::to_string(index + 1) + " "),
                          span({class_(std::string("status-badge ") + st.cls)}, {sv(t[st.text])})}),
                  p({class_("context muted")}, std::move(context)), render_statement_blocks(*q, content, t),
                  ReviewList(std::move(list))};
    // The rule and the review advice are put in as plain text and do not pass through the Markdown
    // renderer, unlike the options and their explanations.
    if (!q->rule.empty())
        kids.push_back(p({class_("rule")}, {strong({}, {sv(t[122])}), text(" " + q->rule)}));
    if (!q->review.empty())
        kids.push_back(p({class_("muted")}, {strong({}, {sv(t[123])}), text(" " + q->review)}));
    // The key is made from the session index, "q3" for index 3, so moving to another question
    // gives the article another key.
    return article({key("q" + std::to_string(index)), class_(std::string("review-item ") + st.cls)},
                   std::move(kids));
}

}  // namespace kiv::player
