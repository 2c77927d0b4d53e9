/*
 * Turns a finished class analysis into three CSV tables: one row per candidate, one per theme, and
 * one per question followed by a row per option. Each export builds a single string, from the byte
 * order mark through the header to the last row, and returns its bytes. Free text goes through
 * `csv_safe_text` so that a spreadsheet does not run it as a formula, then `write_csv_row` quotes
 * and separates the cells; computed numbers skip the first step. The wording and the decimal
 * separator come from the `CsvLabels` the caller passes, and a candidate's anomalies are found
 * through an index built before the rows.
 */
#include "kiv/analysis/csv.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "kiv/format/number.hpp"
#include "kiv/format/text.hpp"

namespace kiv::analysis {

// The texts are read by position. Three runs of column titles come first (9 for the notes, 10 for
// the themes, 11 for the questions), then the single words and alerts. A text added, dropped or
// moved here must move the same way in the French table and in the indexes of `CsvLabels`, or
// cells get the wrong words. The leading spaces of the two option labels indent the option rows
// under their question.
const CsvLabels CSV_LABELS_EN = {{"Name",
                                  "Mark /20",
                                  "Correct",
                                  "Wrong",
                                  "Blank",
                                  "Minutes",
                                  "Overtime (min)",
                                  "Window exits",
                                  "Anomalies",
                                  "Theme",
                                  "Questions",
                                  "Students",
                                  "Mean success %",
                                  "Acquired",
                                  "Fragile",
                                  "To relearn",
                                  "Not acquired %",
                                  "Reteach",
                                  "Where to revise",
                                  "Type",
                                  "Question",
                                  "Theme",
                                  "Level",
                                  "Success %",
                                  "Blank",
                                  "Mean seconds",
                                  "Discrimination",
                                  "Point-biserial",
                                  "Alert",
                                  "Text",
                                  "YES",
                                  "  RIGHT",
                                  "  distractor",
                                  "REPORTED AS UNCLEAR by",
                                  "KEY TO CHECK: the strongest students avoid it",
                                  "NEUTRALIZED: out of the marks",
                                  "KEY CORRECTED: marked with the right rows below",
                                  "missed by almost everyone",
                                  "succeeded by everyone",
                                  "dead distractor(s):",
                                  "SHARED CONFUSION",
                                  "never chosen",
                                  "another paper",
                                  "same name",
                                  "unknown questions",
                                  "identical to",
                                  "left the window",
                                  "overtime",
                                  "unusually fast",
                                  "extra time",
                                  "extra time without limit"},
                                 '.'};

// Follows the English table entry for entry. The decimal comma does not clash with the cell
// separator, a semicolon, so 12,5 is written without quotes.
const CsvLabels CSV_LABELS_FR = {{"Nom",
                                  "Note /20",
                                  "Justes",
                                  "Fausses",
                                  "Sans réponse",
                                  "Minutes",
                                  "Dépassement (min)",
                                  "Sorties de fenêtre",
                                  "Anomalies",
                                  "Thème",
                                  "Questions",
                                  "Candidats",
                                  "Réussite moyenne %",
                                  "Acquis",
                                  "Fragile",
                                  "À reprendre",
                                  "Non acquis %",
                                  "À réenseigner",
                                  "Où réviser",
                                  "Type",
                                  "Question",
                                  "Thème",
                                  "Niveau",
                                  "Réussite %",
                                  "Sans réponse",
                                  "Secondes moy.",
                                  "Discrimination",
                                  "Point-bisérial",
                                  "Alerte",
                                  "Texte",
                                  "OUI",
                                  "  BONNE",
                                  "  distracteur",
                                  "SIGNALÉE COMME DOUTEUSE par",
                                  "CORRIGÉ À VÉRIFIER : les meilleurs l'évitent",
                                  "NEUTRALISÉE : hors barème",
                                  "CORRIGÉ RECTIFIÉ : noté selon les lignes BONNE ci-dessous",
                                  "ratée par presque tout le monde",
                                  "réussie par tout le monde",
                                  "distracteur(s) mort(s) :",
                                  "IDÉE FAUSSE PARTAGÉE",
                                  "jamais choisi",
                                  "autre sujet",
                                  "doublon de nom",
                                  "questions inconnues du sujet",
                                  "identique à",
                                  "sorties de fenêtre",
                                  "temps dépassé",
                                  "terminé anormalement vite",
                                  "temps majoré",
                                  "temps majoré sans limite"},
                                 ','};

// Quotes a cell only when it holds a semicolon, a quote or a line break, and doubles the quotes
// inside: a;"b" becomes "a;""b""". A comma alone needs no quotes, since it does not separate cells
// here.
std::string quote_csv_cell(std::string_view cell) {
    if (cell.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(cell);
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// The separator goes before each cell but the first, so empty cells, even the last, keep their
// column. An empty list gives a bare line feed.
void write_csv_row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.push_back(';');
        out += quote_csv_cell(cells[i]);
    }
    out.push_back('\n');
}

std::string format_csv_decimal(double value, int decimals, char separator) {
    return format::format_decimal(value, decimals, separator);
}

// White space is collapsed before counting, so line breaks and indents in a statement do not eat
// up the limit. A text of 90 characters stays whole; one of 91 gives its first 90 and an ellipsis.
std::string csv_text_cell(std::string_view text) {
    const std::string joined = format::collapse_white_space(text);
    if (format::char_count(joined) <= 90) return joined;
    // `cut` is a byte offset moved on by one code point per turn, so the text is not cut in the
    // middle of a multi-byte character such as é. The length test above ensures there are enough
    // characters to step over.
    std::size_t cut = 0;
    for (std::size_t i = 0; i < 90; ++i) format::next_code_point(joined, cut);
    return joined.substr(0, cut) + "\u2026";
}

std::string csv_safe_text(std::string_view text) {
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return "'" + std::string(text);
    return std::string(text);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// The UTF-8 byte order mark, by which spreadsheets recognise the encoding; without it accented
// names and titles may be read in a local code page.
std::string begin_file() {
    return "\xEF\xBB\xBF";
}

Bytes to_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Takes `count` texts in a row, starting at `first`. The count an export passes must match the
// number of fixed cells in its rows, or titles and values drift apart.
std::vector<std::string> header(const CsvLabels& labels, std::size_t first, std::size_t count) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < count; ++i) cells.push_back(csv_safe_text(labels.texts[first + i]));
    return cells;
}

