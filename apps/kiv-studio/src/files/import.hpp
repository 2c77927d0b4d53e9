#pragma once
// Bringing a paper in: New, Import, Paste, files dropped on the page and the
// paper named by the page address. Every way but New reads a file or a text
// into an imported draft with its findings, or a reason it could not, and
// hands the draft to merge_imported_paper.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <kiv/convert/import.hpp>
#include <kiv/edit/draft.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// The status line's message. Its first line tells what happened; each further
// line is one note, listed under it (with_notes makes them).
using Notice = std::optional<std::string>;

// `text`, then the first four notes each after a space, then every other note
// on a line of its own: the first few are read at a glance, all can be read.
std::string with_notes(std::string text, const std::vector<std::string>& notes);

// A note's message in the interface language (the English one when it has no
// French), its code spans between quotation marks.
std::string note_text(const format::Diagnostic& note, Lang lang);

// A draft read from a file or a text, with the findings it came with.
struct ImportedDraft {
    edit::Draft draft;
    std::vector<format::Diagnostic> diagnostics;
};

// Why a file or a text could not be read (an English fixed text, or the
// first error of the reader in the interface language). A bank of a known
// format from which no question could be taken names that format and keeps
// every note its reader gave.
struct ImportReason {
    std::string text;
    std::string bank = {};  // "GIFT", "Moodle XML", "Aiken", "CSV" or "TSV"; empty when not a bank
    std::vector<format::Diagnostic> notes = {};
};

// The notice of a reason: `lead`, ": ", the reason and "."; for a bank, the
// bank's own sentence with the reasons its reader gave.
std::string reason_notice(std::string_view lead, const ImportReason& reason, Lang lang);

// Pasted text that holds neither a paper nor a known bank.
struct NothingRecognised {};

using FileReading = std::variant<ImportedDraft, ImportReason>;
using PasteReading = std::variant<ImportedDraft, ImportReason, NothingRecognised>;

// The accept list of the Import file inputs.
inline constexpr const char* IMPORT_ACCEPT = ".zuvz,.zip,.md,.gift,.xml,.txt,.csv,.tsv";

// Ends with one entry of the accept list, ASCII case ignored.
bool is_importable_name(std::string_view name);

// The stem split at spaces, "_" and "-", joined by single spaces, its first
// character upper-cased (chapitre_2-les-ondes gives "Chapitre 2 les ondes").
std::string theme_name_from_file(std::string_view stem);

// The result unchanged, or the reason of its first Error: the French message
// in a French interface when it has one, its final dots removed, after
// "line N: " ("ligne N : ") when it is located at a line.
FileReading check_import(ImportedDraft result, Lang lang);

// "PK": a bundle; else strict UTF-8: ".md" names are papers, other texts
// banks recognised by extension and content.
FileReading read_import_file(std::string_view name, std::span<const std::uint8_t> bytes,
                             std::string_view paper_language, Lang lang);

// A paper inside an AI's answer, else a bank recognised by content.
PasteReading read_pasted_text(std::string_view text, std::string_view source_name,
                              std::string_view paper_language, Lang lang);

ImportedDraft convert_bank(convert::BankKind kind, std::string_view text,
                           const convert::ImportSource& source);

// --- the tasks ---

// New: asks first when the paper has content, then a new paper in the
// interface language in place of the working one.
ui::Task<void> new_paper_task(ui::Signal<WorkState> work, Lang lang);
// The first chosen file of a file input, read and merged.
ui::Task<void> import_chosen_file_task(std::vector<ui::FileData> files, ui::Signal<WorkState> work,
                                       ui::Signal<Notice> notice, Lang lang);
// Reads a file and merges it; a reason becomes the notice.
ui::Task<void> import_file(std::string name, std::vector<std::uint8_t> bytes, ui::Signal<WorkState> work,
                           ui::Signal<Notice> notice, Lang lang);
// Paste: the clipboard's text, read and merged.
ui::Task<void> paste_task(ui::Signal<WorkState> work, ui::Signal<Notice> notice, Lang lang);
// Pasted text from the Paste button or from the page: read and merged, or
// the notice of what went wrong.
ui::Task<void> import_pasted_text(std::string text, ui::Signal<WorkState> work, ui::Signal<Notice> notice,
                                  Lang lang);

}  // namespace kiv::studio
