/*
 * Publishes the current draft: seals it on the worker thread, offers the package as a file, then
 * puts the result in the shared publication signal and a record of it in the store. The publishing
 * flag turns away a second start while the first waits. Failures become one line of text in
 * publish_error, and the focus then returns to the publish button; success moves it to the print
 * button. A later download offers the held bytes again without sealing anew.
 */
#include "publish/publish_task.hpp"

#include <expected>
#include <variant>

#include <kiv/crypto/kdf.hpp>
#include <kiv/crypto/random.hpp>
#include <kiv/edit/draft.hpp>
#include <kiv/ui/host.hpp>

#include "files/save.hpp"
#include "platform/bridges.hpp"
#include "publish/background.hpp"
#include "publish/identity_tasks.hpp"
#include "publish/published_record.hpp"
#include "publish/step_lists.hpp"

namespace kiv::studio {

namespace {
using Sealed = std::expected<publish::PublishedPackage, publish::PublishError>;

// A plain function builds the work: g++ 12 destroys a lambda's captures twice
// when the lambda is a temporary of a co_await expression.
OffThread<Sealed> sealing(IdentityHandle identity, edit::Draft draft, PublishChoice choice) {
    return off_thread<Sealed>([identity = std::move(identity), draft = std::move(draft), choice]() -> Sealed {
        return publish::prepare_and_seal_package(*identity, draft.paper, draft, publish_mode(choice),
                                                 end_code_request(choice), crypto::kPackageKdf,
                                                 crypto::os_random());
    });
}

}  // namespace

// Practice wins over the opening code: with both set the result is Practice, and opening_code only
// chooses between the two exam modes.
publish::PublishMode publish_mode(const PublishChoice& choice) {
    if (choice.practice) return publish::PublishMode::Practice;
    return choice.opening_code ? publish::PublishMode::ExamWithCode : publish::PublishMode::Exam;
}

// An end code ticked together with practice is ignored and gives Without.
publish::EndCode end_code_request(const PublishChoice& choice) {
    return !choice.practice && choice.end_code ? publish::EndCode::With : publish::EndCode::Without;
}

// Three errors, for example, add " (3)" to the text.
std::string errors_notice_text(const Texts& texts, std::size_t errors) {
    return std::string(texts[200]) + " (" + std::to_string(errors) + ")";
}

std::string publish_failure_text(const publish::PublishError& error, const Texts& texts) {
    if (const auto* count = std::get_if<publish::ErrorCount>(&error))
        return errors_notice_text(texts, count->errors.size());
    if (const auto* read = std::get_if<publish::Read>(&error))
        return fill_text(texts[TEXT_PUBLISH_MEDIA_MISSING], {{"path", read->path}});
    return std::string(texts[TEXT_PUBLISH_NOT_SEALED]) + " " + publish::fmt_publish_error(error);
}

ui::Task<void> publish_task(PublishSignals s, const Texts* texts) {
    // Holding the handle keeps this identity alive and the same through the waits below, even if
    // the signal changes.
    IdentityHandle identity = s.identity.peek();
    if (!identity || s.publishing.peek()) co_return;
    if (is_demo_identity(*identity)) {
        s.publish_error.set(std::string((*texts)[261]));
        co_return;
    }
    s.publishing.set(true);
    co_await pause_frame();
    const PublishChoice choice = s.choice.peek();
    // The paper as it is now: edits made while the package is sealed belong to
    // the next publication.
    edit::Draft draft = s.work.peek().draft;
    OffThread<Sealed> work = sealing(identity, draft, choice);
    Sealed sealed = co_await work;
    if (!sealed) {
        s.publish_error.set(publish_failure_text(sealed.error(), *texts));
        s.publishing.set(false);
        s.focus.set(PUBLISH_BUTTON_ID);
        co_return;
    }
    std::string file_name = edit::export_file_name(draft.paper, ".kivpack");
    const ui::SaveOutcome outcome = co_await offer_file(file_name, sealed->bytes);
    // The record and the summary both read sealed, so they are built before its contents are moved
    // into the publication; likewise file_name is copied here and moved there.
    PublishedRecord record{file_name, draft.paper.title, sealed->bytes};
    publish::PublishSummary summary = publish::published_summary(draft.paper, *sealed);
    s.publication.set(std::make_shared<const Publication>(
        Publication{std::move(*sealed), std::move(summary), std::move(file_name),
                    outcome == ui::SaveOutcome::Saved ? FileSaved::Yes : FileSaved::No}));
    s.publish_error.set(std::nullopt);
    // Lowered before the record is written, so the button does not wait for the disk. The result
    // of that write is ignored: the publication stays usable in this run even if the store fails.
    s.publishing.set(false);
    s.focus.set(PRINT_BUTTON_ID);
    // The record holds the whole package: written on the store's own thread.
    const std::string stored = encode_published(record);
    (void)co_await put_stored_bytes(KEY_PUBLISHED, std::vector<std::uint8_t>(stored.begin(), stored.end()));
}

ui::Task<void> download_package_again(ui::Signal<PublicationHandle> publication) {
    const PublicationHandle held = publication.peek();
    if (!held) co_return;
    const ui::SaveOutcome outcome = co_await offer_file(held->file_name, held->package.bytes);
    if (outcome != ui::SaveOutcome::Saved || held->saved == FileSaved::Yes) co_return;
    // Only when no newer publication took its place meanwhile.
    if (publication.peek() != held) co_return;
    // The held publication is const and shared, so the saved mark goes on a copy that then
    // replaces it in the signal.
    Publication saved = *held;
    saved.saved = FileSaved::Yes;
    publication.set(std::make_shared<const Publication>(std::move(saved)));
}

}  // namespace kiv::studio
