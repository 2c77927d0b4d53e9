/*
 * Reads a file or a pasted text into a draft, or into a reason why it cannot be used, and passes
 * accepted drafts to merge_imported_paper. The reading functions touch no state: they pick a
 * reader, then check_import refuses any result that holds an error. The tasks around them clear
 * the old notice, show a refusal as the new one, and tell the merge whether the draft came from a
 * bank or a paper. A refused import leaves the working paper as it was.
 */
#include "files/import.hpp"

#include <algorithm>

#include <kiv/demo/recognise.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/pasted.hpp>
#include <kiv/format/text.hpp>

#include "files/merge.hpp"
#include "platform/bridges.hpp"
#include "write/issue_text.hpp"

namespace kiv::studio {

namespace {

bool ends_with_ascii_nocase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    // Only the name is lowered, so `suffix` must be given in lower case.
    return format::ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

bool starts_with_pk(std::span<const std::uint8_t> bytes) {
    // The letters "PK", with which ZIP archives begin.
    return bytes.size() >= 2 && bytes[0] == 0x50 && bytes[1] == 0x4B;
}

// A paper whose texts and lists are empty, numbers 0 and flags off.
edit::Draft empty_draft() {
    edit::Draft d;
    d.paper.shuffle_questions = false;
    d.paper.shuffle_options = false;
    d.paper.show_answer_count = false;
    d.paper.extra_time = false;
    return d;
}

ImportedDraft parse_paper_text(std::string_view text) {
    ImportedDraft r{empty_draft(), {}};
    r.diagnostics = edit::parse_into_paper(r.draft.paper, text);
    return r;
}

// The name a teacher knows the bank's format by; a table by its separator.
std::string bank_format(convert::BankKind kind, std::string_view name, std::string_view text) {
    switch (kind) {
        case convert::BankKind::Gift: return "GIFT";
        case convert::BankKind::MoodleXml: return "Moodle XML";
        case convert::BankKind::Aiken: return "Aiken";
        case convert::BankKind::Table: break;
    }
    if (!name.empty()) return ends_with_ascii_nocase(name, ".tsv") ? "TSV" : "CSV";
    // A pasted table has no name, so its first line decides: a tab in it means TSV. Without a line
    // break, find gives npos and the whole text is taken as that line.
    return text.substr(0, text.find('\n')).find('\t') != std::string_view::npos ? "TSV" : "CSV";
}

// check_import of a bank: a reason names the bank's format and keeps the notes
// that tell why nothing came in (all but the closing one that says so).
FileReading check_bank(ImportedDraft result, std::string format, Lang lang) {
    // Collected before check_import, which takes `result` over. If the bank is accepted this list
    // is dropped, as the draft still carries its diagnostics.
    std::vector<format::Diagnostic> notes;
    for (const auto& d : result.diagnostics)
        if (d.code.starts_with("IMPORT_") && d.code != "IMPORT_EMPTY" && d.severity != format::Severity::Info)
            notes.push_back(d);
    auto reading = check_import(std::move(result), lang);
    if (auto* reason = std::get_if<ImportReason>(&reading)) {
        reason->bank = std::move(format);
        reason->notes = std::move(notes);
    }
    return reading;
}

}  // namespace

std::string with_notes(std::string text, const std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The first four notes follow the text on the same line, later ones each start a new line:
        // six notes give "text n1 n2 n3 n4", then n5, then n6.
        text += i < 4 ? ' ' : '\n';
        text += notes[i];
    }
    return text;
}

std::string note_text(const format::Diagnostic& note, Lang lang) {
    const std::string& message = lang == Lang::Fr && !note.fr.empty() ? note.fr : note.en;
    return quote_code_spans(message, lang == Lang::Fr ? Wording::French : Wording::English);
}

std::string reason_notice(std::string_view lead, const ImportReason& reason, Lang lang) {
    // An empty `bank` marks a reason that check_bank did not complete, such as a broken bundle or
    // an unknown format. Only this form uses `lead` and the reason's own text. The full stop is
    // added here, which is why check_import strips those at the end of its message.
    if (reason.bank.empty()) return std::string(lead) + ": " + reason.text + ".";
    std::vector<std::string> notes;
    for (const auto& note : reason.notes) notes.push_back(note_text(note, lang));
    return with_notes(fill_text(texts_for(lang)[TEXT_EMPTY_BANK], {{"format", reason.bank}}), notes);
}