std::string one(double v, const CsvLabels& l) {
    return format_csv_decimal(v, 1, l.decimal_separator);
}
std::string two(double v, const CsvLabels& l) {
    return format_csv_decimal(v, 2, l.decimal_separator);
}

// Null when the copy has no tally for the theme, which the notes export writes as an empty cell.
const grade::ThemeTally* tally_of(const grade::CopyGrade& grade, const std::string& theme_id) {
    for (const grade::ThemeTally& t : grade.themes)
        if (t.theme_id == theme_id) return &t;
    return nullptr;
}

std::string label(const CsvLabels& l, std::size_t i) {
    return std::string(l.texts[i]);
}

// The anomaly's words when it concerns `row`, else empty. Copies are matched by
// receipt, so two candidates of the same name keep their own anomalies.
std::string anomaly_label(const CopyAnomaly& a, const CandidateRow& row, const CsvLabels& l) {
    // One overload per kind of anomaly: a kind added to the variant does not compile until it is
    // given its words here.
    struct Visitor {
        const CandidateRow& row;
        const CsvLabels& l;
        // Gives no words for any row, and `AnomaliesByRow` does not file this kind either.
        std::string operator()(const AnotherPaper&) const { return {}; }
        // A shared name concerns each row that bears it, so this kind is matched by name instead
        // of receipt. The folding must stay the same as in `AnomaliesByRow`, or the index and this
        // test would disagree on which rows are meant.
        std::string operator()(const SameName& x) const {
            return format::ascii_lower(x.name) == format::ascii_lower(row.name)
                       ? label(l, CsvLabels::same_name)
                       : std::string{};
        }
        std::string operator()(const UnknownQuestions& x) const {
            if (x.receipt != row.receipt) return {};
            return label(l, CsvLabels::unknown_questions) + " (" + std::to_string(x.answers) + ")";
        }
        // The pair is told from both sides: each of the two rows names the other copy.
        std::string operator()(const IdenticalAnswers& x) const {
            if (x.first_receipt == row.receipt) return label(l, CsvLabels::identical) + " " + x.second_name;
            if (x.second_receipt == row.receipt) return label(l, CsvLabels::identical) + " " + x.first_name;
            return {};
        }
        std::string operator()(const WindowExits& x) const {
            if (x.receipt != row.receipt) return {};
            return label(l, CsvLabels::window_exits) + " (" + std::to_string(x.exits) + ")";
        }
        std::string operator()(const Overtime& x) const {
            return x.receipt == row.receipt ? label(l, CsvLabels::overtime) : std::string{};
        }
        // The amount of added time follows the label and is written alike in both languages.
        // Unlimited time has a label of its own, and `None` yields no words, so the caller drops
        // it.
        std::string operator()(const ExtraTime& x) const {
            if (x.receipt != row.receipt) return {};
            switch (x.extension) {
                case format::TimeExtension::Third:
                    return label(l, CsvLabels::extra_time) + " +1/3";
                case format::TimeExtension::Half:
                    return label(l, CsvLabels::extra_time) + " +1/2";
                case format::TimeExtension::Double:
                    return label(l, CsvLabels::extra_time) + " x2";
                case format::TimeExtension::Unlimited:
                    return label(l, CsvLabels::unlimited_extra_time);
                case format::TimeExtension::None:
                    return {};
            }
            return {};
        }
        std::string operator()(const UnusuallyFast& x) const {
            return x.receipt == row.receipt ? label(l, CsvLabels::unusually_fast) : std::string{};
        }
    };
    return std::visit(Visitor{row, l}, a);
}

