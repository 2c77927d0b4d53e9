#pragma once
// The structural edits of a paper. None fails: a change that cannot apply
// leaves the paper as it was and says so through its result (a flag, an absent
// value or a code). Ids compare byte for byte; an empty theme id is the group of
// theme-less questions. `up` always means towards the start of the list.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kiv/format/paper.hpp"

namespace kiv::edit {

enum class QuestionKind : std::uint8_t { Single = 0, Multiple = 1, TrueFalse = 2 };

enum class IdCheck : std::uint8_t { Empty = 0, BadCharacter = 1, Taken = 2, Accepted = 255 };

enum class Direction : bool { Down = false, Up = true };

// --- One question ------------------------------------------------------------

// Sets the n-th option's id (n from 1) to "<question id>-o<n>".
void renumber_options(format::Question& question);
// Appends an empty option, not marked correct.
void add_option(format::Question& question);
// An index past the end does nothing.
void remove_option(format::Question& question, std::size_t index);
// Swaps with the previous (Up) or next option. False past either end; the
// options are renumbered even then.
bool move_option(format::Question& question, std::size_t index, Direction direction);

// TrueFalse for a true/false pair, else Multiple for several correct options,
// else Single. The announced answer count plays no part.
QuestionKind question_kind(const format::Question& question);
// Single keeps only the first correct mark; Multiple keeps the marks; TrueFalse
// replaces the options by an unmarked true/false pair in the language ("Vrai"
// and "Faux" when it starts with "fr") unless they already are one. Always
// clears the announced answer count and renumbers.
void change_question_kind(format::Question& question, QuestionKind kind, std::string_view language);

// Empty, BadCharacter (Unicode white space or "|") or Accepted; never Taken.
IdCheck check_id(std::string_view id);

// --- Questions of a paper ----------------------------------------------------

// "<prefix>-<n>" ("q" for an empty prefix), n one more than the largest number
// any id of that form carries, then the first such id no question has.
std::string next_question_id(const format::Paper& paper, std::string_view prefix);
// After the last question of its theme, else before the first question of a
// theme declared after its own, else at the end. Checks nothing.
void insert_question(format::Paper& paper, format::Question question);
// Four empty options, no block; placed by insert_question. Returns the new id.
std::string new_question_in_theme(format::Paper& paper, std::string_view theme_id);
// Copies the first question with the id right after it under a fresh id.
std::optional<std::string> copy_question(format::Paper& paper, std::string_view id);
// Removes every question with the id; media files stay.
bool remove_question(format::Paper& paper, std::string_view id);
// Taken when another question has the new id; Accepted, with nothing changed,
// when no question has the current id.
IdCheck change_question_id(format::Paper& paper, std::string_view current_id, std::string_view new_id);
// Swaps with the nearest question of the same theme in that direction.
bool move_question(format::Paper& paper, std::string_view id, Direction direction);
// Moves the question to the end of the theme's questions.
bool move_question_to_theme(format::Paper& paper, std::string_view id, std::string_view theme_id);
// The drop of a dragged question: before `before` when that question is of the
// target theme, else as insert_question places it. False when nothing changed.
bool place_question(format::Paper& paper, std::string_view id, std::string_view theme_id,
                    std::optional<std::string_view> before);

// --- Themes ------------------------------------------------------------------

// Appends a theme whose id is the title's slug ("theme" when empty), with "-2",
// "-3", ... while taken, and whose title is the trimmed title. Returns the id.
std::string add_theme(format::Paper& paper, std::string_view title);
// Questions do not move.
bool move_theme(format::Paper& paper, std::string_view id, Direction direction);
// Refused while any question has the theme id.
bool remove_theme(format::Paper& paper, std::string_view id);

}  // namespace kiv::edit