bool is_importable_name(std::string_view name) {
    // In lower case, as ends_with_ascii_nocase needs. ".md" also accepts names ending in
    // ".zuv.md".
    static constexpr std::string_view accepted[] = {".zuvz", ".zip", ".md",  ".gift",
                                                    ".xml",  ".txt", ".csv", ".tsv"};
    return std::any_of(std::begin(accepted), std::end(accepted),
                       [&](std::string_view s) { return ends_with_ascii_nocase(name, s); });
}

// Joins the words between spaces, underscores and hyphens with single spaces and raises the first
// letter: "_chapter-2__energy" becomes "Chapter 2 energy". A stem made of separators alone gives
// an empty name.
std::string theme_name_from_file(std::string_view stem) {
    std::string joined;
    std::size_t i = 0;
    while (i < stem.size()) {
        const auto start = stem.find_first_not_of(" _-", i);
        if (start == std::string_view::npos) break;
        auto end = stem.find_first_of(" _-", start);
        if (end == std::string_view::npos) end = stem.size();
        if (!joined.empty()) joined += ' ';
        joined += stem.substr(start, end - start);
        i = end;
    }
    if (joined.empty()) return joined;
    std::size_t pos = 0;
    // Works on a code point, not a byte, so an accented first letter is raised whole; `pos` then
    // stands just after it. The empty case has to return before this.
    const char32_t first = format::next_code_point(joined, pos);
    std::string head;
    format::append_utf8(head, first);
    return format::to_upper(head) + joined.substr(pos);
}

FileReading check_import(ImportedDraft result, Lang lang) {
    // The first error in list order becomes the reason and the others are not shown. Warnings and
    // infos do not refuse the import; they stay in the result.
    const auto it =
        std::find_if(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const format::Diagnostic& d) { return d.severity == format::Severity::Error; });
    if (it == result.diagnostics.end()) return result;
    std::string message = lang == Lang::Fr && !it->fr.empty() ? it->fr : it->en;
    while (!message.empty() && message.back() == '.') message.pop_back();
    if (const auto* at = std::get_if<format::AtLine>(&it->location)) {
        const std::string n = std::to_string(at->line);
        return ImportReason{lang == Lang::Fr ? "ligne " + n + " : " + message : "line " + n + ": " + message};
    }
    return ImportReason{message};
}

ImportedDraft convert_bank(convert::BankKind kind, std::string_view text,
                           const convert::ImportSource& source) {
    auto result = convert::import_bank(kind, text, source);
    // The notes are moved out first, because take_draft consumes `result` on the next line.
    auto notes = std::move(result.notes);
    return ImportedDraft{convert::take_draft(std::move(result)), std::move(notes)};
}

