#pragma once
// The Export menu: the working paper as a .zuvz bundle, as .zuv.md text, as
// the printable paper without answers and as a Moodle XML bank, each named
// after the paper and offered through the save dialog. Exports never change
// the working state (nor its revision).
#include <string>
#include <vector>

#include <kiv/edit/draft.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "files/import.hpp"

namespace kiv::studio {

ui::Task<void> export_zuvz(ui::Signal<WorkState> work);
ui::Task<void> save_source(ui::Signal<WorkState> work);
ui::Task<void> export_handout(ui::Signal<WorkState> work);
// Its notes (what the XML cannot carry) become the notice.
ui::Task<void> export_moodle_xml(ui::Signal<WorkState> work, ui::Signal<Notice> notice, Lang lang);

// The notes of an export joined by spaces, in the interface language.
std::string export_notes_text(const std::vector<format::Diagnostic>& notes, Lang lang);

}  // namespace kiv::studio
