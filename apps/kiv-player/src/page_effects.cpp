/*
 * Moves the focus, scrolls the page and sets its language by sending small scripts to it. The
 * focus effects compare the current value with the last one they recorded, so that they act on a
 * change and not on each redraw. Most work inside the scripts waits for a zero timeout, which lets
 * the handling in progress finish before the page is searched. Elements are found by fixed ids and
 * selectors, so renaming one in a view needs the same change here.
 */
#include "kiv/player/page_effects.hpp"

#include <string>

#include "kiv/ui/eval.hpp"
#include "kiv/ui/runtime.hpp"

namespace kiv::player {

void focus_question_title(ui::Signal<std::optional<engine::ExamSession>> session,
                          ui::Signal<std::size_t> focused_question) {
    ui::use_effect([session, focused_question] {
        const auto& s = session.get();
        const std::size_t current = s ? s->current : 0;
        // Session changes that stay on the same question, such as a tick, end here. A missing
        // session counts as question 0.
        if (current == focused_question.peek()) return;
        focused_question.set(current);
        // The title takes the focus only when nothing else has it, so someone working on a button
        // isn't pulled away.
        ui::run_script(
            "setTimeout(() => { const a = document.activeElement; if (!a || a === document.body) {"
            " const h = document.getElementById('q-title'); if (h) h.focus({ preventScroll: true }); } }, "
            "0);");
    });
}

void focus_screen_heading(ui::Signal<Screen> screen, ui::Signal<Screen> last_screen) {
    ui::use_effect([screen, last_screen] {
        const Screen now = screen.get();
        const Screen before = last_screen.peek();
        if (now == before) return;
        // Recorded before the dialog's early return below; otherwise the next change would be
        // compared with a screen already left.
        last_screen.set(now);
        // The dialog moves the focus itself, opening and going back; handing
        // in removes the button that had it, so the next screen's heading
        // takes it and is read out.
        if (now == Screen::HandInConfirm || (before == Screen::HandInConfirm && now == Screen::Exam)) return;
        // Focus already inside main stays put. Otherwise the order is the marked element, the
        // question title, the name field, then the first heading. A heading can't take focus by
        // itself, hence the tabindex of -1.
        ui::run_script(
            "setTimeout(() => { const a = document.activeElement;"
            " if (a && a !== document.body && document.querySelector('main').contains(a)) return;"
            " const f = document.querySelector('main [data-focus-first]');"
            " if (f) { f.focus({ preventScroll: true }); return; }"
            " const h = document.getElementById('q-title') || document.getElementById('name') ||"
            " document.querySelector('main h1, main h2'); if (!h) return;"
            " if (h.tagName !== 'INPUT' && !h.hasAttribute('tabindex')) h.setAttribute('tabindex', '-1');"
            " h.focus({ preventScroll: true }); }, 0);");
    });
}

void apply_document_lang(ui::Signal<Lang> lang) {
    ui::use_page_effect([lang] {
        // The code goes between single quotes unescaped, so lang_code must return text without
        // quotes or backslashes.
        ui::run_script("document.documentElement.lang = '" + std::string(lang_code(lang.get())) + "';");
    });
}

void run_page_script(PageScript script) {
    // There is no default case: a new PageScript value does nothing until it gets its own case
    // here.
    switch (script) {
        case PageScript::SkipToQuestion:
            ui::run_script(
                "setTimeout(() => { const h = document.getElementById('q-title'); if (h) h.focus(); }, 0);");
            return;
        case PageScript::OpenHandIn:
            // Sent by the handler, before the patch that draws the dialog:
            // the title is waited for a few frames.
            ui::run_script(
                "setTimeout(() => { window.scrollTo(0, 0); let n = 0; const go = () => {"
                " const h = document.getElementById('confirm-title'); if (h) { h.focus(); return; }"
                " if (++n < 60) requestAnimationFrame(go); }; go(); }, 0);");
            return;
        case PageScript::KeepWorking:
            ui::run_script(
                "setTimeout(() => { const b = document.getElementById('finish'); if (b) b.focus(); }, 0);");
            return;
        case PageScript::ReviewGuide:
            // Scrolls only when the guide's top has gone above the window (a negative top), so a
            // guide still in view doesn't jump.
            ui::run_script(
                "setTimeout(() => { const g = document.querySelector('.review-guide');          "
                "if (g && g.getBoundingClientRect().top < 0) g.scrollIntoView(); }, 0);");
            return;
        case PageScript::ScrollTop:
            ui::run_script("setTimeout(() => window.scrollTo(0, 0), 0);");
            return;
    }
}

}  // namespace kiv::player
