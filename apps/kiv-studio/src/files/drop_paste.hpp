#pragma once
// The listener of files dropped or pasted anywhere on the page and of text
// pasted outside the text fields: papers and banks are imported, sealed
// packages and copies go to the correction, other files become media of the
// selected question.
#include <string_view>

#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "correct/intake.hpp"
#include "files/import.hpp"
#include "publish/publication.hpp"

namespace kiv::studio {

// Ends with ".kivpack" or ".kivres", ASCII case ignored.
bool is_sealed_file_name(std::string_view name);

// Installs the page script at once; handles the first message only once
// `ready` holds, then every message in order, each to its end before the
// next. The sealed files of one drop or paste join the correction as one
// change at the drop's end (see CorrectionIntake); a sealed file sent on its
// own is a change of its own. A malformed message is skipped; the task ends
// when the page goes.
ui::Task<void> listen_drops_and_pastes(ui::Signal<bool> ready, ui::Signal<bool> lang,
                                       ui::Signal<WorkState> work, ui::Signal<Notice> notice,
                                       ui::Signal<IdentityHandle> identity,
                                       ui::Signal<CorrectionSet> correction,
                                       ui::Signal<std::optional<CorrectionSet>> kept);

}  // namespace kiv::studio
