#pragma once
// The sample class: the teacher demo paper in the editor, its package and 32
// fictional copies in the correction, and the tour over them. The teacher's
// own paper waits meanwhile in the store under "aside" (a .zuvz bundle in
// Base64), so that it outlives a restart, and the teacher's own correction
// waits in memory; leaving the tour gives both back.
//
// The copies are opened with the public demo identity, which is never kept:
// the studio's unlocked identity stays as it was, so nothing can be published
// with the demo identity, and files dropped during the tour wait for the
// teacher's own.
#include <expected>
#include <optional>
#include <string>

#include <kiv/edit/draft.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "correct/intake.hpp"
#include "files/import.hpp"
#include "publish/publication.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct SampleClass {
    edit::Draft draft;
    CorrectionSet correction;  // the package and the 32 copies, opened
};

// The same on every run. The error text is never shown.
std::expected<SampleClass, std::string> build_demo_class(Lang lang);

// The paper in the editor is a built-in one, or one the teacher changed but
// that still carries a built-in paper's title and language: replacing it
// loses nothing the teacher needs to be asked about.
bool is_sample_or_changed_sample(const edit::Draft& draft);

// The signals of the root the sample class tasks change.
struct TourSignals {
    ui::Signal<WorkState> work;
    ui::Signal<CorrectionSet> correction;
    ui::Signal<Notice> notice;
    ui::Signal<bool> tour;
    // The teacher's own correction while the sample class is open.
    ui::Signal<std::optional<CorrectionSet>> kept;
    bool operator==(const TourSignals&) const = default;
};

// Opens the sample class: asks before setting own work aside, builds the
// class, keeps the teacher's draft under "aside" and opens the tour. A
// refusal or a failure changes nothing; when the class cannot be built, a
// draft set aside earlier comes back unless own work is in the editor.
ui::Task<void> start_demo_task(TourSignals s, Lang lang);

// start_demo_task, then the welcome card closes whatever the outcome.
ui::Task<void> welcome_demo_task(TourSignals s, ui::Signal<bool> welcome, Lang lang);
void spawn_demo_task(TourSignals s, ui::Signal<bool> welcome, Lang lang);

// Leaves the tour: asks first unless the editor holds a sample paper, gives
// the set-aside draft back (deleting it from the store only once read) or a
// new paper, and the teacher's own correction with the files dropped during
// the tour still waiting (the Correct view opens them when it shows the
// class with an identity unlocked). A set-aside draft that cannot be read is
// offered as a file and stays in the store until it was saved.
ui::Task<void> leave_tour_task(TourSignals s, Lang lang);

}  // namespace kiv::studio
