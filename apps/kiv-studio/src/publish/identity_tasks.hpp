#pragma once
// The steps behind the identity card: the identity kept on this computer, a
// chosen .kivid, unlocking, creating, forgetting and offering a new file
// again. The key derivations run on a thread of their own while the page
// shows "Encrypting...", so a file asking for the heaviest settings its
// format allows never freezes the window.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/crypto/identity.hpp>
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>
#include <kiv/ui/task.hpp>

#include "publish/publication.hpp"
#include "shell/focus.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

inline constexpr const char* KEY_IDENTITY = "identity";  // Base64 of the sealed .kivid
inline constexpr const char* IDENTITY_FILE_NAME = "teacher.kivid";
inline constexpr const char* IDENTITY_TITLE_ID = "identity-title";  // the card's heading

using Bytes = std::vector<std::uint8_t>;

struct CreatedFile {
    Bytes bytes;
    FileSaved saved = FileSaved::No;
    bool operator==(const CreatedFile&) const = default;
};

// Where the identity file to unlock came from: a damaged kept one is named
// as such, while a chosen file that does not open may simply be another file.
enum class IdentitySource : std::uint8_t { Chosen = 0, Kept = 1 };

struct IdentityFileBytes {
    Bytes bytes;
    IdentitySource source = IdentitySource::Chosen;
    bool operator==(const IdentityFileBytes&) const = default;
};

// One card's own state, shared with its forms and their tasks.
struct CardState {
    ui::Signal<std::optional<IdentityFileBytes>> identity_file;
    ui::Signal<bool> kept_in_browser;
    // The kept identity does not read as an identity file: named damaged,
    // with the way to forget it, and no unlock form for it.
    ui::Signal<bool> kept_damaged;
    ui::Signal<bool> create_another;
    ui::Signal<std::optional<CreatedFile>> created_file;
    // Once unlocked or created, the forms go: the card's heading takes the focus.
    FocusRequest focus;
    bool operator==(const CardState&) const = default;
};

// The forms' own state.
struct FormState {
    ui::Signal<std::string> unlock_phrase;
    ui::Signal<std::string> new_phrase;
    ui::Signal<std::string> new_phrase_again;
    ui::Signal<bool> busy;
    ui::Signal<std::optional<std::string>> error_text;
    ui::Signal<bool> keep_in_browser;
    bool operator==(const FormState&) const = default;
};

// The sample class's identity is public: it never signs nor opens the
// teacher's own files.
bool is_demo_identity(const crypto::TeacherIdentity& identity);

// What the create form's checks say of the two phrases before any key is
// derived: none when they pass.
enum class PhraseCheck : std::uint8_t { Pass = 0, FocusSecond = 1, Differ = 2, TooShort = 3 };
PhraseCheck check_new_phrases(const std::string& phrase, const std::string& again);

// Whether the bytes read as an identity file (framing only, no phrase): a
// kept identity that does not can never be unlocked, and is named damaged.
bool reads_as_identity_file(std::span<const std::uint8_t> bytes);

// The error line of an unlock that failed. Only WrongSecret is a wrong phrase
// (or an altered byte, which the sealed field cannot tell from one); any
// other error of the kept identity names it damaged
// (TEXT_KEPT_IDENTITY_DAMAGED), and a chosen file gets text 225, which says
// it may be no identity file.
std::string_view unlock_failure_text(const crypto::CryptoError& error, IdentitySource source,
                                     const Texts& texts);

ui::Task<void> load_stored_identity(CardState card);
ui::Task<void> load_identity_file_task(std::vector<ui::FileData> files, CardState card);
ui::Task<void> unlock_identity_task(CardState card, FormState form, ui::Signal<IdentityHandle> unlocked,
                                    const Texts* texts);
ui::Task<void> create_identity_task(CardState card, FormState form, ui::Signal<IdentityHandle> unlocked,
                                    const Texts* texts);
ui::Task<void> forget_identity_task(CardState card);
ui::Task<void> download_identity_again(Bytes bytes, CardState card);

}  // namespace kiv::studio
