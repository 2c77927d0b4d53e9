/*
 * Writes the working draft in one of four formats and hands the bytes to offer_file under a name
 * derived from the paper. Each task peeks at the state and builds name and content in full before
 * it waits on the save, so an edit made meanwhile does not reach the file. What offer_file reports
 * is dropped. Only the Moodle export has notes to show, and only the bundle export handles a
 * failed write.
 */
#include "files/export.hpp"

#include <kiv/convert/export.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/highlight/highlighter.hpp>

#include "files/save.hpp"
#include "write/issue_text.hpp"

namespace kiv::studio {

namespace {

std::vector<std::uint8_t> utf8_bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace

std::string export_notes_text(const std::vector<format::Diagnostic>& notes, Lang lang) {
    std::string text;
    for (const auto& note : notes) {
        if (!text.empty()) text += ' ';
        // A note without a French text is shown in English, but its code spans are still quoted
        // the French way.
        const std::string& message = lang == Lang::Fr && !note.fr.empty() ? note.fr : note.en;
        text += quote_code_spans(message, lang == Lang::Fr ? Wording::French : Wording::English);
    }
    return text;
}

ui::Task<void> export_zuvz(ui::Signal<WorkState> work) {
    const auto& draft = work.peek().draft;
    auto bytes = edit::write_zuvz(draft);
    if (!bytes) {
        alert_cannot_write();
        co_return;
    }
    (void)co_await offer_file(edit::export_file_name(draft.paper, ".zuvz"), std::move(*bytes));
}

ui::Task<void> save_source(ui::Signal<WorkState> work) {
    const auto& draft = work.peek().draft;
    (void)co_await offer_file(edit::export_file_name(draft.paper, ".zuv.md"),
                              utf8_bytes(edit::paper_text(draft.paper)));
}

ui::Task<void> export_handout(ui::Signal<WorkState> work) {
    const auto& draft = work.peek().draft;
    (void)co_await offer_file(edit::export_file_name(draft.paper, "-handout.md"),
                              utf8_bytes(convert::write_handout(draft.paper)));
}

ui::Task<void> export_moodle_xml(ui::Signal<WorkState> work, ui::Signal<Notice> notice, Lang lang) {
    const auto& draft = work.peek().draft;
    const auto code = highlight::highlight_paper_code(highlight::load_highlighter(), draft.paper);
    auto exported = convert::write_moodle_xml(draft, code);
    const std::string name = edit::export_file_name(draft.paper, ".xml");
    const std::string notes = export_notes_text(exported.notes, lang);
    (void)co_await offer_file(name, utf8_bytes(exported.xml));
    // Set once the save has ended, whatever its outcome. Without notes the notice already on show
    // stays.
    if (!notes.empty()) notice.set(notes);
}

}  // namespace kiv::studio
