/*
 * Builds what the studio's window shows. StudioApp owns the signals that the whole program shares
 * and hands them to the bar, the cards and the single view that current_view picks from the work
 * state. Startup and the drop and paste listener run as tasks on those same signals, and the main
 * area is drawn only once ready is true. A second running copy gets StudioAlreadyOpen instead,
 * which uses none of this state.
 */
#include "app.hpp"

#include <kiv/player/icon.hpp>
#include <kiv/player/stylesheet.hpp>
#include <kiv/ui/desktop_host.hpp>
#include <kiv/ui/runtime.hpp>

#include "correct/correct_view.hpp"
#include "files/drop_paste.hpp"
#include "publish/publish_view.hpp"
#include "settings/settings_page.hpp"
#include "shell/stylesheet.hpp"
#include "shell/tool_bar.hpp"
#include "startup/startup.hpp"
#include "tour/tour_card.hpp"
#include "welcome/welcome.hpp"
#include "write/editor.hpp"

#include <kiv/demo/recognise.hpp>
#include <kiv/edit/paper.hpp>

namespace kiv::studio {

using namespace kiv::ui;

namespace {

constexpr const char* program_title = "Kivalde Studio";
constexpr const char* data_folder = "kiv-studio";

// Draws the view named by the work state. The caller passes every signal whatever the view, and
// each branch hands on only what its view uses.
Node current_view(const WorkState& w, Signal<WorkState> work, const Texts& texts, Signal<bool> recording,
                  Signal<Notice> notice, Signal<bool> phone_preview, Signal<bool> dark_preview,
                  Memo<SharedAnalysis> analysis, Signal<IdentityHandle> identity,
                  Signal<PublicationHandle> published, Signal<CorrectionSet> correction) {
    switch (w.view) {
        case View::Settings:
            return SettingsPage(work, texts);
        case View::Publish:
            return component(&PublishSpace,
                             PublishSpaceProps{work, notice, identity, published, &texts, texts.lang});
        case View::Correct:
            return component(&CorrectSpace, CorrectSpaceProps{correction, identity, published, analysis,
                                                              notice, &texts, texts.lang});
        // Write leaves the switch for the return below, which also catches a value outside the
        // enumerators, so the function always returns a node.
        case View::Write:
            break;
    }
    // The first get reads the memo and the second takes a bare pointer from the shared handle, so
    // the editor gets no ownership of the analysis. The Correct view is given the memo itself.
    return EditorWorkspace(work, texts, recording, notice, phone_preview, dark_preview, analysis.get().get());
}

}  // namespace

// All hooks and tasks come before the first branch, so each drawing calls them in the same order.
// A new one belongs up here too, not inside the conditions further down.
Node StudioApp() {
    auto lang = use_signal(false);
    auto work = use_signal(new_work_state(edit::new_paper("", ""), {}));
    // Stays false until a holder of the signal sets it; meanwhile the page consists of the bar and
    // the status line alone.
    auto ready = use_signal(false);
    auto notice = use_signal(Notice{});
    auto saved = use_signal(DraftStored::NotYet);
    auto recording = use_signal(false);
    auto dark = use_signal(true);
    auto phone_preview = use_signal(false);
    auto dark_preview = use_signal(true);
    auto unlocked_identity = use_signal(IdentityHandle{});
    auto last_published = use_signal(PublicationHandle{});
    auto correction = use_signal(CorrectionSet{});
    auto tour = use_signal(false);
    auto welcome = use_signal(false);
    auto unreadable = use_signal(std::optional<std::string>{});
    // Holds the teacher's own correction while the sample class is open and is empty otherwise.
    // The drop listener needs it to send arriving files to that set and not to the sample.
    auto kept_correction = use_signal(std::optional<CorrectionSet>{});
    // One analysis, derived from the correction and the work, serves both the Write and the
    // Correct view.
    auto analysis = use_class_analysis(correction, work);
    // The language is sent as a message that the script awaits, so the script's source is the same
    // for both languages. Reading the signal inside the effect ties the effect to it.
    use_page_effect([lang] {
        ui::Eval e = ui::eval("document.documentElement.lang = await kiv.recv(); return 0;");
        e.send(lang.get() ? "fr" : "en");
    });
    // The signals are matched by position, and several neighbours have the same type, such as lang
    // and dark or welcome and ready. Swapping two of those would still compile.
    use_task(&run_startup, StartupSignals{lang, dark, work, notice, welcome, ready, correction, tour, saved,
                                          unreadable, kept_correction});
    player::install_keep_in_view();
    use_task(&listen_drops_and_pastes, ready, lang, work, notice, unlocked_identity, correction,
             kept_correction);

    const Texts& texts = texts_for_french(lang.get());
    const WorkState& w = work.get();
    // Keyed: the tour and the welcome card come and go above the view (the
    // card goes with the first character typed), and the view must keep its
    // nodes, its focus and the typing in flight when they do.
    Children page{
        div({key("bar"), class_("studio-bar")},
            {component(&ToolBar, ToolBarProps{work, notice, ready, dark, &texts}),
             component(&StatusLine, StatusLineProps{notice, saved, unreadable, &texts})}),
    };
    const TourSignals tour_signals{work, correction, notice, tour, kept_correction};
    if (ready.get()) {
        Children in_main;
        if (tour.get())
            in_main.push_back(keyed_component(
                "tour", &demo::Tour, demo::TourProps{tour_signals, &texts, texts.lang}));
        // The flag alone does not show the card: the Write view must be open and the draft empty.
        // Typing hides the card without clearing the flag, so emptying the draft can bring it
        // back.
        if (welcome.get() && w.view == View::Write && !kiv::demo::has_content(w.draft))
            in_main.push_back(keyed_component("welcome", &Welcome,
                                              WelcomeProps{tour_signals, welcome, &texts, texts.lang}));
        // One main holding the view and the cards above it. The Write view's
        // heading is its question's; the others are named by their tab.
        if (w.view != View::Write)
            in_main.push_back(h1({key("view-title"), class_("sr-only")}, {text(texts[view_label(w.view)])}));
        in_main.push_back(current_view(w, work, texts, recording, notice, phone_preview, dark_preview,
                                       analysis, unlocked_identity, last_published, correction));
        page.push_back(el("main", {key("main"), class_("studio-main")}, std::move(in_main)));
    }
    // The studio's sheet comes after the player's, so its rules win where both are equally
    // specific.
    return fragment(
        {style_el({}, {text(player::player_stylesheet())}), style_el({}, {text(studio_stylesheet())}),
         div({class_("app studio"), data("theme", dark.get() ? "dark" : "light")}, std::move(page))});
}

// A second start while the studio is open: the other window keeps the data
// folder and the draft, and this one only says so, in both languages at once
// since no stored preference is read. Nothing here writes.
Node StudioAlreadyOpen() {
    Children lines;
    // Each paragraph carries its own lang attribute, since the page holds two languages at once
    // and a screen reader needs to know which one it is reading.
    for (const Lang lang : {Lang::En, Lang::Fr})
        lines.push_back(p({attr("lang", lang == Lang::Fr ? "fr" : "en"), class_("notice")},
                          {text(std::string(texts_for(lang)[TEXT_ALREADY_OPEN]))}));
    // The theme is fixed to dark, the same value that the dark signal of StudioApp starts with.
    return fragment({style_el({}, {text(player::player_stylesheet())}), style_el({}, {text(studio_stylesheet())}),
                     div({class_("app studio"), data("theme", "dark")},
                         {el("main", {key("main"), class_("studio-main")},
                             {section({class_("already-open")},
                                      {h1({}, {text(program_title)}), fragment(std::move(lines))})})})});
}

int run_studio() {
    return run_in_window(&StudioApp, {.page = {.title = program_title},
                                      .title = program_title,
                                      .data_folder = data_folder,
                                      .already_open = &StudioAlreadyOpen});
}

// These fields repeat what run_studio passes. A change there has to be made here as well, or the
// tests would run with another window setup.
TestProgram studio_test_program() {
    return {.page = {.title = program_title},
            .title = program_title,
            .data_folder = data_folder,
            .already_open = &StudioAlreadyOpen};
}

}  // namespace kiv::studio