// The anomalies that may concern each row, found once for the whole file: by
// receipt, and by name (ASCII case aside) for a shared name. A row then reads
// only its own, in the order of the list; copies all alike make a pair of
// every two, so the list may be far longer than the class.
class AnomaliesByRow {
  public:
    // Files each anomaly's position in the list under the key a row will look it up by. A pair
    // goes under both receipts, but once only when they are equal, so that `of` does not return
    // the same position twice.
    explicit AnomaliesByRow(const std::vector<CopyAnomaly>& anomalies) {
        for (std::size_t i = 0; i < anomalies.size(); ++i) {
            std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, SameName>) {
                        by_name_[format::ascii_lower(x.name)].push_back(i);
                    } else if constexpr (std::is_same_v<T, IdenticalAnswers>) {
                        by_receipt_[x.first_receipt].push_back(i);
                        if (x.second_receipt != x.first_receipt) by_receipt_[x.second_receipt].push_back(i);
                    } else if constexpr (!std::is_same_v<T, AnotherPaper>) {
                        by_receipt_[x.receipt].push_back(i);
                    }
                },
                anomalies[i]);
        }
    }

    // Ascending: the order of the anomaly list.
    std::vector<std::size_t> of(const CandidateRow& row) const {
        // Gives the references below an empty vector to bind to when a lookup fails; being static,
        // it outlives them.
        static const std::vector<std::size_t> none;
        const auto receipt = by_receipt_.find(row.receipt);
        const auto name = by_name_.find(format::ascii_lower(row.name));
        const std::vector<std::size_t>& a = receipt == by_receipt_.end() ? none : receipt->second;
        const std::vector<std::size_t>& b = name == by_name_.end() ? none : name->second;
        std::vector<std::size_t> out;
        out.reserve(a.size() + b.size());
        // Both lists ascend because the constructor files positions in order, which `std::merge`
        // requires. Receipt positions 0 and 4 with name position 2 give 0, 2, 4. No position is in
        // both lists, as a kind is filed either by receipt or by name.
        std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    }

  private:
    // The keys only view the receipts of the anomaly list, so that list must outlive this object
    // and stay unchanged. The lower-cased names are new strings, which is why the other map owns
    // its keys.
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_receipt_;
    std::unordered_map<std::string, std::vector<std::size_t>> by_name_;
};

// Needs at least three counted questions and one student. Then a mean rate below one half is
// enough, or two fifths of the students to relearn: 4 of 10 gives 0.4 and counts, 3 of 10 does not
// unless the mean is low. `to_teach_again` in findings.cpp makes the same test; change both
// together, or the themes table and the findings contradict each other.
bool teach_again(const ThemeStats& t) {
    const std::uint64_t students = std::uint64_t{t.acquired} + t.fragile + t.to_relearn;
    if (t.counted_questions <= 2 || students == 0) return false;
    return t.mean_rate < 0.5 || static_cast<double>(t.to_relearn) / static_cast<double>(students) >= 0.4;
}

