#pragma once
// The small changes the question editor makes to the paper, each applied
// through the working state's edit_paper. A change finds the first question
// with the id (exact bytes); an unknown id, a position past the end or a block
// of another kind changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kiv/edit/operations.hpp"
#include "kiv/format/paper.hpp"

namespace kiv::studio {

// Level select: an unsigned whole number (optional "+", no trimming) below 6;
// anything else is level 0, not set.
std::uint8_t read_level(std::string_view value);
// Time input: trimmed, an unsigned 32-bit whole number; anything else is 0.
std::uint32_t read_seconds(std::string_view value);
// A code text as stored once its field is left: tabs as four spaces, no line
// feed at the end (carriage returns stay).
std::string settled_code(std::string_view typed);

// Which of the question's fields a text goes to.
enum class QuestionText : std::uint8_t { Rule, Review };
enum class OptionText : std::uint8_t { Text, Explanation };

void set_level(format::Paper& paper, std::string_view id, std::string_view value);
void set_seconds(format::Paper& paper, std::string_view id, std::string_view value);
void set_question_text(format::Paper& paper, std::string_view id, QuestionText field, std::string_view value);

// Swaps block i with its neighbour in that direction when there is one.
void move_block(format::Paper& paper, std::string_view id, std::size_t i, edit::Direction direction);
void set_block_text(format::Paper& paper, std::string_view id, std::size_t i, std::string_view text);
void set_media_alt(format::Paper& paper, std::string_view id, std::size_t i, std::string_view alt);
// The language as typed; `settle` trims it (the field was left).
enum class Typing : std::uint8_t { InProgress, Settled };
void set_code_language(format::Paper& paper, std::string_view id, std::size_t i, std::string_view language,
                       Typing typing);
void set_code_lines(format::Paper& paper, std::string_view id, std::size_t i, std::string_view lines);
// The code as typed, or `settled_code` of it once the field is left.
void set_code_text(format::Paper& paper, std::string_view id, std::size_t i, std::string_view code,
                   Typing typing);

void set_option_text(format::Paper& paper, std::string_view id, std::size_t i, OptionText field,
                     std::string_view value);
void move_option(format::Paper& paper, std::string_view id, std::size_t i, edit::Direction direction);
void remove_option(format::Paper& paper, std::string_view id, std::size_t i);
void add_option(format::Paper& paper, std::string_view id);

// The language of the last code block of the paper, in paper and block order;
// empty without any.
std::string last_code_language(const format::Paper& paper);

// Questions listed in the group without a theme: an empty theme id, or one that
// names no theme of the paper.
bool is_outside_themes(const format::Paper& paper, const format::Question& question);

}  // namespace kiv::studio
