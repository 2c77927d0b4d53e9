/*
 * Builds a candidate's printable revision sheet from an analysis record: the mark, a table of
 * themes, an article for each mistake and, if there are any, the themes to start with. Each
 * mistake is rendered on its own, with a formula map made from that question's texts and used for
 * its statement, the chosen answers and the right ones. The articles are finished before they go
 * through mistake_wrappers into the card.
 */
#include "correct/revision_sheet_view.hpp"

#include <kiv/highlight/highlighter.hpp>
#include <kiv/math/convert.hpp>
#include <kiv/player/question_view.hpp>
#include <kiv/player/render.hpp>
#include <kiv/player/review_items.hpp>

#include "correct/class_report.hpp"
#include "correct/sheet_rows.hpp"

namespace kiv::studio {

namespace {

ui::Node mistake_article(const analysis::SheetMistake& m, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    const format::Question& q = m.question;
    // The texts that will be rendered with the formula map below. A text added to the article
    // through rich_text or rich_inline has to be collected here too, or its formulas will not be
    // in the map.
    std::vector<std::string> sources;
    for (const auto& b : q.blocks)
        if (const auto* text = std::get_if<format::TextBlock>(&b)) sources.push_back(text->text);
    for (const auto& o : q.options) sources.push_back(o.text);
    for (const auto& o : q.options) sources.push_back(o.explanation);
    const math::FormulaMap formulas = math::formula_map(math::render_formulas(sources));
    const player::PlayerTexts& player_texts =
        player::player_texts(texts.french() ? player::Lang::French : player::Lang::English);

    std::vector<ui::Node> blocks;
    // Counts code blocks only. For text, code, media, code, the two code blocks get ordinals 0 and
    // 1, not 1 and 3.
    std::uint32_t ordinal = 0;
    for (const auto& b : q.blocks) {
        if (const auto* text = std::get_if<format::TextBlock>(&b)) {
            blocks.push_back(ui::div({ui::class_("prose"), ui::inner_html(player::rich_text(
                                                               text->text, formulas, player_texts))}));
        } else if (const auto* code = std::get_if<format::CodeBlock>(&b)) {
            // The k-th code block takes the k-th highlighted entry.
            const format::CodeTokensBlock tokens{
                q.id, ordinal++,
                highlight::highlight_code(highlight::load_highlighter(), code->language, code->code)};
            blocks.push_back(player::render_code_block(*code, &tokens, player_texts));
        } else {
            blocks.push_back(ui::empty());  // media are not printed on the sheet
        }
    }

    std::vector<ui::SafeMarkup> chosen;
    // Ids the question does not have are skipped. When nothing is left, as for an empty answer,
    // text 96 stands in for the spans.
    for (const std::string& id : m.chosen)
        if (const auto* o = format::option_by_id(q, id))
            chosen.push_back(player::rich_inline(o->text, formulas));
    ui::Children answer{ui::strong({}, {ui::text(t[95])}), ui::text(" ")};
    if (chosen.empty()) {
        answer.push_back(ui::em({}, {ui::text(t[96])}));
    } else {
        for (ui::Node& n : chosen_answer_spans(chosen)) answer.push_back(std::move(n));
    }

    ui::Children children{ui::div({}, statement_block_wrappers(blocks)), ui::p({}, std::move(answer))};
    // While the key is being checked, neither the right answers with their explanations nor the
    // rule are printed, only notice 98: the key might still change, and the candidate would have
    // revised from a wrong answer.
    if (!m.key_being_checked) {
        std::vector<RightAnswer> right;
        // Lists each right option, so a question with several shows them all, each with its own
        // explanation.
        for (const auto& o : q.options) {
            if (!o.correct) continue;
            right.push_back({player::rich_inline(o.text, formulas),
                             player::rich_text(o.explanation, formulas, player_texts)});
        }
        children.push_back(
            ui::div({ui::class_("answer-block right")},
                    {ui::strong({}, {ui::text(t[97])}), ui::div({}, right_answer_items(right))}));
        // The rule is inserted as plain text and is not among the collected sources, so it gets no
        // formula rendering.
        if (!q.rule.empty())
            children.push_back(
                ui::p({ui::class_("rule")}, {ui::strong({}, {ui::text(t[99])}), ui::text(" " + q.rule)}));
    } else {
        children.push_back(ui::p({ui::class_("notice warn")}, {ui::text(t[98])}));
    }
    // Printed whether or not the key is in doubt, since where to revise does not depend on which
    // option is right.
    if (!m.where_to_revise.empty()) {
        children.push_back(ui::p({ui::class_("muted")},
                                 {ui::em({}, {ui::text(std::string(t[100]) + " " + m.where_to_revise)})}));
    }
    return ui::article({ui::class_("mistake")}, std::move(children));
}

}  // namespace

// The order of the children is the printed order. The mistakes heading is always there, with its
// count; at 0 it is followed by text 94 in place of articles.
ui::Node revision_sheet_view(const analysis::RevisionSheet& sheet, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    std::vector<SheetThemeRow> themes;
    for (const auto& theme : sheet.themes) themes.push_back(sheet_theme_row(theme, texts));
    ui::Children children{
        ui::h2({}, {ui::text(t[91])}),
        ui::p({},
              {ui::strong({}, {sheet.name}), ui::text(" · " + sheet.paper_title + " · " +
                                                      format_decimal(sheet.mark, 1, texts.lang) + " / 20")}),
        ui::h2({}, {ui::text(t[92])}),
        ui::el("table", {ui::class_("marks")}, {ui::el("tbody", {}, sheet_theme_rows(themes, texts))}),
        ui::h2({}, {fill_text(t[93], {{"n", std::to_string(sheet.mistakes.size())}})}),
    };
    if (sheet.mistakes.empty()) children.push_back(ui::p({}, {ui::text(t[94])}));
    std::vector<ui::Node> articles;
    for (const auto& m : sheet.mistakes) articles.push_back(mistake_article(m, texts));
    for (ui::Node& a : mistake_wrappers(articles)) children.push_back(std::move(a));
    // Without weak themes the heading goes too, so no empty list is printed.
    if (!sheet.where_to_start.empty()) {
        std::vector<ui::Node> items;
        for (std::size_t i = 0; i < sheet.where_to_start.size(); ++i) {
            const auto& w = sheet.where_to_start[i];
            // Uses the player's own entry for a weak theme, passing the position counted from 0
            // along with the title, where to revise and rate.
            items.push_back(player::WeakThemeEntry(i, {w.title, w.where_to_revise, w.rate}));
        }
        children.push_back(ui::h2({}, {ui::text(t[101])}));
        children.push_back(ui::ol({ui::class_("weak-themes")}, std::move(items)));
    }
    return ui::section({ui::class_("card printable revision-sheet")}, std::move(children));
}

}  // namespace kiv::studio