// Picks at most one base alert, the first that holds, so the order of the tests is the order of
// importance. A teacher's decision comes first and hides the doubt about the key. The `asked` test
// keeps a question put to nobody from being called missed.
std::string alert_cell(const format::Question& q, const QuestionStats& r, const ClassAnalysis& a,
                       const CsvLabels& l) {
    std::string base;
    const auto decision = std::find_if(a.decisions.begin(), a.decisions.end(),
                                       [&](const TeacherDecision& d) { return d.question_id == q.id; });
    const bool key_to_check = std::any_of(a.findings.begin(), a.findings.end(), [&](const ClassFinding& f) {
        const auto* k = std::get_if<KeyToCheck>(&f);
        return k != nullptr && k->question_id == q.id;
    });
    // Counts the wrong options nobody picked; the number is shown only when no stronger alert
    // applies.
    const auto dead = std::count_if(r.options.begin(), r.options.end(),
                                    [](const OptionStats& o) { return !o.correct && o.picks == 0; });
    if (decision != a.decisions.end()) {
        base = label(l, is_neutralise(*decision) ? CsvLabels::neutralised : CsvLabels::key_corrected);
    } else if (key_to_check) {
        base = label(l, CsvLabels::key_to_check);
    } else if (r.asked > 0 && r.success_rate <= 0.15) {
        base = label(l, CsvLabels::missed);
    } else if (r.success_rate >= 0.95) {
        base = label(l, CsvLabels::succeeded);
    } else if (a.has_groups && r.asked > 0 && dead > 0) {
        // A question nobody answered has no distractor to call dead.
        base = label(l, CsvLabels::dead_distractors) + " " + std::to_string(dead);
    }
    // Reports are added in front of the base alert and do not replace it: 3 reports on a missed
    // question give "REPORTED AS UNCLEAR by 3 · missed by almost everyone".
    if (r.reports == 0) return base;
    std::string cell = label(l, CsvLabels::reported) + " " + std::to_string(r.reports);
    if (!base.empty()) cell += " \u00B7 " + base;
    return cell;
}

}  // namespace

// Nine fixed columns come first, then one per theme of the paper. Header and rows walk the same
// theme list, which keeps each score under its title.
Bytes export_notes_csv(const format::Paper& paper, const ClassAnalysis& analysis, const CsvLabels& labels) {
    std::string out = begin_file();
    std::vector<std::string> head = header(labels, CsvLabels::notes_header, 9);
    for (const format::Theme& t : paper.themes) head.push_back(csv_safe_text(t.title + " %"));
    write_csv_row(out, head);

    const AnomaliesByRow concerning(analysis.anomalies);
    for (const CandidateRow& row : analysis.rows) {
        std::vector<std::string> cells;
        cells.push_back(csv_safe_text(row.name));
        cells.push_back(one(static_cast<double>(row.mark), labels));
        cells.push_back(std::to_string(row.grade.right));
        cells.push_back(std::to_string(row.grade.wrong));
        cells.push_back(std::to_string(row.grade.blank));
        cells.push_back(std::to_string(row.elapsed_seconds / 60));
        cells.push_back(std::to_string(row.grade.overtime / 60));
        cells.push_back(std::to_string(row.window_departures));
        std::string anomalies;
        for (const std::size_t i : concerning.of(row)) {
            const std::string words = anomaly_label(analysis.anomalies[i], row, labels);
            // An extra time of `None` is in the index but has no words; skipping it avoids a stray
            // comma.
            if (words.empty()) continue;
            if (!anomalies.empty()) anomalies += ", ";
            anomalies += words;
        }
        cells.push_back(csv_safe_text(anomalies));
        for (const format::Theme& t : paper.themes) {
            const grade::ThemeTally* tally = tally_of(row.grade, t.id);
            // A theme without questions for this copy stays empty: a 0 would read as a failed
            // theme, and the division below needs a count above zero.
            if (tally == nullptr || tally->questions == 0) {
                cells.emplace_back();
                continue;
            }
            // The mean score per question, shown as a percentage: a sum of 2.5 over 4 questions
            // gives 62.5.
            const float rate = tally->score_sum / static_cast<float>(tally->questions);
            cells.push_back(one(static_cast<double>(rate) * 100.0, labels));
        }
        write_csv_row(out, cells);
    }
    return to_bytes(out);
}

