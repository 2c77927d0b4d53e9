#pragma once
// The program's local storage and the saved files, as both programs use them:
// the writers of local storage (every key and value restricted to the storage
// characters), its reader, the stored keys of the player, and the save dialog
// with the safe file name it proposes. Local storage is the host's durable
// store (kiv/ui/store.hpp): a write is on disk when it returns.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/records.hpp"
#include "kiv/ui/host.hpp"
#include "kiv/ui/media.hpp"
#include "kiv/ui/task.hpp"

namespace kiv::player {

// ASCII letters, digits and + - . / = _ only (the empty text passes).
bool storable(std::string_view text);

// On disk when it returns true; a key or value that is not storable is never
// written, and a refused or failed write keeps the old value (false). An
// empty value removes the key.
bool local_storage_set(std::string_view key, std::string_view value);
// key + "-at" := the time in whole seconds since 1970.
bool local_storage_stamp(std::string_view key);
// Removes the key and key + "-at".
void local_storage_remove(std::string_view key);
// The stored value; none for an absent or empty value, a key that is not
// storable, an entry that does not read whole, or no store.
std::optional<std::string> local_storage_get(std::string_view key);
// The stored keys that start with the prefix, in byte order.
std::vector<std::string> local_storage_keys(std::string_view prefix);

inline constexpr std::string_view kThemeKey = "kiv-theme";
inline constexpr std::string_view kInProgressKey = "kiv-in-progress";
inline constexpr std::string_view kSessionKeyPrefix = "kiv-session-";
// Beside a session key: its stamp, the sealed copy handed in from it, and
// the mark that this copy was saved or shared (it reached the teacher).
inline constexpr std::string_view kStampSuffix = "-at";
inline constexpr std::string_view kCopySuffix = "-copy";
inline constexpr std::string_view kSavedSuffix = "-saved";

// Two lower-case hexadecimal digits per byte.
std::string hex_encode(std::span<const std::uint8_t> bytes);
// "kiv-session-" + hex(package id) + "-" + hex(UTF-8 of the name in full upper case).
std::string session_storage_key(const format::PackageId& package_id, std::string_view name);
// kiv-in-progress := key + "." + Base64(title); nothing when the key is not storable.
void mark_in_progress(std::string_view session_key, std::string_view title);

// One character out per character in: accented Latin letters folded to their
// base letter, ASCII letters, digits, '-' and '.' kept, everything else '_'.
std::string file_name_form(std::string_view name);

// MIME type from the ASCII-lower-cased text after the last '.';
// "application/octet-stream" when unknown or absent.
std::string_view mime_for_extension(std::string_view file_name);
// The bytes registered with the hosts as media of the type of the file's
// name; the page shows them by the returned reference's address.
ui::MediaRef register_media_file(std::string_view file_name, ui::MediaBytes bytes);
// The same for bytes inside a buffer `owner` keeps alive; nothing is copied.
ui::MediaRef register_media_file(std::string_view file_name, std::shared_ptr<const void> owner,
                                 std::span<const std::uint8_t> bytes);

// Offers the bytes (given as Base64) through the host's save dialog under the
// file-name form of `name`. Failed without a dialog when the Base64 does not
// decode; a failed write shows the page alert "The file could not be written
// there." Saved only when the file was written.
ui::Task<ui::SaveOutcome> save_file_as(std::string name, std::string base64);

}  // namespace kiv::player
