/*
 * Guesses which kind of question bank a text is, from the file extension or from the content, and
 * hands a text of a known kind to its reader. The content tests run from the most telling sign to
 * the weakest, because the first that matches decides.
 */
#include <string>

#include "kiv/convert/import.hpp"
#include "kiv/format/text.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;

std::optional<BankKind> detect_bank_kind(std::string_view text) {
    if (format::trim_start(skip_boms(text)).starts_with("<?xml")) return BankKind::MoodleXml;
    if (text.find("<quiz") != std::string_view::npos) return BankKind::MoodleXml;
    if (looks_like_table(text)) return BankKind::Table;
    for (std::string_view line : split_lines(text))
        if (format::trim_start(line).starts_with("ANSWER:")) return BankKind::Aiken;
    // A brace is the loosest sign, as the texts of the other kinds may hold one too, so it is
    // looked for last.
    if (text.find('{') != std::string_view::npos) return BankKind::Gift;
    return std::nullopt;
}

std::optional<BankKind> detect_bank_kind_for_file(std::string_view file_name, std::string_view text) {
    const std::size_t dot = file_name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string extension = format::ascii_lower(file_name.substr(dot + 1));
        if (extension == "xml") return BankKind::MoodleXml;
        if (extension == "csv" || extension == "tsv") return BankKind::Table;
        if (extension == "gift") return BankKind::Gift;
    }
    // An extension that settles nothing, or a name without a dot, leaves the choice to the
    // content.
    return detect_bank_kind(text);
}

edit::Draft take_draft(ImportResult&& result) {
    return edit::Draft{std::move(result.paper), std::move(result.media)};
}

ImportResult import_bank(BankKind kind, std::string_view text, const ImportSource& source) {
    switch (kind) {
        case BankKind::MoodleXml: return read_moodle_xml(text, source);
        case BankKind::Aiken: return read_aiken(text, source);
        case BankKind::Table: return read_table(text, source);
        default: return read_gift(text, source);
    }
}

}  // namespace kiv::convert
