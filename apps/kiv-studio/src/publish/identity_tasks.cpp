/*
 * Carries out the loading, unlocking, creating, forgetting and saving of a teacher identity as
 * coroutines that report through the signals of the card and its forms. Unlocking and creating
 * share one course: check the input and the busy flag, raise the flag, let the page paint, await
 * the key work on the worker thread, deal with the store, then set the shared identity signal.
 * Both clear the typed phrases and lower the flag at the end, whether the key work succeeded or
 * not.
 */
#include "publish/identity_tasks.hpp"

#include <expected>

#include <kiv/crypto/kdf.hpp>
#include <kiv/crypto/random.hpp>
#include <kiv/demo/rng.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/ui/eval.hpp>
#include <kiv/ui/host.hpp>

#include "files/save.hpp"
#include "platform/bridges.hpp"
#include "publish/background.hpp"

namespace kiv::studio {

namespace {

using Opened = std::expected<crypto::TeacherIdentity, crypto::CryptoError>;

// Carries the new identity next to its sealed file, so that creating need not open the file again;
// file holds an error when sealing failed.
struct Created {
    crypto::TeacherIdentity identity;
    std::expected<Bytes, crypto::CryptoError> file;
};

// The fingerprint of the identity kept on this computer, read from the file's
// public keys alone; none when nothing readable is kept.
ui::Task<std::optional<std::string>> kept_fingerprint() {
    const auto text = co_await get_stored_text(KEY_IDENTITY);
    if (!text) co_return std::nullopt;
    const auto bytes = format::base64_decode(*text);
    if (!bytes) co_return std::nullopt;
    const auto file = crypto::read_identity_file(*bytes);
    if (!file) co_return std::nullopt;
    co_return crypto::teacher_fingerprint(file->signing_public_key, file->seal_public_key);
}

// Plain functions build the work: g++ 12 destroys a lambda's captures twice
// when the lambda is a temporary of a co_await expression.
OffThread<Opened> opening(Bytes bytes, std::string phrase) {
    return off_thread<Opened>([bytes = std::move(bytes), phrase = std::move(phrase)]() -> Opened {
        return crypto::open_identity(bytes, phrase);
    });
}

OffThread<Created> creation(std::string phrase) {
    return off_thread<Created>([phrase = std::move(phrase)]() -> Created {
        crypto::TeacherIdentity identity = crypto::generate_identity(crypto::os_random());
        auto file = crypto::seal_identity(identity, phrase, crypto::kIdentityKdf);
        return Created{std::move(identity), std::move(file)};
    });
}

}  // namespace

// Compares public keys only, and both must match; the demo identity is built on the first call and
// kept for later ones.
bool is_demo_identity(const crypto::TeacherIdentity& identity) {
    static const crypto::TeacherIdentity demo = demo::public_demo_identity();
    return identity.signing_public_key == demo.signing_public_key &&
           identity.seal_public_key == demo.seal_public_key;
}

// The order of the checks decides the answer. "abc" with an empty second field gives FocusSecond
// and not Differ, "abc" with "abd" gives Differ, and two empty fields are equal, so they go on to
// the passphrase check.
PhraseCheck check_new_phrases(const std::string& phrase, const std::string& again) {
    if (again.empty() && !phrase.empty()) return PhraseCheck::FocusSecond;
    if (phrase != again) return PhraseCheck::Differ;
    // Counted as sealing counts it, once trimmed: a phrase of spaces around a
    // short word is refused here with its message rather than silently.
    if (!crypto::check_passphrase(phrase)) return PhraseCheck::TooShort;
    return PhraseCheck::Pass;
}

bool reads_as_identity_file(std::span<const std::uint8_t> bytes) {
    return crypto::read_identity_file(bytes).has_value();
}

std::string_view unlock_failure_text(const crypto::CryptoError& error, IdentitySource source,
                                     const Texts& texts) {
    if (source == IdentitySource::Kept && error.kind != crypto::CryptoErrorKind::WrongSecret)
        return texts[TEXT_KEPT_IDENTITY_DAMAGED];
    return texts[225];
}

ui::Task<void> load_stored_identity(CardState card) {
    if (card.identity_file.peek()) co_return;
    const auto text = co_await get_stored_text(KEY_IDENTITY);
    // Looked at again after the wait: a file chosen while the store was being read must not be
    // replaced by the kept one.
    if (!text || card.identity_file.peek()) co_return;
    // A kept text that is not even Base64 is a damaged identity too: kept as
    // no bytes, it is named damaged and can be forgotten.
    auto bytes = format::base64_decode(*text);
    IdentityFileBytes kept{bytes ? std::move(*bytes) : Bytes{}, IdentitySource::Kept};
    // Set before identity_file, so that a kept file is not offered for unlocking before it is
    // known whether it reads.
    card.kept_damaged.set(!reads_as_identity_file(kept.bytes));
    card.identity_file.set(std::move(kept));
    card.kept_in_browser.set(true);
}

ui::Task<void> load_identity_file_task(std::vector<ui::FileData> files, CardState card) {
    // An empty list changes nothing: the file loaded before stays.
    if (files.empty()) co_return;
    card.identity_file.set(IdentityFileBytes{std::move(files.front().bytes), IdentitySource::Chosen});
}

ui::Task<void> unlock_identity_task(CardState card, FormState form, ui::Signal<IdentityHandle> unlocked,
                                    const Texts* texts) {
    if (!card.identity_file.peek() || form.busy.peek()) co_return;
    // Source and bytes are copied before the first wait, because another file may be chosen during
    // the key work. The error text and the stored copy then still belong to the file that was
    // opened.
    const IdentitySource source = card.identity_file.peek()->source;
    Bytes bytes = card.identity_file.peek()->bytes;
    form.busy.set(true);
    co_await pause_frame();
    // A named local keeps the awaitable in the coroutine's frame until the result arrives; its
    // destructor clears the awaiter, and the result would be dropped.
    OffThread<Opened> work = opening(bytes, form.unlock_phrase.peek());
    Opened opened = co_await work;
    if (!opened) {
        form.error_text.set(std::string(unlock_failure_text(opened.error(), source, *texts)));
    } else if (is_demo_identity(*opened)) {
        form.error_text.set(std::string((*texts)[261]));
    } else {
        if (form.keep_in_browser.peek()) {
            // Another identity kept here is replaced only when the teacher says so:
            // the copies of its papers open with it alone.
            const auto kept = co_await kept_fingerprint();
            bool keep = true;
            // No readable kept identity, or one with the same fingerprint, is overwritten without
            // asking. A different one needs a yes, and since ask_confirm gives false on any
            // failure, it then stays.
            if (kept && *kept != crypto::teacher_fingerprint(*opened))
                keep = co_await ask_confirm(std::string((*texts)[260]));
            if (keep) {
                const bool stored = co_await put_stored_text(KEY_IDENTITY, format::base64_encode(bytes));
                if (stored) card.kept_damaged.set(false);
            }
        }
        // Reached whatever the answer above was: a no only skips the store, and the identity is
        // still unlocked for this run.
        unlocked.set(std::make_shared<const crypto::TeacherIdentity>(std::move(*opened)));
        card.focus.set(IDENTITY_TITLE_ID);
        form.error_text.set(std::nullopt);
    }
    form.unlock_phrase.set("");
    form.busy.set(false);
}

ui::Task<void> create_identity_task(CardState card, FormState form, ui::Signal<IdentityHandle> unlocked,
                                    const Texts* texts) {
    if (form.busy.peek()) co_return;
    // Checked before busy is raised, so the early returns have no flag to lower, and no key is
    // derived for phrases that fail.
    switch (check_new_phrases(form.new_phrase.peek(), form.new_phrase_again.peek())) {
        case PhraseCheck::FocusSecond:
            ui::run_script("document.getElementById('new-pass-2')?.focus();");
            co_return;
        case PhraseCheck::Differ:
            form.error_text.set(std::string((*texts)[226]));
            co_return;
        case PhraseCheck::TooShort:
            form.error_text.set(std::string((*texts)[227]));
            co_return;
        case PhraseCheck::Pass:
            break;
    }
    form.busy.set(true);
    co_await pause_frame();
    OffThread<Created> work = creation(form.new_phrase.peek());
    Created created = co_await work;
    if (!created.file) {
        form.error_text.set(std::string((*texts)[227]));
    } else {
        Bytes bytes = *created.file;
        const ui::SaveOutcome outcome = co_await offer_file(IDENTITY_FILE_NAME, bytes);
        if (form.keep_in_browser.peek()) {
            const bool stored = co_await put_stored_text(KEY_IDENTITY, format::base64_encode(bytes));
            if (stored) card.kept_damaged.set(false);
        }
        // Set before the identity signal, so the card finds the new file when it leaves the forms.
        // A save that did not happen still unlocks the identity; FileSaved::No then makes the card
        // show its alert beside the save button.
        card.created_file.set(CreatedFile{
            std::move(bytes), outcome == ui::SaveOutcome::Saved ? FileSaved::Yes : FileSaved::No});
        unlocked.set(std::make_shared<const crypto::TeacherIdentity>(std::move(created.identity)));
        card.focus.set(IDENTITY_TITLE_ID);
        form.error_text.set(std::nullopt);
    }
    form.new_phrase.set("");
    form.new_phrase_again.set("");
    form.busy.set(false);
}

ui::Task<void> forget_identity_task(CardState card) {
    (void)co_await put_stored_text(KEY_IDENTITY, "");
    card.identity_file.set(std::nullopt);
    card.kept_in_browser.set(false);
    card.kept_damaged.set(false);
    // With nothing kept the create column shows without this flag; lowering it makes the column
    // start hidden again once an identity is next found kept.
    card.create_another.set(false);
}

ui::Task<void> download_identity_again(Bytes bytes, CardState card) {
    const ui::SaveOutcome outcome = co_await offer_file(IDENTITY_FILE_NAME, bytes);
    if (outcome != ui::SaveOutcome::Saved) co_return;
    // The signal may hold another created file by the time the dialog closes, so only a file with
    // the same bytes is marked as saved.
    card.created_file.update([&](std::optional<CreatedFile>& f) {
        if (f && f->bytes == bytes) f->saved = FileSaved::Yes;
    });
}

}  // namespace kiv::studio
