/*
 * Turns the values reported by the settings controls into changes of the paper held by the working
 * state. Every function passes a lambda to edit_settings, which hands it the Paper to change. Text
 * that needs parsing or tidying is converted inside the lambda, while flags and plain strings are
 * stored directly. Theme additions, moves and removals are left to the edit functions, which take
 * an existing theme by its id; only the title and course fields address a theme by position.
 */
#include "settings/settings_updates.hpp"

#include "kiv/format/text.hpp"
#include "settings/field_values.hpp"

namespace kiv::studio {

using format::Paper;

void set_title(WorkState& w, std::string_view text) {
    w.edit_settings([&](Paper& p) { p.title = text; });
}

void set_description(WorkState& w, std::string_view text) {
    w.edit_settings([&](Paper& p) { p.description = description_text(text); });
}

void set_language(WorkState& w, std::string_view code) {
    w.edit_settings([&](Paper& p) { p.lang = code; });
}

void set_notes(WorkState& w, std::string_view text, Typing typing) {
    // Unsettled text must stay as typed: tidying it now would take away the line end just entered,
    // before the next line is begun.
    w.edit_settings(
        [&](Paper& p) { p.notes = typing == Typing::Settled ? notes_text(text) : std::string(text); });
}

void set_duration(WorkState& w, std::string_view text) {
    w.edit_settings([&](Paper& p) { p.duration = parse_whole_number(text); });
}

void set_penalty(WorkState& w, std::string_view text) {
    w.edit_settings([&](Paper& p) { p.penalty = parse_penalty(text); });
}

void set_unanswered_penalty(WorkState& w, std::string_view text) {
    w.edit_settings([&](Paper& p) { p.unanswered_penalty = parse_penalty(text); });
}

void set_partial(WorkState& w, bool partial) {
    w.edit_settings([&](Paper& p) { p.partial = partial; });
}

void set_shuffle_questions(WorkState& w, bool on) {
    w.edit_settings([&](Paper& p) { p.shuffle_questions = on; });
}

void set_shuffle_options(WorkState& w, bool on) {
    w.edit_settings([&](Paper& p) { p.shuffle_options = on; });
}

void set_show_answer_count(WorkState& w, bool on) {
    w.edit_settings([&](Paper& p) { p.show_answer_count = on; });
}

void set_extra_time(WorkState& w, bool on) {
    w.edit_settings([&](Paper& p) { p.extra_time = on; });
}

void set_offered_language(WorkState& w, std::string_view code, bool offered) {
    w.edit_settings([&](Paper& p) { set_offered(p.languages, code, offered); });
}

void add_new_theme(WorkState& w, std::string_view title) {
    w.edit_settings([&](Paper& p) { edit::add_theme(p, title); });
}

void set_theme_field(WorkState& w, std::size_t position, ThemeField field, std::string_view text,
                     Typing typing) {
    w.edit_settings([&](Paper& p) {
        // A position past the end changes nothing: with two themes, 2 is refused. The return
        // leaves only the lambda, not edit_settings.
        if (position >= p.themes.size()) return;
        auto& th = p.themes[position];
        (field == ThemeField::Title ? th.title : th.course) =
            typing == Typing::Settled ? format::trim(text) : text;
    });
}

void move_theme(WorkState& w, std::string_view id, edit::Direction direction) {
    w.edit_settings([&](Paper& p) { edit::move_theme(p, id, direction); });
}

void remove_theme(WorkState& w, std::string_view id) {
    w.edit_settings([&](Paper& p) { edit::remove_theme(p, id); });
}

}  // namespace kiv::studio
