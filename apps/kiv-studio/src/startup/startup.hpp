#pragma once
// Start-up and autosave: the interface language and theme, the restored
// draft (or a new paper), the paper named by the page address, the sample
// class, then every 1.5 s the draft stored as its .zuvz bundle under
// "current" whenever the revision moved, written on the store's own thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/edit/bundle.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/store.hpp>
#include <kiv/ui/task.hpp>

#include "correct/intake.hpp"
#include "files/import.hpp"
#include "state/draft_stored.hpp"

namespace kiv::studio {

inline constexpr unsigned AUTOSAVE_PERIOD_MS = 1500;
// A stored draft above this size takes long enough to read for the status
// line to say that it is being restored.
inline constexpr std::uint64_t LARGE_DRAFT_BYTES = 32u << 20;

// The signals of the root that the start-up task writes.
struct StartupSignals {
    ui::Signal<bool> lang;
    ui::Signal<bool> dark;
    ui::Signal<WorkState> work;
    ui::Signal<Notice> notice;
    ui::Signal<bool> welcome;
    ui::Signal<bool> ready;
    ui::Signal<CorrectionSet> correction;
    ui::Signal<bool> tour;
    ui::Signal<DraftStored> saved;
    // The stored draft that could not be read, as it was stored, while it
    // has not been saved as a file.
    ui::Signal<std::optional<std::string>> unreadable;
    // The teacher's own correction while the sample class is open.
    ui::Signal<std::optional<CorrectionSet>> kept;
};

// What the store holds under "current": the draft it reads as, or the bytes
// that did not read (a damaged entry or a bundle the reader refuses; none for
// an empty entry or one that is not a file), or neither when nothing is
// there. An entry that is not a file (a folder, say) can be neither read nor
// written over: it is moved aside whole, under the first free name of
// "current.aside", "current.aside-2"..., so that the draft can be stored.
struct StoredDraft {
    std::optional<edit::LoadedDraft> loaded;
    std::optional<std::vector<std::uint8_t>> unreadable;
};
StoredDraft read_stored_draft(const ui::Store& store);
// The draft's bundle under "current", on disk when it returns true.
bool store_draft(const ui::Store& store, const edit::Draft& draft);

// Trimmed, lower-cased, starting with "fr".
bool tag_is_french(std::string_view tag);

// A same-origin path the `open` key may fetch: "/" first, not "//", no "..",
// only ASCII letters, digits and "-./_~".
bool is_open_path(std::string_view path);

// The whole start-up, then the autosave loop for the rest of the run.
ui::Task<void> run_startup(StartupSignals s);

// The unreadable stored draft offered as a file.
ui::Task<void> save_unreadable_draft(std::string stored, ui::Signal<std::optional<std::string>> unreadable);

}  // namespace kiv::studio
