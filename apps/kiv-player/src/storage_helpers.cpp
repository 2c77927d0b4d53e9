/*
 * Keeps small texts in the program's store under a narrow character set, and builds the keys and
 * marker by which sessions are found again. Reads and writes are refused quietly when there is no
 * store or a character falls outside the set, so names are turned to hex and titles to Base64
 * before they get here. The rest turns free text into plain file names, picks media types by
 * extension, and saves Base64 content to a file.
 */
#include "kiv/player/storage.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "kiv/format/text.hpp"
#include "kiv/ui/base64.hpp"
#include "kiv/ui/eval.hpp"
#include "kiv/ui/store.hpp"

namespace kiv::player {

namespace {

// Covers hex, padded Base64, and the dash and dot that join the parts of keys and markers. Spaces,
// colons and bytes of accented letters are refused.
bool storable_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '/' || c == '=' || c == '_';
}

// One code point folds to exactly one ASCII letter. A ligature such as œ has no entry and ends up
// as an underscore.
struct Fold {
    char32_t from;
    char to;
};

// The folding of a file name, in the order of the rule: the six single
// letters first, then the fourteen groups.
constexpr Fold kFolds[] = {
    {U'Ý', 'Y'}, {U'Ÿ', 'Y'}, {U'ý', 'y'}, {U'ÿ', 'y'}, {U'Š', 'S'}, {U'š', 's'}, {U'Ž', 'Z'}, {U'ž', 'z'},
    {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'å', 'a'}, {U'ā', 'a'}, {U'ă', 'a'},
    {U'À', 'A'}, {U'Á', 'A'}, {U'Â', 'A'}, {U'Ã', 'A'}, {U'Ä', 'A'}, {U'Å', 'A'}, {U'Ā', 'A'}, {U'Ă', 'A'},
    {U'ç', 'c'}, {U'ć', 'c'}, {U'č', 'c'}, {U'Ç', 'C'}, {U'Ć', 'C'}, {U'Č', 'C'}, {U'è', 'e'}, {U'é', 'e'},
    {U'ê', 'e'}, {U'ë', 'e'}, {U'ē', 'e'}, {U'ě', 'e'}, {U'ę', 'e'}, {U'È', 'E'}, {U'É', 'E'}, {U'Ê', 'E'},
    {U'Ë', 'E'}, {U'Ē', 'E'}, {U'Ě', 'E'}, {U'Ę', 'E'}, {U'ì', 'i'}, {U'í', 'i'}, {U'î', 'i'}, {U'ï', 'i'},
    {U'ī', 'i'}, {U'Ì', 'I'}, {U'Í', 'I'}, {U'Î', 'I'}, {U'Ï', 'I'}, {U'Ī', 'I'}, {U'ñ', 'n'}, {U'ń', 'n'},
    {U'Ñ', 'N'}, {U'Ń', 'N'}, {U'ò', 'o'}, {U'ó', 'o'}, {U'ô', 'o'}, {U'õ', 'o'}, {U'ö', 'o'}, {U'ø', 'o'},
    {U'ō', 'o'}, {U'Ò', 'O'}, {U'Ó', 'O'}, {U'Ô', 'O'}, {U'Õ', 'O'}, {U'Ö', 'O'}, {U'Ø', 'O'}, {U'Ō', 'O'},
    {U'ù', 'u'}, {U'ú', 'u'}, {U'û', 'u'}, {U'ü', 'u'}, {U'ū', 'u'}, {U'ů', 'u'}, {U'Ù', 'U'}, {U'Ú', 'U'},
    {U'Û', 'U'}, {U'Ü', 'U'}, {U'Ū', 'U'}, {U'Ů', 'U'},
};

// Extensions are written in lower case without the dot, since the lookup lowers the file's
// extension before comparing.
struct Mime {
    std::string_view ext;
    std::string_view type;
};
constexpr Mime kMimes[] = {
    {"png", "image/png"},     {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
    {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"avif", "image/avif"},     {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},     {"oga", "audio/ogg"},   {"opus", "audio/ogg"},      {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},     {"flac", "audio/flac"}, {"weba", "audio/webm"},     {"mp4", "video/mp4"},
    {"ogv", "video/ogg"},     {"webm", "video/webm"}, {"mov", "video/quicktime"},
};

}  // namespace

// Empty text passes. The cast keeps bytes above 127 from being seen as negative.
bool storable(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return storable_byte(static_cast<unsigned char>(c)); });
}

