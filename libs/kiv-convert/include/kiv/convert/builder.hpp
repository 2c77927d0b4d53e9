#pragma once
// The one way every bank reader builds its paper: settings of a new import,
// themes from categories, unique question ids and their place, weighted answers
// made into right and wrong options, the import notes and the closing summary.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kiv/convert/import.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::convert {

// One answer of a weighted bank before it becomes an option.
struct ImportedAnswer {
    std::string text;      // one line of Markdown
    std::string feedback;  // the explanation, possibly empty
    double weight = 0;     // percent of the question's points; negative penalises
};

// What a reader hands over: the id the source gives or suggests, and the
// question with its blocks, options, rule, review, seconds, count and level.
struct ImportedQuestion {
    std::string wanted_id;
    format::Question question;
};

// The reasons of a simplification, as the readers report them.
BilingualText reason_partial_credit_dropped();
BilingualText reason_all_best_answers();
BilingualText reason_equal_shares();

// The order of question ids, byte by byte as std::string orders them, told
// in place: an id is a few bytes long, shorter than a call to memcmp.
struct IdOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }
};

struct ImportBuilder {
    format::Paper paper;
    std::vector<format::Diagnostic> notes;
    std::string source_language;  // exactly as passed; read by true_false_labels
    std::string default_theme;    // empty until first needed
    MediaFiles media;
    // Kept beside the paper so that a bank of thousands of questions is not
    // quadratic: every question id (in order, so that the ids beginning with
    // "<prefix>-" form one range), and per id prefix the questions whose id
    // begins with "<prefix>-" (all that the next free numbered id depends on).
    std::set<std::string, IdOrder> question_ids;
    std::map<std::string, format::Paper, std::less<>> numbered;
    // Theme ids and the first theme of each title, likewise.
    std::unordered_set<std::string> theme_ids;
    std::unordered_map<std::string, std::string> theme_of_title;
    // Per id that was already taken when it was wanted, the next "-n" to try:
    // the ones below it are all taken, so that many questions or categories
    // wanting one id do not each search from "-2". `ids_tried` counts the ids
    // looked up to find free ones (an import stays linear in what it reads).
    std::unordered_map<std::string, std::uint64_t> next_question_suffix;
    std::unordered_map<std::string, std::uint64_t> next_theme_suffix;
    std::uint64_t ids_tried = 0;
    // Questions are appended as they come and put in their place by
    // finish_import: after the last question of their theme id, a theme id's
    // first question at the end. The questions of a theme id stay together, so
    // that place is the rank of the theme id's first question.
    std::unordered_map<std::string, std::size_t> group_rank;
};

ImportBuilder import_builder_new(const ImportSource& source);

// The theme named after the paper ("Questions" when untitled), made on first use.
std::string default_theme_id(ImportBuilder& builder);
// An existing theme of the same trimmed title, else a new theme whose id is the
// wanted id (cleaned), else the slug of the name, else "theme", made unique.
std::string theme_for_category(ImportBuilder& builder, std::string_view name, std::string_view wanted_id);
// Gives the question its final id, theme and option ids; finish_import places
// it after the last question of its theme id. Returns the final id.
// The question is moved into the paper once, where it stays.
std::string add_imported_question(ImportBuilder& builder, std::string_view theme_id, ImportedQuestion&& imported);

void note_skipped(ImportBuilder& builder, format::DiagnosticLocation location, std::string en, std::string fr);
void note_simplified(ImportBuilder& builder, format::DiagnosticLocation location, std::string_view label,
                     const BilingualText& reason);

struct TrueFalseLabels {
    std::string true_label;
    std::string false_label;
};
// "Vrai"/"Faux" when the source language as passed begins with "fr".
TrueFalseLabels true_false_labels(const ImportBuilder& builder);

// The media path to use in blocks, or none when the file is of no media kind.
std::optional<std::string> add_import_media(ImportBuilder& builder, std::string_view file_name,
                                            std::vector<std::uint8_t> bytes);

ImportResult finish_import(ImportBuilder builder);

void push_import_option(ImportedQuestion& question, std::string text, bool correct, std::string explanation);

enum class AnswerMode : bool { Multiple = false, Single = true };
// One option per answer; the best-weighted answers (single) or every answer of
// positive weight (multiple) are right. Appends the reasons of what the paper
// cannot hold. The answers' texts move into the options.
void add_weighted_answers(ImportedQuestion& question, std::vector<ImportedAnswer> answers, AnswerMode mode,
                          std::vector<BilingualText>& reasons);
// The same for answers whose options a reader already made in place, from
// option `first` on, one weight each in order: sets which are right and
// appends the reasons, as add_weighted_answers does.
void mark_weighted_options(ImportedQuestion& question, std::size_t first, std::span<const double> weights,
                           AnswerMode mode, std::vector<BilingualText>& reasons);

// "$course$/top/A//B/C" gives "A/B" and "C".
std::vector<std::string> split_category_path(std::string_view path);

}  // namespace kiv::convert