FileReading read_import_file(std::string_view name, std::span<const std::uint8_t> bytes,
                             std::string_view paper_language, Lang lang) {
    // Content goes before name: an archive is read as a bundle even if it is called "x.md" or
    // "x.csv". import_file repeats this test and the ".md" one to tell papers from banks, so the
    // two must change together.
    if (starts_with_pk(bytes)) {
        auto bundle = edit::read_zuvz(bytes);
        if (!bundle) return ImportReason{std::string(edit::bundle_error_text(bundle.error()))};
        return check_import({std::move(bundle->draft), std::move(bundle->diagnostics)}, lang);
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Checked before any text reader runs, so those below get valid UTF-8 only.
    if (!format::is_valid_utf8(text)) return ImportReason{"not UTF-8 text"};
    if (ends_with_ascii_nocase(name, ".md")) return check_import(parse_paper_text(text), lang);
    const auto kind = convert::detect_bank_kind_for_file(name, text);
    if (!kind) return ImportReason{"unknown format"};
    const auto dot = name.rfind('.');
    // Cut at the last dot only: "unit.3.csv" has the stem "unit.3" and gives the theme "Unit.3".
    const auto stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const convert::ImportSource source{theme_name_from_file(stem), std::string(paper_language)};
    return check_bank(convert_bank(*kind, text, source), bank_format(*kind, name, text), lang);
}

PasteReading read_pasted_text(std::string_view text, std::string_view source_name,
                              std::string_view paper_language, Lang lang) {
    // Moves the draft or the reason into the wider variant, which can also hold NothingRecognised.
    // The checks return one of the first two, so std::get cannot fail here.
    auto to_paste = [](FileReading r) -> PasteReading {
        if (auto* d = std::get_if<ImportedDraft>(&r)) return std::move(*d);
        return std::get<ImportReason>(std::move(r));
    };
    // A paper is looked for before a bank, so text that holds one is never tried as a bank, even
    // if the paper then proves faulty.
    if (const auto paper = format::extract_pasted_paper(text))
        return to_paste(check_import(parse_paper_text(*paper), lang));
    const auto kind = convert::detect_bank_kind(text);
    if (!kind) return NothingRecognised{};
    const convert::ImportSource source{std::string(source_name), std::string(paper_language)};
    // The empty name makes bank_format judge a table by its first line.
    return to_paste(check_bank(convert_bank(*kind, text, source), bank_format(*kind, {}, text), lang));
}

ui::Task<void> new_paper_task(ui::Signal<WorkState> work, Lang lang) {
    const Texts& texts = texts_for(lang);
    // The question is asked only if there is content to lose; a refusal ends the task before
    // anything is changed.
    if (kiv::demo::has_content(work.peek().draft) && !co_await ask_confirm(std::string(texts[6]))) co_return;
    auto draft = edit::new_paper(texts[5], lang == Lang::Fr ? "fr" : "en");
    work.update([&](WorkState& w) { w.replace_paper(std::move(draft), {}); });
}

ui::Task<void> import_chosen_file_task(std::vector<ui::FileData> files, ui::Signal<WorkState> work,
                                       ui::Signal<Notice> notice, Lang lang) {
    // Only the first of the chosen files is imported; an empty choice does nothing and keeps the
    // current notice.
    if (files.empty()) co_return;
    co_await import_file(std::move(files.front().name), std::move(files.front().bytes), work, notice, lang);
}

ui::Task<void> import_file(std::string name, std::vector<std::uint8_t> bytes, ui::Signal<WorkState> work,
                           ui::Signal<Notice> notice, Lang lang) {
    // The last file's refusal is no word about this one, nor about the
    // question this one may ask.
    notice.set(std::nullopt);
    // The open paper's language is handed to the bank reader through ImportSource.
    const std::string paper_language = work.peek().draft.paper.lang;
    // "x.csv" counts as a bank, "x.md" as a paper, and an archive as a paper under either name.
    const bool from_bank = !starts_with_pk(bytes) && !ends_with_ascii_nocase(name, ".md");
    auto reading = read_import_file(name, bytes, paper_language, lang);
    if (auto* reason = std::get_if<ImportReason>(&reading)) {
        notice.set(reason_notice(texts_for(lang)[48], *reason, lang));
        co_return;
    }
    co_await merge_imported_paper(std::get<ImportedDraft>(std::move(reading)),
                                  from_bank ? Origin::Bank : Origin::Paper, Arrival::File, work, notice,
                                  lang);
}

ui::Task<void> paste_task(ui::Signal<WorkState> work, ui::Signal<Notice> notice, Lang lang) {
    auto text = co_await read_clipboard_text();
    // No text from the clipboard ends the task with a notice; otherwise the paste takes the same
    // path as text pasted on the page.
    if (!text) {
        notice.set(std::string(texts_for(lang)[10]));
        co_return;
    }
    co_await import_pasted_text(std::move(*text), work, notice, lang);
}

ui::Task<void> import_pasted_text(std::string text, ui::Signal<WorkState> work, ui::Signal<Notice> notice,
                                  Lang lang) {
    const Texts& texts = texts_for(lang);
    notice.set(std::nullopt);
    // The same test read_pasted_text makes first. It is also true when nothing is recognised, but
    // the task then returns before the flag is used.
    const bool from_bank = !format::extract_pasted_paper(text);
    auto reading = read_pasted_text(text, texts[13], work.peek().draft.paper.lang, lang);
    // This case and the reason must both be handled before the std::get below, which throws on
    // anything but a draft.
    if (std::holds_alternative<NothingRecognised>(reading)) {
        notice.set(std::string(texts[11]));
        co_return;
    }
    if (auto* reason = std::get_if<ImportReason>(&reading)) {
        notice.set(reason_notice(texts[12], *reason, lang));
        co_return;
    }
    co_await merge_imported_paper(std::get<ImportedDraft>(std::move(reading)),
                                  from_bank ? Origin::Bank : Origin::Paper, Arrival::Pasted, work, notice,
                                  lang);
}

}  // namespace kiv::studio
