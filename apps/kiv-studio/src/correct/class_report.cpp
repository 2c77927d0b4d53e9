/*
 * Builds the class report as a node tree from one finished analysis. `class_report` lays out the
 * sections in order; for each, a helper picks its kind of finding out of the analysis and turns it
 * into plain row values, and a row function makes nodes of those. Wording comes from the numbered
 * texts, filled through named placeholders, so a text and the names passed with it have to agree.
 * `on_action` is handed to the decisions, the review rows and the marks table. The anomalies
 * section appears only when there are anomalies; the other sections are drawn even when empty.
 */
#include "correct/class_report.hpp"

#include <cmath>
#include <limits>

#include <kiv/grade/grade.hpp>

#include "correct/anomaly_list.hpp"
#include "correct/class_analysis.hpp"
#include "correct/marks_table.hpp"

namespace kiv::studio {

namespace {

// Rounds to whole seconds and limits the result before the cast, because converting a double
// outside the range of `uint32_t` is undefined. 89.5 is passed on as 90, and -3.2 rounds to -3 and
// becomes 0.
std::string duration_of(double seconds) {
    const double rounded = std::round(seconds);  // halves away from zero
    const double clamped = std::clamp(rounded, 0.0, double(std::numeric_limits<std::uint32_t>::max()));
    return grade::format_duration(static_cast<std::uint32_t>(clamped));
}

// Keyed: the anomalies come and go with the copies, and the sections after
// them keep their nodes and the marks table its page.
ui::Node group(const char* key, ui::Children children) {
    return ui::section({ui::key(key), ui::class_("card finding-group")}, std::move(children));
}

// The opening card. Figures the analysis could not give are shown as 0, except the reliability,
// whose whole line is left out when there is none.
ui::Node head(const analysis::ClassAnalysis& a, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    const Lang lang = texts.lang;
    ui::Children children{
        ui::p({ui::class_("big-line")},
              {fill_text(t[14], {{"n", std::to_string(a.rows.size())},
                                 {"mean", format_decimal(a.mean_mark.value_or(0.0), 1, lang)},
                                 {"median", format_decimal(a.median_mark.value_or(0.0), 1, lang)},
                                 {"minutes", duration_of(a.mean_elapsed_seconds.value_or(0.0))}})})};
    if (a.reliability) {
        const double r = *a.reliability;
        // Each limit belongs to the level above it: 0.5 takes text 17, 0.7 text 18 and 0.8 text
        // 19. The level is chosen from the unrounded value, so 0.698 is printed as 0.70 yet keeps
        // text 17.
        const std::string_view level = r < 0.5 ? t[16] : r < 0.7 ? t[17] : r < 0.8 ? t[18] : t[19];
        children.push_back(ui::p({ui::title(t[22])}, {fill_text(t[15], {{"value", format_decimal(r, 2, lang)},
                                                                        {"level", level}})}));
    }
    if (a.small_class) children.push_back(ui::p({ui::class_("notice warn")}, {ui::text(t[24])}));
    if (!a.has_groups) {
        children.push_back(ui::p({ui::class_("muted")}, {ui::text(t[25])}));
    } else {
        // The glossary of terms is folded away in a `details` element; a class without groups gets
        // the single muted line instead. Text 22 serves twice, here and as the tooltip of the
        // reliability line.
        children.push_back(ui::el(
            "details", {ui::class_("glossary")},
            {ui::el("summary", {}, {ui::text(t[20])}),
             ui::ul({}, {ui::li({ui::key("0")}, {ui::text(t[21])}), ui::li({ui::key("1")}, {ui::text(t[22])}),
                         ui::li({ui::key("2")}, {ui::text(t[23])})})}));
    }
    return ui::section({ui::class_("card report-head")}, std::move(children));
}

// Joins each theme finding with two lookups by theme id: the paper gives the title, the analysis's
// theme row the share and the revision hint. Either may be missing, and the line is still made,
// with the id as title, a share of "0" and no hint.
std::vector<ReteachItem> reteach(const analysis::ClassAnalysis& a, const format::Paper& paper,
                                 const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    std::vector<ReteachItem> items;
    for (const auto& finding : a.findings) {
        const auto* f = std::get_if<analysis::ReteachTheme>(&finding);
        if (f == nullptr) continue;
        const format::Theme* theme = format::theme_by_id(paper, f->theme_id);
        const analysis::ThemeStats* row = nullptr;
        for (const auto& r : a.themes)
            if (r.theme_id == f->theme_id) {
                row = &r;
                break;
            }
        std::string share = "0";
        if (row) {
            const double all = double(row->acquired) + row->fragile + row->to_relearn;
            // The share of candidates who have not acquired the theme. With 12 acquired, 5 fragile
            // and 3 to relearn it is 8 / 20 = 0.4, shown as 40. Casting the first operand makes
            // both sums and the division run in double, and a row whose counts are all zero
            // divides by 1 and gives 0.
            share = percent_of((double(row->fragile) + row->to_relearn) / (all == 0 ? 1.0 : all));
        }
        ReteachItem item{fill_text(t[27], {{"theme", theme ? std::string_view(theme->title) : f->theme_id},
                                           {"rate", percent_of(f->mean_rate)},
                                           {"share", share}}),
                         std::nullopt};
        // Added after the template has been filled, so the hint's own text is not searched for
        // placeholders.
        if (row && !row->where_to_revise.empty()) item.line += " → " + row->where_to_revise;
        // Without question ids `check_first` stays empty, which tells an absent line from an empty
        // one.
        if (!f->question_ids.empty()) {
            std::string ids;
            for (const auto& id : f->question_ids) {
                if (!ids.empty()) ids += ", ";
                ids += question_label(paper, id, texts.lang);
            }
            item.check_first =
                fill_text(t[28], {{"n", std::to_string(f->question_ids.size())}, {"ids", ids}});
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Makes one line per shared confusion, in the order of the findings. The rate and the question go
// in as plain values, the option as an HTML value because its label may hold a rendered formula.
std::vector<TextPieces> confusions(const analysis::ClassAnalysis& a, const format::Paper& paper,
                                   const math::FormulaMap& formulas, const Texts& texts) {
    std::vector<TextPieces> lines;
    for (const auto& finding : a.findings) {
        const auto* f = std::get_if<analysis::SharedConfusion>(&finding);
        if (f == nullptr) continue;
        const std::string rate = percent_of(f->share);
        const std::string question = question_label(paper, f->question_id, texts.lang);
        const TextPair values[] = {{"rate", rate}, {"question", question}};
        const HtmlValue option{"option", option_label(paper, formulas, f->question_id, f->option_id)};
        lines.push_back(fill_rich_text(texts.correct()[32], values, std::span<const HtmlValue>(&option, 1)));
    }
    return lines;
}

// The heading comes first and the list last, and the all-clear note stands between them when there
// are no items. The list element is made even when empty, so callers can append further nodes
// after it.
ui::Children section_list(std::string_view heading, std::string_view all_clear, std::vector<ui::Node> items) {
    ui::Children children{ui::h2({}, {ui::text(heading)})};
    if (items.empty()) children.push_back(ui::p({ui::class_("ok-note")}, {ui::text(all_clear)}));
    children.push_back(ui::ul({}, std::move(items)));
    return children;
}

// Keeps the analysis's order. The mark and the time become display text here, with one decimal for
// the mark, while the receipt goes along to identify the copy.
std::vector<MarksRow> marks(const analysis::ClassAnalysis& a, Lang lang) {
    std::vector<MarksRow> rows;
    for (const analysis::CandidateRow& r : a.rows) {
        rows.push_back(MarksRow{r.name, format_decimal(r.mark, 1, lang),
                                grade::format_duration(r.elapsed_seconds), r.grade.right, r.grade.partial,
                                r.grade.wrong, r.grade.blank, r.receipt});
    }
    return rows;
}

// The props carry the address of `texts`, not a copy, so the caller's object has to stay in place
// for as long as the table uses them.
ui::Node marks_section(const analysis::ClassAnalysis& a, const Texts& texts,
                       const ReportCallback& on_action) {
    return ui::section(
        {ui::key("marks"), ui::class_("card")},
        {ui::h2({}, {ui::text(texts.correct()[63])}),
         ui::component(&MarksTable, MarksTableProps{marks(a, texts.lang), &texts, on_action})});
}

}  // namespace

// Chooses the text from the exact type held by the variant, at compile time. The last branch takes
// every type not named before it and reads `name` and `elapsed_seconds`: a new kind of anomaly
// with both fields would compile and silently get text 60, so it needs its own branch.
std::string anomaly_line(const analysis::CopyAnomaly& anomaly, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    auto n = [](auto v) { return std::to_string(v); };
    auto minutes = [](std::uint32_t s) { return grade::format_duration(s); };
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, analysis::AnotherPaper>) {
                return fill_text(t[54], {{"name", x.name}});
            } else if constexpr (std::is_same_v<T, analysis::SameName>) {
                return fill_text(t[55], {{"name", x.name}, {"n", n(x.copies)}});
            } else if constexpr (std::is_same_v<T, analysis::UnknownQuestions>) {
                return fill_text(t[56], {{"name", x.name}, {"n", n(x.answers)}});
            } else if constexpr (std::is_same_v<T, analysis::IdenticalAnswers>) {
                return fill_text(
                    t[57], {{"first", x.first_name}, {"second", x.second_name}, {"n", n(x.shared_wrong)}});
            } else if constexpr (std::is_same_v<T, analysis::WindowExits>) {
                return fill_text(t[58],
                                 {{"name", x.name}, {"n", n(x.exits)}, {"minutes", minutes(x.away_seconds)}});
            } else if constexpr (std::is_same_v<T, analysis::Overtime>) {
                return fill_text(t[59], {{"name", x.name}, {"minutes", minutes(x.seconds_over)}});
            } else if constexpr (std::is_same_v<T, analysis::ExtraTime>) {
                // Unlimited time has a text of its own without an extension figure, so it leaves
                // before the figure is chosen. Past this point, whatever is neither a third nor a
                // half is shown as "x2".
                if (x.extension == format::TimeExtension::Unlimited)
                    return fill_text(t[62], {{"name", x.name}});
                const char* ext = x.extension == format::TimeExtension::Third  ? "+1/3"
                                  : x.extension == format::TimeExtension::Half ? "+1/2"
                                                                               : "x2";
                return fill_text(t[61], {{"name", x.name}, {"extension", ext}});
            } else {
                return fill_text(t[60], {{"name", x.name}, {"minutes", minutes(x.elapsed_seconds)}});
            }
        },
        anomaly);
}

ui::Node class_report(const SharedAnalysis& analysed, const Texts& texts, const ReportCallback& on_action) {
    ++correction_work_counts().reports;
    const analysis::ClassAnalysis& analysis = analysed->analysis;
    const format::Paper& paper = analysed->paper;
    const CorrectTexts& t = texts.correct();
    // Built once per report and shared by the confusions, the decisions and the review rows.
    const math::FormulaMap formulas = option_formula_map(paper);
    ui::Children out{head(analysis, texts)};

    ui::Children teach = section_list(t[26], t[29], reteach_items(reteach(analysis, paper, texts)));
    // The notes on themes with few questions follow the list, and they appear even when the
    // section says all is clear.
    for (ui::Node& note : few_questions_paragraphs(few_questions_notes(analysis.themes, t[30])))
        teach.push_back(std::move(note));
    out.push_back(group("teach", std::move(teach)));

    out.push_back(
        group("confusions",
              section_list(t[31], t[33], confusion_items(confusions(analysis, paper, formulas, texts)))));

    ui::Children review{ui::h2({ui::key("title")}, {ui::text(t[34])})};
    if (!analysis.decisions.empty()) {
        review.push_back(ui::div({ui::key("decisions"), ui::class_("decisions")},
                                 {ui::h3({}, {ui::text(t[48])}),
                                  ui::ul({}, decision_items(decision_lines(analysis, paper, formulas, texts),
                                                            texts, on_action))}));
    }
    const std::vector<AlertItem> rows = review_rows(analysis, paper, formulas, texts);
    // The first decision on the key comes before the list: the list's buttons
    // keep their nodes, and the one just clicked its focus.
    if (rows.empty())
        review.push_back(ui::p({ui::key("all-clear"), ui::class_("ok-note")}, {ui::text(t[44])}));
    review.push_back(ui::ul({ui::key("rows"), ui::class_("review")}, alert_items(rows, texts, on_action)));
    out.push_back(group("review", std::move(review)));

    // The component receives the shared pointer itself, so the anomalies it lists stay alive even
    // if the correction moves on to a newer analysis.
    if (!analysis.anomalies.empty()) {
        out.push_back(group("anomalies",
                            {ui::h2({}, {ui::text(t[52])}), ui::p({ui::class_("muted")}, {ui::text(t[53])}),
                             ui::component(&AnomalyList, AnomalyListProps{analysed, &texts})}));
    }
    out.push_back(marks_section(analysis, texts, on_action));
    return ui::fragment(std::move(out));
}

}  // namespace kiv::studio
