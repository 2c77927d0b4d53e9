/*
 * Brings the package and the copies into the correction, at the view's start, from chosen files
 * and on Start again. `correction_start_task` also fills the held record, from which the offer,
 * the title line and `start_again` work later. The changes made here go through one `update` of
 * the correction signal each, while a pick of several files is handed to `CorrectionIntake`.
 */
#include "correct/correct_tasks.hpp"

#include <algorithm>
#include <cstring>

#include <kiv/crypto/package.hpp>

#include "correct/batch_intake.hpp"
#include "platform/bridges.hpp"

namespace kiv::studio {

namespace {

// The length is tested first, so `memcmp` never reads past a short file. Only the prefix is
// checked; the rest may still fail to read.
bool is_package_bytes(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "KIVP", 4) == 0;
}

bool package_waits(const CorrectionSet& set) {
    return std::any_of(set.waiting.begin(), set.waiting.end(),
                       [](const WaitingFile& f) { return is_package_bytes(f.bytes); });
}

}  // namespace

HeldRecord hold_record(PublishedRecord record) {
    HeldRecord held{std::make_shared<const PublishedRecord>(std::move(record)), std::nullopt};
    // Reads the bytes through `held`, because `record` has already been moved from.
    if (const auto header = crypto::read_package_header(held.record->bytes))
        held.package_id = header->package_id;
    return held;
}

bool offers_record(const CorrectionSet& set, const HeldRecord& held) {
    if (!held.record) return false;
    // A held record whose header did not read has no id to compare, so it is still offered unless
    // a package waits.
    if (set.package && held.package_id && *held.package_id == set.package->package_id) return false;
    return !package_waits(set);
}

std::optional<std::string> paper_title_line(const CorrectionSet& set, const HeldRecord& held) {
    if (set.package) return set.package->paper.title;
    if (!held.record) return std::nullopt;
    for (const WaitingFile& f : set.waiting)
        if (is_package_bytes(f.bytes) && f.bytes == held.record->bytes) return held.record->title;
    return std::nullopt;
}

void add_chosen_file(const IntakeSignals& s, std::string name, std::vector<std::uint8_t> bytes) {
    // The local handle stays in place while the raw pointer taken from it is in use.
    const IdentityHandle identity = s.identity.peek();
    s.correction.update(
        [&](CorrectionSet& set) { add_correction_file(set, name, std::move(bytes), identity.get()); });
}

ui::Task<void> correction_start_task(IntakeSignals s, ui::Signal<PublicationHandle> publication,
                                     ui::Signal<HeldRecord> held) {
    std::optional<PublishedRecord> record;
    // A publication of this run wins, and the stored text is read only without one.
    if (const PublicationHandle p = publication.peek()) {
        record = PublishedRecord{p->file_name, p->summary.title, p->package.bytes};
    } else {
        const auto text = co_await get_stored_text("published");
        if (text) record = decode_published(*text);
    }
    if (!record) co_return;
    // Taken after the wait above, so an identity unlocked meanwhile counts.
    const IdentityHandle identity = s.identity.peek();
    // Has to come before the record is moved into `held`.
    s.correction.update([&](CorrectionSet& set) { use_last_published(set, *record, identity.get()); });
    held.set(hold_record(std::move(*record)));
}

ui::Task<void> chosen_files_task(IntakeSignals s, std::vector<ui::FileData> files) {
    // The page has read every chosen file whole by the time the change event
    // arrives.
    CorrectionIntake intake(IntakeTargets{s.correction, s.identity, s.notice, std::nullopt, s.lang},
                            files.size());
    for (ui::FileData& f : files) intake.add(std::move(f.name), std::move(f.bytes));
    ui::Task<void> finish = finish_intake(intake);
    co_await finish;
}

CorrectionSet start_again(const HeldRecord& held, const crypto::TeacherIdentity* identity) {
    CorrectionSet set;
    if (held.record) use_last_published(set, *held.record, identity);
    return set;
}

}  // namespace kiv::studio
