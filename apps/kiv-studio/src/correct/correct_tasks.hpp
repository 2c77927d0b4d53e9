#pragma once
// How files reach the correction from the Correct view: its start (the
// package published in this run, else the one remembered under
// "published"), its two file inputs, the offer of the last publication and
// Start again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kiv/format/records.hpp>
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "correct/intake.hpp"
#include "files/import.hpp"
#include "publish/publication.hpp"
#include "publish/published_record.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// The last publication as the view found it, with its package id read once
// from the header (none when the header does not read).
struct HeldRecord {
    std::shared_ptr<const PublishedRecord> record;
    std::optional<format::PackageId> package_id;
    bool operator==(const HeldRecord&) const = default;
};
HeldRecord hold_record(PublishedRecord record);

// Whether the Correct view offers "Use the last paper published": not while
// the set's package is that record's, nor while a package waits.
bool offers_record(const CorrectionSet& set, const HeldRecord& held);

// "Paper: {title}" of the set's package; of the record only while the
// waiting package is the record's own.
std::optional<std::string> paper_title_line(const CorrectionSet& set, const HeldRecord& held);

struct IntakeSignals {
    ui::Signal<CorrectionSet> correction;
    ui::Signal<IdentityHandle> identity;
    ui::Signal<Notice> notice;
    Lang lang = Lang::En;
    bool operator==(const IntakeSignals&) const = default;
};

// add_correction_file with the identity unlocked at this moment.
void add_chosen_file(const IntakeSignals& s, std::string name, std::vector<std::uint8_t> bytes);

ui::Task<void> correction_start_task(IntakeSignals s, ui::Signal<PublicationHandle> publication,
                                     ui::Signal<HeldRecord> held);
// The files of one pick, opened off the window's thread and added as one
// change, in the dialog's order.
ui::Task<void> chosen_files_task(IntakeSignals s, std::vector<ui::FileData> files);

// A new set holding only the last publication's package, if any.
CorrectionSet start_again(const HeldRecord& held, const crypto::TeacherIdentity* identity);

}  // namespace kiv::studio
