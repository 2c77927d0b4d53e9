/*
 * Draws the player's whole page from one bundle of signals. PlayerApp creates the signals,
 * attaches the effects and the startup and exam tasks to them, then reads the language, screen and
 * exam view to build a header bar and one screen inside the main element. Clicks in the header
 * only write signals or call set_theme, and the page follows from the new values. The window and
 * the test program share the page options and the notice drawn for a second start.
 */
#include "kiv/player/app.hpp"

#include <algorithm>

#include "actions.hpp"
#include "exam_loop.hpp"
#include "kiv/player/icon.hpp"
#include "kiv/player/page_effects.hpp"
#include "kiv/player/stylesheet.hpp"
#include "kiv/player/theme_switch.hpp"
#include "kiv/ui/runtime.hpp"
#include "screens/screens.hpp"
#include "sessions.hpp"
#include "startup.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

// A string_view does not convert to std::string implicitly, so texts pass through here wherever an
// owned string is needed.
std::string sv(std::string_view s) {
    return std::string(s);
}

// The flag is cleared before the lookup starts, so an earlier package's result does not linger
// while the new one is searched for. Without a package no task starts and the flag stays false.
void check_resumable(const PlayerState& s) {
    use_effect([s] {
        const std::shared_ptr<const PickedPackage> package = s.package.get();
        s.resumable.set(false);
        if (package) spawn(&list_saved_sessions, package->header.package_id, s);
    });
}

// The other language of the list, if the list offers one.
std::optional<Lang> language_target(const std::vector<Lang>& languages, Lang current) {
    if (languages.size() < 2) return std::nullopt;
    const auto at = std::find(languages.begin(), languages.end(), current);
    // A current language missing from the list is treated as if it stood at index 0, so the second
    // entry is offered.
    if (at == languages.end()) return languages[1 % languages.size()];
    // The modulo wraps at the end: with English and French listed and French current, (1 + 1) % 2
    // gives 0, which is English.
    return languages[(static_cast<std::size_t>(at - languages.begin()) + 1) % languages.size()];
}

Node screen_of(const PlayerState& s, const PlayerTexts& t, Screen screen) {
    switch (screen) {
        case Screen::Welcome:
            return welcome_screen(s, t);
        case Screen::OpenForm:
            return open_form_screen(s, t);
        case Screen::Intro:
            return intro_screen(s, t);
        case Screen::Exam:
            return exam_screen(s, t, false);
        // The confirmation is the exam screen drawn with its last argument true, not a screen of
        // its own.
        case Screen::HandInConfirm:
            return exam_screen(s, t, true);
        case Screen::CopyFinished:
            return copy_finished_screen(s, t);
        case Screen::Review:
            return review_screen(s, t);
    }
    // Reached only when the value matches no case above; main then stays without content.
    return empty();
}

// The listeners capture the state by value because they run long after this call and its reference
// parameter are gone.
Node header_bar(const PlayerState& s, const PlayerTexts& t, const std::string& brand) {
    const bool dark = s.dark.get();
    const bool shortcuts = s.shortcuts.get();
    const Lang lang = s.lang.get();
    Children prefs{
        ThemeSwitch({dark, sv(t[68]), sv(t[67]), sv(t[124]), sv(t[125]),
                     Callback<bool>([s](bool v) { set_theme(s.dark, v); })}),
        IconButton({.label = sv(t[69]),
                    .icon = Icon::TextSmaller,
                    .tip = sv(t[127]),
                    .onclick =
                        [s] {
                            // The size is unsigned, so values under 10 are caught before the
                            // subtraction could wrap round. The floor is 80: 85 gives 75, which is
                            // raised to 80.
                            s.text_size.update([](std::uint32_t& v) {
                                v = std::max<std::uint32_t>(80, v < 10 ? 0 : v - 10);
                            });
                        }}),
        IconButton({.label = sv(t[70]),
                    .icon = Icon::TextLarger,
                    .tip = sv(t[126]),
                    .onclick =
                        [s] {
                            // The ceiling is 160: 155 gives 165, which is cut to 160.
                            s.text_size.update(
                                [](std::uint32_t& v) { v = std::min<std::uint32_t>(160, v + 10); });
                        }}),
        IconButton({.label = sv(t[71]),
                    .icon = Icon::Keyboard,
                    .tip = sv(t[74]),
                    .onclick = [s] { s.shortcuts.set(!s.shortcuts.peek()); },
                    .attributes = {{"aria-pressed", shortcuts ? "true" : "false"}}}),
    };
    if (const std::optional<Lang> target = language_target(s.languages.get(), lang)) {
        const std::string code(lang_code(*target));
        std::string upper = code;
        // The shift holds only for the letters a to z, so language codes must be made of lowercase
        // ASCII letters: "fr" becomes "FR".
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        // The language's own name is read after the visible code: a name that
        // leaves out the shown text confuses speech input.
        prefs.push_back(button({class_("lang-switch"), title(t[75]), attr("lang", code),
                                on_click([s, to = *target] { s.lang.set(to); })},
                               {text(upper), span({class_("sr-only")}, {" " + sv(t[75])})}));
    }
    return header({class_("top")},
                  {span({class_("brand")}, {brand}), div({class_("prefs")}, std::move(prefs))});
}

}  // namespace

