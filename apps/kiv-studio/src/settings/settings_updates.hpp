#pragma once
// The working-state updates behind the settings page. Each writes one field of
// the paper from what its control reports and is an edit (load diagnostics
// emptied, revision + 1), also when it stores the same value again.
#include <string_view>

#include "state/work_state.hpp"
#include "write/paper_changes.hpp"

namespace kiv::studio {

void set_title(WorkState& w, std::string_view text);
void set_description(WorkState& w, std::string_view text);
void set_language(WorkState& w, std::string_view code);  // empty: not set
// While typing, the notes are kept as typed; once the field is left, blank
// lines and line ends at the end are dropped.
void set_notes(WorkState& w, std::string_view text, Typing typing);
void set_duration(WorkState& w, std::string_view text);
void set_penalty(WorkState& w, std::string_view text);
void set_unanswered_penalty(WorkState& w, std::string_view text);
void set_partial(WorkState& w, bool partial);
void set_shuffle_questions(WorkState& w, bool on);
void set_shuffle_options(WorkState& w, bool on);
void set_show_answer_count(WorkState& w, bool on);
void set_extra_time(WorkState& w, bool on);
void set_offered_language(WorkState& w, std::string_view code, bool offered);
// A theme titled `title` (the interface's "New theme"), its id made free.
void add_new_theme(WorkState& w, std::string_view title);

enum class ThemeField : std::uint8_t { Title, Course };
// The theme at that position; trimmed once the field is left.
void set_theme_field(WorkState& w, std::size_t position, ThemeField field, std::string_view text,
                     Typing typing);
void move_theme(WorkState& w, std::string_view id, edit::Direction direction);
// Refused while a question uses the theme.
void remove_theme(WorkState& w, std::string_view id);

}  // namespace kiv::studio
