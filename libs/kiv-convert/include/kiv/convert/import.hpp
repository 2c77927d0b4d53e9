#pragma once
// Importing question banks: the kinds recognised, what an import is given and
// what it gives back, the recognisers, the dispatch and the four readers.
// No reader fails: every problem becomes an import note of the result.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::convert {

// One byte; a text that is not recognised is std::nullopt.
enum class BankKind : std::uint8_t { Gift = 0, MoodleXml = 1, Aiken = 2, Table = 3 };

struct ImportSource {
    // The paper's title once trimmed; the default theme is named after it
    // ("Questions" when empty).
    std::string name;
    // Trimmed and ASCII-lower-cased for the paper's lang; taken exactly as
    // given for the true/false labels ("fr..." gives Vrai/Faux).
    std::string language;
};

// Media path (under "media/") to file bytes, ordered by path: a Draft's media.
using MediaFiles = edit::MediaFiles;

struct ImportResult {
    format::Paper paper;
    MediaFiles media;
    // IMPORT_UNREADABLE and IMPORT_EMPTY errors, IMPORT_SKIPPED and
    // IMPORT_SIMPLIFIED warnings, IMPORT_SUMMARY infos, in the order made.
    std::vector<format::Diagnostic> notes;
};

// The new paper and its media as the editing library holds them, for merging.
edit::Draft take_draft(ImportResult&& result);

// An English and a French text.
struct BilingualText {
    std::string en;
    std::string fr;
    bool operator==(const BilingualText&) const = default;
};
BilingualText bilingual_text(std::string_view en, std::string_view fr);

// By content: Moodle XML, a table with a header row, Aiken, GIFT, in that order.
std::optional<BankKind> detect_bank_kind(std::string_view text);
// By the extension (xml, csv, tsv, gift, any case), else by content.
std::optional<BankKind> detect_bank_kind_for_file(std::string_view file_name, std::string_view text);

// Hands the text to the reader of its kind (GIFT for any unknown value).
ImportResult import_bank(BankKind kind, std::string_view text, const ImportSource& source);

ImportResult read_gift(std::string_view text, const ImportSource& source);
ImportResult read_moodle_xml(std::string_view text, const ImportSource& source);
ImportResult read_aiken(std::string_view text, const ImportSource& source);
ImportResult read_table(std::string_view text, const ImportSource& source);

// A first line (after byte order marks and white space) that names a question
// column and at least two option columns.
bool looks_like_table(std::string_view text);

}  // namespace kiv::convert
