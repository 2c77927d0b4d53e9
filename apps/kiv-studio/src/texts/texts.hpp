#pragma once
// The studio's interface texts: one static record per language, read by
// index (`texts[52]` is "Saved on this computer"), with the correction
// screen's texts (`texts.correct()[n]`) and the sample class's
// (`texts.tour()[n]`) in two sub-records, and `fill_text`, the formatter
// of their "{name}" placeholders and "{name:singular|plural}" forms.
//
// Components keep a `const Texts*` among their props: the records are
// static, so two pointers are equal exactly when the records are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kiv::studio {

enum class Lang : std::uint8_t { En = 0, Fr = 1 };

// Entries 0 to 254 are the tables' own; the studio adds:
//   255 the stored draft could not be read (kept as it was),
//   256 the button that saves that draft as a file,
//   257 a media file refused because the bundle could not hold it,
//   258 an identity file whose save was cancelled or failed,
//   259 a package whose save was cancelled or failed,
//   260 the question before another identity replaces the one kept,
//   261 the sample class's public identity refused,
//   262 a bank of a known format from which no question could be taken,
//   263 the notes of a notice beyond the first few,
//   264 the name of the status line under the tool bar,
//   265 the status line while a large stored draft is being restored,
//   266 the status line while large media picked for a question reach the program,
//   267 the status line while the draft could not be stored on this computer,
//   268 and 269 what the Publish and the Correct views take of a drop, for a file they do not,
//   270 a dropped or pasted file that never reached the program,
//   271 a publication refused because a media file the paper names is missing,
//   272 a publication whose sealing failed (the sealed-file layer's reason follows),
//   273 a kept identity that does not read as an identity file,
//   274 the window of a second start, while the studio is already open.
inline constexpr std::size_t TEXT_EMPTY_BANK = 262;
inline constexpr std::size_t TEXT_MORE_NOTES = 263;
inline constexpr std::size_t TEXT_STATUS_LINE = 264;
inline constexpr std::size_t TEXT_RESTORING_DRAFT = 265;
inline constexpr std::size_t TEXT_ADDING_MEDIA = 266;
inline constexpr std::size_t TEXT_DRAFT_NOT_SAVED = 267;
inline constexpr std::size_t TEXT_DROP_ON_PUBLISH = 268;
inline constexpr std::size_t TEXT_DROP_ON_CORRECT = 269;
inline constexpr std::size_t TEXT_FILE_NOT_HANDED_OVER = 270;
inline constexpr std::size_t TEXT_PUBLISH_MEDIA_MISSING = 271;
inline constexpr std::size_t TEXT_PUBLISH_NOT_SEALED = 272;
inline constexpr std::size_t TEXT_KEPT_IDENTITY_DAMAGED = 273;
inline constexpr std::size_t TEXT_ALREADY_OPEN = 274;
inline constexpr std::size_t TEXT_COUNT = 275;
inline constexpr std::size_t CORRECT_TEXT_COUNT = 123;

// Correction entries the studio adds after the tables' own 0 to 113.
inline constexpr std::size_t CORRECT_OPENING_COPIES = 114;   // progress of a drop or a pick
inline constexpr std::size_t CORRECT_COPIES_LEFT_OUT = 115;  // the copies line when some are of another paper
inline constexpr std::size_t CORRECT_KEPT_FOR_TOUR = 116;    // files given while the sample class is open
inline constexpr std::size_t CORRECT_MARKS_PAGE = 117;       // which rows of the marks table are shown
inline constexpr std::size_t CORRECT_MARKS_PREVIOUS = 118;
inline constexpr std::size_t CORRECT_MARKS_NEXT = 119;
inline constexpr std::size_t CORRECT_ANOMALIES_PAGE = 120;  // which lines of the anomaly list are shown
inline constexpr std::size_t CORRECT_ANOMALIES_PREVIOUS = 121;
inline constexpr std::size_t CORRECT_ANOMALIES_NEXT = 122;
inline constexpr std::size_t TOUR_TEXT_COUNT = 27;

// Runs of entries read as arrays, by their first entry.
inline constexpr std::size_t LEVEL_NAMES = 106;         // 106 + level, levels 0 to 5
inline constexpr std::size_t HOW_STUDENTS_STEPS = 221;  // the four steps of the Publish screen
inline constexpr std::size_t ROOM_SHEET_STEPS = 247;    // the four steps of the room sheet

struct CorrectTexts {
    std::array<std::string_view, CORRECT_TEXT_COUNT> entries;
    std::string_view operator[](std::size_t i) const { return entries[i]; }
};

struct TourTexts {
    std::array<std::string_view, TOUR_TEXT_COUNT> entries;
    std::string_view operator[](std::size_t i) const { return entries[i]; }
};

struct Texts {
    std::array<std::string_view, TEXT_COUNT> entries;
    const CorrectTexts* correct_texts;
    const TourTexts* tour_texts;
    Lang lang;

    std::string_view operator[](std::size_t i) const { return entries[i]; }
    const CorrectTexts& correct() const { return *correct_texts; }
    const TourTexts& tour() const { return *tour_texts; }
    bool french() const { return lang == Lang::Fr; }
};

// The record of a language.
const Texts& texts_for(Lang lang);
inline const Texts& texts_for_french(bool french) {
    return texts_for(french ? Lang::Fr : Lang::En);
}

// Every entry of both records and of their sub-records, and the language.
bool texts_equal(const Texts& a, const Texts& b);

// The address of the program's web site, without a trailing slash; empty
// when there is none (the help links are then not drawn).
std::string_view site_address();

using TextPair = std::pair<std::string_view, std::string_view>;

// For each (name, value) in order: every "{name}" becomes the value, then each
// "{name:singular|plural}" becomes the singular when the value, trimmed, is
// the unsigned integer 1 ("+1" and "01" too), else the plural (everything after
// the first "|"; a form without "|" gives its inner text either way). Marks
// that cannot be resolved stay as they are; never fails.
std::string fill_text(std::string_view tmpl, std::initializer_list<TextPair> pairs);
// The same with pairs gathered at run time.
std::string fill_text(std::string_view tmpl, std::span<const TextPair> pairs);

}  // namespace kiv::studio
