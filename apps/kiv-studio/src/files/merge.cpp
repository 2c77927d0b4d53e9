/*
 * Ends an import by adding the imported draft to the working paper or putting it in that paper's
 * place. merge_imported_paper asks which when there is content to lose, splits the findings,
 * changes the work state once and then sets the notice. The import notes feed that notice, while
 * the other findings follow a replacing paper into the work state. What the notice needs must be
 * set apart before the draft is moved into the work state.
 */
#include "files/merge.hpp"

#include <kiv/demo/recognise.hpp>

#include "platform/bridges.hpp"

namespace kiv::studio {

namespace {

std::string quoted_title(std::string_view title, Lang lang) {
    return lang == Lang::Fr ? "« " + std::string(title) + " »" : "“" + std::string(title) + "”";
}

// The underscore is part of the test, so a code that merely starts with "IMPORT" does not count.
bool is_import_note(const format::Diagnostic& d) {
    return d.code.starts_with("IMPORT_");
}

}  // namespace

std::string merge_question_text(Arrival arrival, std::size_t mine, std::size_t theirs, const Texts& texts) {
    const std::string m = std::to_string(mine), t = std::to_string(theirs);
    return fill_text(texts[arrival == Arrival::Pasted ? 19 : 18], {{"mine", m}, {"theirs", t}});
}

std::pair<std::vector<format::Diagnostic>, std::vector<format::Diagnostic>> split_import_notes(
    std::vector<format::Diagnostic> diagnostics) {
    std::pair<std::vector<format::Diagnostic>, std::vector<format::Diagnostic>> out;
    // The condition picks one of the two lists by reference, and the code is read before the
    // finding is moved into it.
    for (auto& d : diagnostics) (is_import_note(d) ? out.first : out.second).push_back(std::move(d));
    return out;
}

std::string merge_notice(std::string text, Origin origin, const format::Paper& imported,
                         const std::vector<format::Diagnostic>& notes, Lang lang) {
    const Texts& texts = texts_for(lang);
    // For two themes titled Optique and Ondes, the count is "2" and the titles are joined as
    // “Optique”, “Ondes” in English. A bank without themes gets no such sentence.
    if (origin == Origin::Bank && !imported.themes.empty()) {
        std::string titles;
        for (const auto& theme : imported.themes) {
            if (!titles.empty()) titles += ", ";
            titles += quoted_title(theme.title, lang);
        }
        const std::string count = std::to_string(imported.themes.size());
        text += ' ';
        text += fill_text(texts[24], {{"count", count}, {"themes", titles}});
    }
    // Notes of another severity are left out of the notice.
    std::vector<std::string> warnings;
    for (const auto& note : notes)
        if (note.severity == format::Severity::Warning) warnings.push_back(note_text(note, lang));
    return with_notes(std::move(text), warnings);
}

ui::Task<void> merge_imported_paper(ImportedDraft imported, Origin origin, Arrival arrival,
                                    ui::Signal<WorkState> work, ui::Signal<Notice> notice, Lang lang) {
    const Texts& texts = texts_for(lang);
    // Stays false when no question is asked, which leads to the replacing branch.
    bool add = false;
    // An empty paper or one the program carries is replaced without asking.
    if (const auto& current = work.peek().draft;
        kiv::demo::has_content(current) && !kiv::demo::is_sample_paper(current)) {
        const auto question = merge_question_text(arrival, work.peek().draft.paper.questions.size(),
                                                  imported.draft.paper.questions.size(), texts);
        std::vector<std::string> answers{std::string(texts[20]), std::string(texts[21]),
                                         std::string(texts[22])};
        const auto answer = co_await ask_choice(question, std::move(answers));
        // The answer is the index of the chosen button: 0 adds, 1 falls through to replacing, and
        // 2 or a closed dialog leaves before anything has changed.
        if (!answer || *answer == 2) co_return;
        add = *answer == 0;
    }
    auto split = split_import_notes(std::move(imported.diagnostics));
    auto& notes = split.first;
    auto& others = split.second;
    // A copy, because both branches move the draft away and merge_notice still reads the themes
    // afterwards.
    const format::Paper imported_paper = imported.draft.paper;
    std::string first;
    if (add) {
        // Set inside the update to the number that merge_into_state returns, which the first
        // sentence then tells.
        std::size_t n = 0;
        work.update([&](WorkState& w) { n = w.merge_into_state(std::move(imported.draft)); });
        const std::string count = std::to_string(n);
        first = fill_text(texts[23], {{"n", count}});
    } else {
        work.update([&](WorkState& w) { w.replace_paper(std::move(imported.draft), std::move(others)); });
        first = std::string(texts[46]);
    }
    notice.set(merge_notice(std::move(first), origin, imported_paper, notes, lang));
}

}  // namespace kiv::studio
