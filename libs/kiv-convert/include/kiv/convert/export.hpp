#pragma once
// Papers given back in other forms: a Moodle XML question bank (with notes on
// what a bank cannot carry) and the printable paper without answers.
#include <string>
#include <string_view>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/tokens.hpp"

namespace kiv::convert {

// --- Markdown to the HTML of an export -------------------------------------------

// CommonMark with strikethrough only; raw HTML shows as text and unsafe link
// schemes are emptied. Formulas come back as \(..\) and \[..\] with their LaTeX
// escaped for XML. Trailing white space removed.
std::string markdown_to_export_html(std::string_view markdown);
// The same without one wrapping paragraph.
std::string markdown_inline_html(std::string_view markdown);
// " & < > escaped; the apostrophe is left as it is.
std::string escape_xml(std::string_view text);

// --- Moodle XML ------------------------------------------------------------------

struct MoodleExport {
    std::string xml;
    // EXPORT_MEDIA_MISSING and EXPORT_WEIGHTS per question, then EXPORT_SETTINGS,
    // EXPORT_ANSWER_COUNT and EXPORT_SCORING for the paper.
    std::vector<format::Diagnostic> notes;
};

// One category per theme under the paper's own, one multiple-choice question per
// question, media embedded in Base64, code coloured from `code` when its runs
// match the lines. Never fails.
MoodleExport write_moodle_xml(const edit::Draft& draft, const std::vector<format::CodeTokensBlock>& code);

// "/" doubled so that a name stays one level of a category path.
std::string escape_category_name(std::string_view name);
// Five decimals, trailing zeros and point removed: 100/3 gives "33.33333".
std::string format_fraction(double value);
// The questions whose theme id names no theme of the paper, in paper order.
std::vector<const format::Question*> questions_without_theme(const format::Paper& paper);

// --- Printable paper without answers ----------------------------------------------

// Markdown in French when the lang begins with "fr", else English; no right
// marks, explanations, rules, reviews, notes, levels or times. Raw HTML in
// the paper's texts goes out as text, as the programs show it; formulas and
// code stay as written. Never fails.
std::string write_handout(const format::Paper& paper);

// Read by index; 1 is the count's plural word, 14 its singular (a count of
// exactly 1).
struct HandoutTexts {
    std::string_view texts[15];
    std::string_view decimal_separator;
};
extern const HandoutTexts kHandoutEnglish;
extern const HandoutTexts kHandoutFrench;

// Shortest decimal of the 32-bit value, the table's separator, then "point" up
// to 1 and "points" above.
std::string format_points(float value, const HandoutTexts& texts);

}  // namespace kiv::convert
