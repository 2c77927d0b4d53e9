#pragma once
// The player's interface texts: one static table per language, read by entry
// number, and the small language helpers (which language a tag names, which
// one to use for an opened paper, and the filling of "{name}" placeholders).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv::player {

enum class Lang : std::uint8_t { English = 0, French = 1 };

// Entry 0 is the decimal separator; 169 is the notice of a refused autosave.
inline constexpr std::size_t kPlayerTextCount = 180;

// A picked file that is no paper, named for what it is.
inline constexpr std::size_t TEXT_PICKED_EMPTY = 170;
inline constexpr std::size_t TEXT_PICKED_COPY = 171;
inline constexpr std::size_t TEXT_PICKED_IDENTITY = 172;
// The busy notice while a picked paper is being opened.
inline constexpr std::size_t TEXT_OPENING_PAPER = 173;
// The open form's heading.
inline constexpr std::size_t TEXT_OPEN_FORM_TITLE = 174;
// The name of a code block, which takes the focus to scroll it sideways:
// without a language, then with {language}.
inline constexpr std::size_t TEXT_CODE_BLOCK = 175;
inline constexpr std::size_t TEXT_CODE_BLOCK_IN = 176;
// The copy screen's warning when the store could not keep the sealed copy.
inline constexpr std::size_t TEXT_COPY_NOT_KEPT = 177;
// The window of a second start, while the player is already open.
inline constexpr std::size_t TEXT_ALREADY_OPEN = 178;
// The name of a display formula, which takes the focus to scroll it sideways.
inline constexpr std::size_t TEXT_FORMULA = 179;
using PlayerTexts = std::array<std::string_view, kPlayerTextCount>;

// Static for the program's life: a view taken from it never dangles.
const PlayerTexts& player_texts(Lang lang);

// "en" or "fr".
std::string_view lang_code(Lang lang);

// The tag, trimmed and ASCII-lower-cased, is at least two bytes and begins
// with "fr" (fr, FR-be, fra, french).
bool tag_is_french(std::string_view tag);

// The primary subtag, exactly two letters in any case: "fr" or "en"; none for
// anything else (fra, fr_FR, de, the empty text).
std::optional<Lang> lang_of_tag(std::string_view tag);

struct PaperLanguage {
    Lang lang = Lang::English;
    std::vector<Lang> offered;  // distinct, in the paper's order
    bool operator==(const PaperLanguage&) const = default;
};
// The current language when the paper offers it, else the paper's own `lang`
// when offered, else the first offered; with nothing offered, the paper's
// `lang` when recognised, else the current language.
PaperLanguage choose_paper_language(std::string_view paper_lang, const std::vector<std::string>& languages,
                                    Lang current);

using TemplateValues = std::vector<std::pair<std::string_view, std::string>>;
// Every "{name}" replaced by its value, pair after pair; no plural forms and no
// escaping. A placeholder without a pair stays as written.
std::string fill_template(std::string_view text, const TemplateValues& values);

}  // namespace kiv::player
