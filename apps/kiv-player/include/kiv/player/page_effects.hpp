#pragma once
// What the page tree cannot say by itself, done by short page scripts sent
// without waiting for them: the focus after a change of question or screen,
// the document's language, and the focus and scroll moves of a few handlers.
// Each script defers its work with a zero-delay timer, so it acts on the page
// once the pending patch has been applied.
#include <cstddef>
#include <optional>

#include "kiv/engine/session.hpp"
#include "kiv/player/screen.hpp"
#include "kiv/player/texts.hpp"
#include "kiv/ui/signal.hpp"

namespace kiv::player {

// Hooks (effects of the calling component). Each acts on a change only, never
// at every drawing: the question title takes the focus when the current
// question changed and nothing else holds the focus (clock ticks never move it).
void focus_question_title(ui::Signal<std::optional<engine::ExamSession>> session,
                          ui::Signal<std::size_t> focused_question);
// After a change of screen (not to the hand-in dialog nor back from it to the
// exam, where the dialog moves the focus itself): the control of main marked
// data-focus-first (the one thing the screen asks of the candidate now), else
// the question title, else the name field, else the first heading of main,
// unless the focus already lies inside main.
void focus_screen_heading(ui::Signal<Screen> screen, ui::Signal<Screen> last_screen);
// document.documentElement.lang follows the interface language.
void apply_document_lang(ui::Signal<Lang> lang);

enum class PageScript {
    SkipToQuestion,  // focus #q-title (scrolling to it)
    OpenHandIn,      // scroll to the top and focus #confirm-title
    KeepWorking,     // focus #finish
    ReviewGuide,     // bring .review-guide back when its top is above the window
    ScrollTop,       // scroll the window to the top
};
void run_page_script(PageScript script);

}  // namespace kiv::player