// The values are matched by position, so their order must follow the members of PlayerState.
// Several neighbours have the same type, and swapping two of them would still compile.
PlayerState use_player_state() {
    return PlayerState{
        use_signal(Lang::English),
        use_signal(Lang::English),
        use_signal(std::vector<Lang>{Lang::English, Lang::French}),
        use_signal(Screen::Welcome),
        use_signal(std::shared_ptr<const PickedPackage>()),
        use_signal(std::shared_ptr<const ExamView>()),
        use_signal(std::optional<engine::ExamSession>()),
        use_signal(std::optional<HeldCopy>()),
        use_signal(std::shared_ptr<const CorrectionView>()),
        use_signal(FixedText()),
        use_signal(FixedText()),
        use_signal(false),
        use_signal(false),
        use_signal(false),
        use_signal(true),
        use_signal(std::uint32_t{100}),
        use_signal(true),
        use_signal(std::string()),
        use_signal(std::string()),
        use_signal(std::string()),
        use_signal(std::optional<std::uint32_t>()),
        use_signal(ReviewState{}),
        use_signal(std::string()),
        use_signal(false),
        use_signal(FixedText()),
        use_signal(std::optional<std::string>()),
        use_signal(false),
        use_signal(false),
        // 29 and 30 come with their effects, below.
        Signal<std::size_t>(nullptr),
        Signal<Screen>(nullptr),
        use_signal(false),
        use_signal(false),
    };
}

Node PlayerApp() {
    PlayerState s = use_player_state();
    // This copies the state while focused_question and last_screen are still null, so
    // list_saved_sessions, which receives that copy, must not use either.
    check_resumable(s);
    // Both placeholder signals are replaced before the startup task, the exam loop and the screens
    // get their copies of the state; a copy taken earlier would keep the null ones.
    s.focused_question = use_signal(std::size_t{0});
    focus_question_title(s.session, s.focused_question);
    s.last_screen = use_signal(Screen::Welcome);
    focus_screen_heading(s.screen, s.last_screen);
    apply_document_lang(s.lang);
    use_task(&startup_task, s);
    install_keep_in_view();
    use_task(&exam_event_loop, s);

    const PlayerTexts& t = player_texts(s.lang.get());
    const Screen screen = s.screen.get();
    const std::shared_ptr<const ExamView> view = s.exam_view.get();
    const std::string brand = view ? view->paper.title : "Kivalde";

    Children app;
    // The skip link is drawn for the exam itself, not for the hand-in confirmation, although both
    // use the exam screen.
    if (screen == Screen::Exam)
        app.push_back(
            button({class_("skip-link"), on_click([] { run_page_script(PageScript::SkipToQuestion); })},
                   {sv(t[102])}));
    app.push_back(keyed_fragment("top", {header_bar(s, t, brand)}));
    std::vector<Attr> main_attrs = {key("main")};
    // The paper can be in another language than the interface, so main carries its own lang. When
    // the paper names none, the attribute is left out and main inherits the document's language.
    if (view && !view->paper.lang.empty()) main_attrs.push_back(attr("lang", view->paper.lang));
    app.push_back(el("main", std::move(main_attrs), {screen_of(s, t, screen)}));
    return fragment({style_el({}, {text(player_stylesheet())}),
                     div({class_("app"), attr("data-theme", s.dark.get() ? "dark" : "light"),
                          attr("data-shortcuts", s.shortcuts.get() ? "on" : "off"),
                          style("font-size: " + std::to_string(s.text_size.get()) + "%")},
                         std::move(app))});
}

// A second start while the player is open: the other window keeps the data
// folder, and this one only says so, in both languages at once since no
// stored preference is read. Nothing here writes.
Node PlayerAlreadyOpen() {
    Children lines;
    for (const Lang lang : {Lang::English, Lang::French})
        lines.push_back(p({attr("lang", std::string(lang_code(lang))), class_("notice")},
                          {sv(player_texts(lang)[TEXT_ALREADY_OPEN])}));
    // PlayerApp does not run for this page, so the stylesheet is included here too, and the theme
    // is the one dark_from_stored gives for no stored value.
    return fragment({style_el({}, {text(player_stylesheet())}),
                     div({class_("app"), attr("data-theme", dark_from_stored(nullptr) ? "dark" : "light")},
                         {el("main", {key("main")}, {section({class_("already-open")},
                                                            {h1({}, {"Kivalde"}), fragment(std::move(lines))})})})});
}

PageOptions player_page() {
    return {.title = "Kivalde", .lang = "en", .mount_id = "main"};
}

DesktopHost::Options player_window() {
    return {.page = player_page(), .title = "Kivalde", .data_folder = "kiv-player", .already_open = &PlayerAlreadyOpen};
}

// Repeats the four settings of player_window, so a change to one must be made in the other for
// tests to run the same page and data folder.
TestProgram player_test_program() {
    return {.page = player_page(), .title = "Kivalde", .data_folder = "kiv-player", .already_open = &PlayerAlreadyOpen};
}

}  // namespace kiv::player
