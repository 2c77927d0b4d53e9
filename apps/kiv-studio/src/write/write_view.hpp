#pragma once
// Where the root draws the Write view. The writing workspace defines
// EditorWorkspace (write/editor.hpp declares the same function) and removes
// write_view_placeholder.cpp.
//
// It is handed, at every drawing of the root: the working state signal, the
// interface texts, the recording flag, the notice, the phone and dark preview
// flags, and the class analysis of the open correction (null while there is
// none). Edits go through the working state's operations; the Record and
// Stop controls call start_recording / stop_recording (files/media.hpp).
#include <optional>
#include <string>

#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "state/work_state.hpp"
#include "texts/texts.hpp"
#include "write/class_figures.hpp"

namespace kiv::studio {

ui::Node EditorWorkspace(ui::Signal<WorkState> work, const Texts& texts, ui::Signal<bool> recording,
                         ui::Signal<std::optional<std::string>> notice, ui::Signal<bool> phone_preview,
                         ui::Signal<bool> dark_preview, const AnalysedClass* analysis);

}  // namespace kiv::studio
