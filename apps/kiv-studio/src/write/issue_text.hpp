#pragma once
// The validator's findings as the studio words them: messages whose tips name
// the editor's fields instead of the paper text's keywords, backquoted
// keywords between quotation marks, the place a finding points to, the count
// sentence of the editor card and the rules guide's addresses.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "kiv/format/paper.hpp"

namespace kiv::studio {

enum class Wording : bool { English = false, French = true };

// Every backquoted span between the language's quotation marks (“ ” in
// English, « » with a space inside in French), the backquotes dropped; after
// an unclosed backquote the rest is quoted.
std::string quote_code_spans(std::string_view text, Wording wording);

// The interface texts the fix hints are made of.
struct HintTexts {
    std::string_view rule_field;     // "Rule to remember"
    std::string_view review_field;   // "Where to revise"
    std::string_view level_field;    // "Level"
    std::string_view title_field;    // "Title of the paper"
    std::string_view settings_view;  // "Settings"
};

// The French message when French is asked and it is not empty, else the
// English one; every tip phrase of the language replaced by its hint; then
// quoted.
std::string issue_message_text(const format::Diagnostic& d, Wording wording, const HintTexts& hints);

// The words of a place: "paper", "line", "question", "theme" in the language.
struct PlaceTexts {
    std::string_view paper, line, question, theme;
};
// "line 12: " in English, "ligne 12 : " in French.
std::string issue_place_text(const format::Diagnostic& d, Wording wording, const PlaceTexts& words);

// The Errors and the Warnings among the findings, Info left out. The one
// count of every view: Write's count sentences and Publish's errors notice
// and warning line, so that Publish refuses exactly what Write shows.
struct FindingCounts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    bool operator==(const FindingCounts&) const = default;
};
FindingCounts count_findings(std::span<const format::Diagnostic> findings);

// "No error, 2 warnings": the count_findings of the findings in words.
std::string issue_counts_text(std::span<const format::Diagnostic> findings, Wording wording);

// The codes the rules guide explains one by one.
inline constexpr std::array<std::string_view, 23> GUIDE_CODES = {
    "TOO_MANY_OPTIONS",     "META_OPTION",      "NEGATIVE_STEM", "MISSING_QUESTION",  "VAGUE_STEM",
    "MEDIA_WITHOUT_ALT",    "STRAY_DOLLAR",     "TOO_LONG",      "DURATION_MISMATCH", "LEVEL_MISSING",
    "TOO_MUCH_RECALL",      "NOT_ENOUGH_APPLY", "EMPTY_THEME",   "THIN_THEME",        "NO_EXPLANATION",
    "PARTIAL_EXPLANATION",  "NO_RULE",          "NO_COURSE_REF", "LENGTH_BIAS",       "LENGTH_RANK_BIAS",
    "ANSWER_POSITION_BIAS", "HEAVY_MEDIA",      "HEAVY_PAPER",
};

// Where on the program's web site a code is explained: the guide page of the
// language with the code's anchor for a guide code (NO_COURSE_REF gives
// "/kivalde/en/guide/#no-course-ref"), else the rules document.
std::string rules_guide_path(std::string_view code, Wording wording);
// The site's address and that path; empty while the program has no web site
// to point to (the issue rows then draw no link).
std::string rules_guide_link(std::string_view code, Wording wording);

}  // namespace kiv::studio
