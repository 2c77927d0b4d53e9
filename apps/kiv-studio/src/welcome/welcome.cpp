/*
 * Draws the greeting card as four ways to begin, each a control followed by its explanation. The
 * handlers copy the signals they need: import, prompt copy and sample run as spawned tasks, while
 * writing is handled on the spot. Writing clears the welcome signal directly and the sample task
 * clears it at its end; the other two handlers are not given that signal.
 */
#include "welcome/welcome.hpp"

#include <kiv/player/icon.hpp>
#include <kiv/ui/runtime.hpp>

#include "files/media.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;
using player::IconButton;

namespace {

Node way(Node control, std::string_view explanation) {
    return div({class_("way")}, {std::move(control), p({class_("muted")}, {text(explanation)})});
}

}  // namespace

Node Welcome(const WelcomeProps& props) {
    const Texts& texts = *props.texts;
    const Lang lang = props.lang;
    Node write = IconButton({.label = std::string(texts[28]),
                             .icon = Icon::Pencil,
                             .onclick =
                                 [welcome = props.welcome] {
                                     welcome.set(false);
                                     // The zero timeout puts the lookup after the current browser
                                     // task instead of inside the click. If the page holds no
                                     // statement text area by then, the script does nothing.
                                     run_script(
                                         "setTimeout(() => { const b = document.querySelector('.statement "
                                         "textarea'); if (b) b.focus(); }, 0);");
                                 },
                             .show_label = true,
                             .attributes = {{"class", "primary"}}});
    Node import = player::IconFile(
        {.label = std::string(texts[7]),
         .accept = IMPORT_ACCEPT,
         .tip = std::string(texts[55]),
         .onchange = [work = props.signals.work, notice = props.signals.notice,
                      lang](const Event& e) { spawn(&import_chosen_file_task, e.files, work, notice, lang); },
         .show_label = true,
         .icon = Icon::FolderUp});
    Node prompt = IconButton(
        {.label = std::string(texts[31]),
         .icon = Icon::Copy,
         .onclick = [notice = props.signals.notice, lang] { spawn(&copy_ai_prompt, notice, lang); },
         .show_label = true});
    // The spawned task clears the welcome signal once the attempt has ended, whatever came of it,
    // so a declined dialog or a sample that could not be built closes the card too.
    Node sample = IconButton(
        {.label = std::string(texts[33]),
         .icon = Icon::ClipboardCheck,
         .onclick = [s = props.signals, welcome = props.welcome, lang] { spawn_demo_task(s, welcome, lang); },
         .show_label = true});
    return section({class_("card welcome-studio"), aria("labelledby", "welcome-title")},
                   {h2({id("welcome-title")}, {text(texts[26])}), p({}, {text(texts[27])}),
                    div({class_("welcome-ways")},
                        {way(std::move(write), texts[29]), way(std::move(import), texts[30]),
                         way(std::move(prompt), texts[32]), way(std::move(sample), texts[34])})});
}

}  // namespace kiv::studio
