/*
 * Turns prepared records into page elements, one per record and in the order given. Most builders
 * go through `keyed`, which puts the record's position as the key before the other attributes, so
 * a row's identity is its place in the list and not its content. Numbers and wording are settled
 * beforehand: sheet_theme_row makes the record that sheet_theme_rows later draws.
 */
#include "correct/sheet_rows.hpp"

#include <cmath>

namespace kiv::studio {

namespace {

ui::Node keyed(std::string tag, std::size_t i, std::vector<ui::Attr> attrs, ui::Children children) {
    // The caller's attributes keep their order behind the key; they must not hold a key of their
    // own.
    attrs.insert(attrs.begin(), ui::key(std::to_string(i)));
    return ui::el(std::move(tag), std::move(attrs), std::move(children));
}

std::vector<ui::Node> wrapped(const std::vector<ui::Node>& nodes) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) out.push_back(keyed("div", i, {}, {nodes[i]}));
    return out;
}

}  // namespace

std::string percent_text(double rate) {
    // std::nearbyint follows the current rounding mode, by default ties to even: a rate of 0.125
    // gives 12.5 and so "12", while 0.375 gives 37.5 and so "38". The percent sign is added by the
    // row.
    return std::to_string(static_cast<long long>(std::nearbyint(rate * 100.0)));
}

SheetThemeRow sheet_theme_row(const analysis::SheetTheme& theme, const Texts& texts) {
    std::string level;
    switch (theme.level) {
        case analysis::ThemeLevel::Acquired:
            level = texts.correct()[103];
            break;
        case analysis::ThemeLevel::Fragile:
            level = texts.correct()[104];
            break;
        case analysis::ThemeLevel::ToRelearn:
            level = texts.correct()[105];
            break;
        // No level leaves the text empty; the row still gets its cell, so the columns stay
        // aligned.
        case analysis::ThemeLevel::None:
            break;
    }
    return SheetThemeRow{theme.title, percent_text(static_cast<double>(theme.rate)), std::move(level),
                         theme.few_questions};
}

std::vector<ui::Node> statement_block_wrappers(const std::vector<ui::Node>& blocks) {
    return wrapped(blocks);
}

std::vector<ui::Node> mistake_wrappers(const std::vector<ui::Node>& articles) {
    return wrapped(articles);
}

std::vector<ui::Node> chosen_answer_spans(const std::vector<ui::SafeMarkup>& answers) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < answers.size(); ++i)
        out.push_back(keyed("span", i, {ui::class_("chosen-answer"), ui::inner_html(answers[i])}, {}));
    return out;
}

std::vector<ui::Node> right_answer_items(const std::vector<RightAnswer>& answers) {
    std::vector<ui::Node> out;
    // AnswerRow takes the position itself, so this list does not pass through `keyed`.
    for (std::size_t i = 0; i < answers.size(); ++i) out.push_back(player::AnswerRow(i, answers[i]));
    return out;
}

std::vector<ui::Node> sheet_theme_rows(const std::vector<SheetThemeRow>& rows, const Texts& texts) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SheetThemeRow& r = rows[i];
        ui::Children level{ui::text(r.level)};
        // The remark on too few questions is a text node of its own after the level, with a
        // leading space to part them. It shows even when the level is empty.
        if (r.too_few) level.push_back(ui::text(" " + std::string(texts.correct()[102])));
        out.push_back(
            keyed("tr", i, {},
                  {ui::el("th", {ui::attr("scope", "row")}, {r.title}),
                   ui::el("td", {ui::class_("num")}, {r.rate + " %"}), ui::el("td", {}, std::move(level))}));
    }
    return out;
}

std::vector<ui::Node> timeline_marks(const std::vector<TimelineMark>& marks) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const TimelineMark& m = marks[i];
        // The numbers go into the style as they are, so they must be written with a point: left
        // "12.50" and width "3.00" give "left: 12.50%; width: 3.00%". A decimal comma would make
        // the declaration invalid CSS.
        out.push_back(keyed(
            "span", i,
            {ui::class_("mark " + m.kind), ui::style("left: " + m.left + "%; width: " + m.width + "%")}, {}));
    }
    return out;
}

std::vector<ui::Node> timeline_items(const std::vector<TimelineItem>& items) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TimelineItem& item = items[i];
        out.push_back(keyed("li", i, {ui::class_(item.kind)},
                            {ui::span({ui::class_("mono time")}, {item.time}), ui::text(" "),
                             render_text_pieces(item.line)}));
    }
    return out;
}

std::vector<ui::Node> refused_file_items(const std::vector<RefusedFile>& files, const Texts& texts) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string reason = " (" + std::string(reason_text(files[i].reason, texts)) + ")";
        out.push_back(
            keyed("li", i, {}, {ui::span({ui::class_("mono")}, {files[i].name}), ui::text(reason)}));
    }
    return out;
}

}  // namespace kiv::studio
