// The settings page's updates of the working state.
#include <gtest/gtest.h>

#include "kiv/edit/paper.hpp"
#include "settings/settings_updates.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

// Applies the settings updates to a working state and checks the paper, the revision and the load
// diagnostics afterwards. The starting state holds one theme, theme-1, that a question uses, and
// one load diagnostic, so a refused removal and the clearing of diagnostics can both be seen.
// Updates take text as typed and convert it before storing it. For text fields the Typing argument
// decides whether the raw text is kept or tidied, so a settled update must follow the ones made
// while typing.
WorkState fresh() {
    auto w = new_work_state(edit::new_paper("New paper", "en"), {format::Diagnostic{}});
    return w;
}

// These updates leave the paper as it was: same values, a first theme that cannot move up, a theme
// in use, a row that does not exist. Each must still raise the revision by exactly one and leave
// no load diagnostics.
TEST(SettingsUpdates, EveryUpdateIsAnEditEvenWhenNothingChanges) {
    auto w = fresh();
    const std::function<void(WorkState&)> updates[] = {
        [](WorkState& x) { set_title(x, "New paper"); },
        [](WorkState& x) { set_penalty(x, "0"); },
        [](WorkState& x) { set_partial(x, false); },
        [](WorkState& x) { move_theme(x, "theme-1", edit::Direction::Up); },
        [](WorkState& x) { remove_theme(x, "theme-1"); },  // in use: refused
        [](WorkState& x) { set_theme_field(x, 9, ThemeField::Title, "no such row", Typing::Settled); },
    };
    // A copy, not a reference, or the final comparison would set the paper against itself.
    const auto paper = w.draft.paper;
    std::uint64_t revision = w.revision;
    for (const auto& u : updates) {
        u(w);
        EXPECT_EQ(w.revision, ++revision);
        EXPECT_TRUE(w.load_diagnostics.empty());
    }
    EXPECT_EQ(w.draft.paper, paper);
}

TEST(SettingsUpdates, FieldsAsTheyAreRead) {
    auto w = fresh();
    set_description(w, "a\nb");
    set_notes(w, "a\r\n\r\n  \r\nb\r\n", Typing::InProgress);
    EXPECT_EQ(w.draft.paper.notes, "a\r\n\r\n  \r\nb\r\n");  // as typed while typing
    // The same text again, now settled: blank lines and carriage returns go, leaving "a\nb".
    set_notes(w, "a\r\n\r\n  \r\nb\r\n", Typing::Settled);
    set_duration(w, " 90 ");
    set_penalty(w, "0,5");
    set_unanswered_penalty(w, "0.25");
    set_language(w, "de");
    set_offered_language(w, "fr", true);
    set_offered_language(w, "en", true);
    set_shuffle_questions(w, false);
    set_extra_time(w, false);
    const auto& p = w.draft.paper;
    EXPECT_EQ(p.description, "a b");
    EXPECT_EQ(p.notes, "a\nb");
    EXPECT_EQ(p.duration, 90u);
    EXPECT_EQ(p.penalty, 0.5f);
    EXPECT_EQ(p.unanswered_penalty, 0.25f);
    EXPECT_EQ(p.lang, "de");
    EXPECT_EQ(p.languages, (std::vector<std::string>{"fr", "en"}));
    EXPECT_FALSE(p.shuffle_questions);
    EXPECT_FALSE(p.extra_time);
    // Text that is no whole number replaces the earlier 90 with 0; the old value is not kept.
    set_duration(w, "1.5");
    EXPECT_EQ(w.draft.paper.duration, 0u);
    set_language(w, "");
    EXPECT_EQ(w.draft.paper.lang, "");
}

TEST(SettingsUpdates, ThemesAddedRenamedAndRemovedWhenUnused) {
    auto w = fresh();
    add_new_theme(w, "New theme");
    add_new_theme(w, "New theme");
    // A reference into the state, so the later updates show through it without reading the list
    // again.
    const auto& themes = w.draft.paper.themes;
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[1].id, "new-theme");
    // Ids come from the title, and a second theme with the same title gets "-2" to keep ids
    // distinct.
    EXPECT_EQ(themes[2].id, "new-theme-2");
    set_theme_field(w, 2, ThemeField::Title, " Algebra ", Typing::InProgress);
    EXPECT_EQ(themes[2].title, " Algebra ");
    set_theme_field(w, 2, ThemeField::Course, " ch. 3 ", Typing::Settled);
    EXPECT_EQ(themes[2].course, "ch. 3");
    // Removal shifts the rows: new-theme-2 goes from row 2 to row 1, so a single move up later
    // makes it first.
    remove_theme(w, "new-theme");
    ASSERT_EQ(themes.size(), 2u);
    remove_theme(w, "theme-1");  // its question stays, and so does it
    EXPECT_EQ(themes.size(), 2u);
    move_theme(w, "new-theme-2", edit::Direction::Up);
    EXPECT_EQ(themes[0].id, "new-theme-2");
}

}  // namespace
