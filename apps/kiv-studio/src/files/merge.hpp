#pragma once
// The end of every import: the imported paper added after the teacher's
// questions or put in place of their paper (asked only when the working
// paper has content), and a notice telling what happened.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <kiv/format/paper.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "files/import.hpp"

namespace kiv::studio {

enum class Origin : bool { Paper = false, Bank = true };    // a bank's themes are named in the notice
enum class Arrival : bool { File = false, Pasted = true };  // which question is asked

// Texts 18 (a file) or 19 (pasted text) filled with both counts.
std::string merge_question_text(Arrival arrival, std::size_t mine, std::size_t theirs, const Texts& texts);

// The IMPORT_ notes, then every other finding, each list in arrival order.
std::pair<std::vector<format::Diagnostic>, std::vector<format::Diagnostic>> split_import_notes(
    std::vector<format::Diagnostic> diagnostics);

// The notice after a merge: the first sentence (questions added, or paper
// imported), the bank's themes, then the warnings (with_notes).
std::string merge_notice(std::string first, Origin origin, const format::Paper& imported,
                         const std::vector<format::Diagnostic>& notes, Lang lang);

// Cancelled: nothing changes, the notice included.
ui::Task<void> merge_imported_paper(ImportedDraft imported, Origin origin, Arrival arrival,
                                    ui::Signal<WorkState> work, ui::Signal<Notice> notice, Lang lang);

}  // namespace kiv::studio