Bytes export_themes_csv(const ClassAnalysis& analysis, const CsvLabels& labels) {
    std::string out = begin_file();
    write_csv_row(out, header(labels, CsvLabels::themes_header, 10));
    for (const ThemeStats& t : analysis.themes) {
        // The first term is widened so that the additions are done in 64 bits.
        const std::uint64_t students = std::uint64_t{t.acquired} + t.fragile + t.to_relearn;
        // The share of students who are fragile or have to relearn. With 12 acquired, 5 fragile
        // and 3 to relearn, 8 of 20 gives 40.0; a theme without students gives 0 instead of
        // dividing by zero.
        const double not_acquired = students == 0
                                        ? 0.0
                                        : static_cast<double>(std::uint64_t{t.fragile} + t.to_relearn) /
                                              static_cast<double>(students) * 100.0;
        write_csv_row(
            out, {csv_safe_text(t.title), std::to_string(t.counted_questions), std::to_string(students),
                  one(t.mean_rate * 100.0, labels), std::to_string(t.acquired), std::to_string(t.fragile),
                  std::to_string(t.to_relearn), one(not_acquired, labels),
                  teach_again(t) ? csv_safe_text(labels.texts[CsvLabels::reteach]) : std::string{},
                  csv_safe_text(t.where_to_revise)});
    }
    return to_bytes(out);
}

Bytes export_questions_csv(const format::Paper& paper, const ClassAnalysis& analysis,
                           const CsvLabels& labels) {
    std::string out = begin_file();
    write_csv_row(out, header(labels, CsvLabels::questions_header, 11));
    // Questions and statistics are paired by position, not by id, so both lists must be in the
    // same order. The shorter one sets the end, which keeps the indexes in range if their lengths
    // differ.
    const std::size_t n = std::min(paper.questions.size(), analysis.questions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const format::Question& q = paper.questions[i];
        const QuestionStats& r = analysis.questions[i];
        // An absent discrimination or correlation leaves its cell empty, so it is not mistaken for
        // a measured 0. Both are written unprefixed, as they can be negative and must stay
        // numbers.
        write_csv_row(
            out, {"QUESTION", csv_safe_text(q.id), csv_safe_text(q.theme_id), std::to_string(q.level),
                  one(r.success_rate * 100.0, labels), std::to_string(r.blank), one(r.mean_seconds, labels),
                  r.discrimination ? two(*r.discrimination, labels) : "",
                  r.item_rest_correlation ? two(*r.item_rest_correlation, labels) : "",
                  csv_safe_text(alert_cell(q, r, analysis, labels)),
                  csv_safe_text(csv_text_cell(format::statement_text(q)))});
        const std::size_t no = std::min(q.options.size(), r.options.size());
        for (std::size_t j = 0; j < no; ++j) {
            const OptionStats& s = r.options[j];
            std::string alert;
            // Only wrong options get an alert, and a shared confusion goes before "never chosen".
            // The latter needs the same conditions as the dead distractor count in `alert_cell`,
            // so the two rows agree.
            if (!s.correct) {
                const bool confused = std::any_of(analysis.findings.begin(), analysis.findings.end(),
                                                  [&](const ClassFinding& f) {
                                                      const auto* c = std::get_if<SharedConfusion>(&f);
                                                      return c != nullptr && c->option_id == s.option_id;
                                                  });
                if (confused)
                    alert = label(labels, CsvLabels::shared_confusion);
                else if (analysis.has_groups && r.asked > 0 && s.picks == 0)
                    alert = label(labels, CsvLabels::never_chosen);
            }
            // Fills the same 11 columns as the question row: the option's share of picks goes
            // under the success rate, and columns without a meaning for an option stay empty.
            // Right or wrong is read from the statistics, not from the paper.
            write_csv_row(
                out,
                {csv_safe_text(labels.texts[s.correct ? CsvLabels::right_option : CsvLabels::wrong_option]),
                 csv_safe_text(q.id), "", "", one(s.share * 100.0, labels), "", "", "", "",
                 csv_safe_text(alert), csv_safe_text(csv_text_cell(q.options[j].text))});
        }
    }
    return to_bytes(out);
}

}  // namespace kiv::analysis
