#pragma once
// One drop, paste or pick of files given to the correction, taken in as one
// change: the files are opened on worker threads as they arrive (the status
// line counts them: "Opening copies: 120 of 300"), then join the set in
// their arrival order in a single write, so that the class is analysed and
// its report drawn once for the whole lot.
//
// Where they go is fixed when the intake starts: while the sample class is
// open (`kept` holds the teacher's own correction) they wait unopened in the
// teacher's own set, out of reach of the sample's screen, and a notice says
// so; without an unlocked identity they wait in the set; else they are opened.
// The files that waited for the identity are opened the same way once it is
// unlocked, and leave the waiting list in the write that adds them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "correct/file_opening.hpp"
#include "correct/intake.hpp"
#include "files/import.hpp"
#include "publish/publication.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct IntakeTargets {
    ui::Signal<CorrectionSet> correction;
    ui::Signal<IdentityHandle> identity;
    ui::Signal<Notice> notice;
    // Only the page-wide listener passes it: the sample class's own screen
    // adds to the set it shows.
    std::optional<ui::Signal<std::optional<CorrectionSet>>> kept;
    Lang lang = Lang::En;
};

class CorrectionIntake {
  public:
    // `expected` is how many files the change brings (the progress line's
    // total until more arrive).
    CorrectionIntake(IntakeTargets targets, std::size_t expected);
    CorrectionIntake(const CorrectionIntake&) = delete;
    CorrectionIntake& operator=(const CorrectionIntake&) = delete;

    void add(std::string name, std::vector<std::uint8_t> bytes);
    std::size_t size() const;

    // Awaits the openings, then writes the set once (nothing when no file
    // was added). The intake's last use.
    friend ui::Task<void> finish_intake(CorrectionIntake& intake);
    friend ui::Task<void> open_waiting_files_task(IntakeTargets targets);

  private:
    void show_progress(std::size_t opened);

    IntakeTargets t_;
    std::size_t expected_;
    bool to_kept_;
    std::optional<FileOpening> opening_;  // when the identity is unlocked
    std::vector<WaitingFile> unopened_;   // else
    std::vector<WaitingMark> taken_;      // the set's waiting files being opened, if those are the files
    std::string progress_;                // the last progress line shown
    std::size_t shown_ = 0;               // the count it showed
};

ui::Task<void> finish_intake(CorrectionIntake& intake);

// Opens the files waiting in `targets.correction`, with the identity now
// unlocked, as one change; they stay on the waiting list until they join the
// set. Nothing without an identity or a waiting file; one opening at a time
// (a call while one runs returns at once). The files go back to the set they
// waited in, whatever `targets.kept` says.
ui::Task<void> open_waiting_files_task(IntakeTargets targets);

}  // namespace kiv::studio