// False stands for a missing store, a refused character or a failed write alike; nothing is
// escaped to make it fit.
bool local_storage_set(std::string_view key, std::string_view value) {
    const auto store = ui::store();
    if (!store || !storable(key) || !storable(value)) return false;
    return store->put_text(key, value);
}

// Records the current time in whole seconds as decimal text under the key plus the stamp suffix. A
// resumed session reads it back to charge the time the program was closed.
bool local_storage_stamp(std::string_view key) {
    if (!storable(key)) return false;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return local_storage_set(std::string(key) + std::string(kStampSuffix), std::to_string(now.count()));
}

// The stamp goes with its value, so that a later value under the same key is not measured against
// an old time.
void local_storage_remove(std::string_view key) {
    const auto store = ui::store();
    if (!store || !storable(key)) return;
    store->remove(key);
    store->remove(std::string(key) + std::string(kStampSuffix));
}

std::optional<std::string> local_storage_get(std::string_view key) {
    const auto store = ui::store();
    if (!store || !storable(key)) return std::nullopt;
    return store->get_text(key);
}

// Matches by prefix alone, so a session's stamp, copy and saved mark are listed beside it; a
// caller that wants only sessions must filter by suffix.
std::vector<std::string> local_storage_keys(std::string_view prefix) {
    std::vector<std::string> out;
    const auto store = ui::store();
    if (!store) return out;
    for (std::string& key : store->keys())
        if (key.starts_with(prefix)) out.push_back(std::move(key));
    return out;
}

std::string hex_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first: 0xAF gives "af", always two digits per byte.
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// The name is upper-cased first, so "Ana" and "ana" reach the same session, then written in hex so
// that spaces and accents become storable. "Ana" ends the key with "-414e41". Changing either step
// would leave sessions already stored under keys that are no longer looked up.
std::string session_storage_key(const format::PackageId& package_id, std::string_view name) {
    const std::string upper = format::to_upper(name);
    return std::string(kSessionKeyPrefix) + hex_encode(package_id) + "-" +
           hex_encode(std::span(reinterpret_cast<const std::uint8_t*>(upper.data()), upper.size()));
}

// There is one marker for the whole store, so marking a session replaces the one marked before.
// Base64 lets any title through the character set and adds no dot of its own to confuse the split.
void mark_in_progress(std::string_view session_key, std::string_view title) {
    if (!storable(session_key)) return;
    const std::string encoded =
        ui::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(title.data()), title.size()));
    local_storage_set(kInProgressKey, std::string(session_key) + "." + encoded);
}

// Works by code point, not by byte, so an accented letter gives one character: "Élève 1.kivres"
// becomes "Eleve_1.kivres". The loop has no step of its own and relies on next_code_point to
// advance pos.
std::string file_name_form(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const char32_t cp = format::next_code_point(name, pos);
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') || cp == '-' ||
            cp == '.') {
            out += static_cast<char>(cp);
            continue;
        }
        const auto fold =
            std::find_if(std::begin(kFolds), std::end(kFolds), [cp](const Fold& f) { return f.from == cp; });
        out += fold == std::end(kFolds) ? '_' : fold->to;
    }
    return out;
}

std::string_view mime_for_extension(std::string_view file_name) {
    // Only the last dot counts: "a.b.PNG" is looked up as "png". A name without a dot, or ending
    // in one, gets the generic type.
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string ext = format::ascii_lower(file_name.substr(dot + 1));
    for (const Mime& m : kMimes)
        if (m.ext == ext) return m.type;
    return "application/octet-stream";
}

ui::MediaRef register_media_file(std::string_view file_name, ui::MediaBytes bytes) {
    return ui::register_media(file_name, mime_for_extension(file_name), std::move(bytes));
}

// The span owns nothing, so the owner is handed on together with it.
ui::MediaRef register_media_file(std::string_view file_name, std::shared_ptr<const void> owner,
                                 std::span<const std::uint8_t> bytes) {
    return ui::register_media(file_name, mime_for_extension(file_name), std::move(owner), bytes);
}

// Both arguments are taken by value because the coroutine outlives the call. Text that is not
// Base64 returns Failed before any save is tried; the alert is shown only when the save itself
// fails.
ui::Task<ui::SaveOutcome> save_file_as(std::string name, std::string base64) {
    auto bytes = ui::base64_decode(base64);
    if (!bytes) co_return ui::SaveOutcome::Failed;
    const ui::SaveOutcome outcome = co_await ui::save_file(file_name_form(name), std::move(*bytes));
    if (outcome == ui::SaveOutcome::Failed)
        ui::run_script("window.alert('The file could not be written there.');");
    co_return outcome;
}

}  // namespace kiv::player
