// Section 3 of the class report: the questions to review, with the key
// choices of a doubtful key, and the decisions in force.
#include <cmath>
#include <numeric>

#include <kiv/format/number.hpp>

#include "correct/class_report.hpp"

namespace kiv::studio {

namespace {

struct RowText {
    TextPieces line;
    std::optional<std::string> title;
};

TextPieces plain(std::string text) {
    return {PlainPiece{std::move(text)}};
}

}  // namespace

// A comma for French and a point for any other language, so 12.5 with one decimal reads "12,5" or
// "12.5".
std::string format_decimal(double value, int decimals, Lang lang) {
    return format::format_decimal(value, decimals, lang == Lang::Fr ? ',' : '.');
}

// Takes a share from 0 to 1 and gives whole percent without the sign: 0.25 becomes "25".
std::string percent_of(double share) {
    return format::format_decimal(share * 100.0, 0);
}

// Maps each finding to one row by its type and keeps the order of the analysis. Only the
// KeyToCheck branch fills question_id and choices, and it is the id that makes alert_items draw
// the decision buttons; the other branches leave it empty so that their rows are text alone.
std::vector<AlertItem> review_rows(const analysis::ClassAnalysis& analysis, const format::Paper& paper,
                                   const math::FormulaMap& formulas, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    std::vector<AlertItem> rows;
    auto label = [&](const std::string& id) { return question_label(paper, id, texts.lang); };
    auto d_text = [&](double d) { return format_decimal(d, 2, texts.lang); };
    for (const analysis::ClassFinding& finding : analysis.findings) {
        if (const auto* f = std::get_if<analysis::Reported>(&finding)) {
            rows.push_back({plain(fill_text(t[37], {{"question", label(f->question_id)},
                                                    {"n", std::to_string(f->students)}})),
                            std::nullopt,
                            {},
                            std::nullopt});
        } else if (const auto* f = std::get_if<analysis::KeyToCheck>(&finding)) {
            AlertItem row;
            const std::string q = label(f->question_id);
            // With a rival, the row names that option, whose text is rendered markup and so needs
            // the rich template. Without one, plain text gives the discrimination instead, with
            // text 21 as the title, as for PoorSeparation.
            if (f->rival_option_id) {
                const HtmlValue rival{"rival",
                                      option_label(paper, formulas, f->question_id, *f->rival_option_id)};
                const TextPair question{"question", q};
                row.line = fill_rich_text(t[35], std::span<const TextPair>(&question, 1),
                                          std::span<const HtmlValue>(&rival, 1));
            } else {
                row.line = plain(fill_text(t[36], {{"question", q}, {"d", d_text(f->discrimination)}}));
                row.title = std::string(t[21]);
            }
            row.question_id = f->question_id;
            // A missing rival is passed on as it is: the choices are then in option order.
            row.choices = accept_choices(paper, formulas, f->question_id, f->rival_option_id);
            rows.push_back(std::move(row));
        } else if (const auto* f = std::get_if<analysis::MissedByMost>(&finding)) {
            // The share of wrong answers is what success and blanks leave: 0.25 and 0.25 leave
            // 0.5, shown as "50". The floor at 0 stops floating-point error from giving a negative
            // percentage when the two add up to 1.
            const std::string pct = percent_of(std::max(0.0, 1.0 - f->success_rate - f->blank_rate));
            const std::string blank = percent_of(f->blank_rate);
            // Compares the formatted percentages and not the rates, so the wording agrees with the
            // figures a reader would see: a tiny blank rate that formats as "0" selects text 38,
            // just as no blanks at all do. The blank test comes first, so text 38 is also chosen
            // when both are "0".
            const std::string_view tmpl = blank == "0" ? t[38] : pct == "0" ? t[40] : t[39];
            rows.push_back({plain(fill_text(
                                tmpl, {{"question", label(f->question_id)}, {"pct", pct}, {"blank", blank}})),
                            std::nullopt,
                            {},
                            std::nullopt});
        } else if (const auto* f = std::get_if<analysis::UnchosenOptions>(&finding)) {
            rows.push_back({plain(fill_text(t[41], {{"question", label(f->question_id)},
                                                    {"n", std::to_string(f->count)}})),
                            std::nullopt,
                            {},
                            std::nullopt});
        } else if (const auto* f = std::get_if<analysis::SucceededByAll>(&finding)) {
            rows.push_back({plain(fill_text(t[42], {{"question", label(f->question_id)}})),
                            std::nullopt,
                            {},
                            std::nullopt});
        } else if (const auto* f = std::get_if<analysis::PoorSeparation>(&finding)) {
            rows.push_back({plain(fill_text(t[43], {{"question", label(f->question_id)},
                                                    {"d", d_text(f->discrimination)}})),
                            std::nullopt,
                            {},
                            std::string(t[21])});
        }
    }
    return rows;
}

// Gives one line per decision, in the order they were taken, each with the question id that its
// Undo button will send back.
std::vector<DecisionItem> decision_lines(const analysis::ClassAnalysis& analysis, const format::Paper& paper,
                                         const math::FormulaMap& formulas, const Texts& texts) {
    const CorrectTexts& t = texts.correct();
    const auto neutralised = static_cast<std::size_t>(
        std::count_if(analysis.decisions.begin(), analysis.decisions.end(), analysis::is_neutralise));
    const std::size_t total = paper.questions.size();
    // The questions still counted once the neutralised ones are taken out: 20 questions with 3
    // neutralised give "17". The comparison prevents an unsigned wrap if there are more such
    // decisions than questions. The same total appears on each neutralise line.
    const std::string counted = std::to_string(total > neutralised ? total - neutralised : 0);
    std::vector<DecisionItem> lines;
    for (const analysis::TeacherDecision& d : analysis.decisions) {
        const std::string q = question_label(paper, d.question_id, texts.lang);
        if (analysis::is_neutralise(d)) {
            lines.push_back({d.question_id, plain(fill_text(t[49], {{"question", q}, {"n", counted}}))});
            continue;
        }
        // The labels joined by "», «" inside the text's own guillemets; each
        // option text is markup, each id the paper lacks plain text.
        const auto& ids = std::get<analysis::Accept>(d.action).option_ids;
        const TextPair question{"question", q};
        TextPieces line;
        const std::string_view tmpl = t[50];
        // The text is split by hand because the number of options varies and each label is a piece
        // of its own. If the placeholder is absent, `at` is npos: substr then takes the whole text
        // as the head, the labels follow it and there is no tail.
        const std::size_t at = tmpl.find("{options}");
        const auto head = fill_rich_text(tmpl.substr(0, at), std::span<const TextPair>(&question, 1), {});
        line.insert(line.end(), head.begin(), head.end());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Placed between labels only, so two options add one separator and a single option
            // adds none.
            if (i > 0) line.push_back(PlainPiece{"», «"});
            line.push_back(option_label(paper, formulas, d.question_id, ids[i]));
        }
        if (at != std::string_view::npos) {
            // 9 is the length of "{options}". The question is supplied again because a translation
            // may name it after the options instead of before.
            const auto tail =
                fill_rich_text(tmpl.substr(at + 9), std::span<const TextPair>(&question, 1), {});
            line.insert(line.end(), tail.begin(), tail.end());
        }
        lines.push_back({d.question_id, std::move(line)});
    }
    return lines;
}

}  // namespace kiv::studio
