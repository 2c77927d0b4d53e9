#include "welcome/welcome.hpp"

#include <kiv/ui/runtime.hpp>

#include "files/media.hpp"

namespace kiv::studio {

using namespace kiv::ui;

namespace {

Node way(Node control, std::string_view explanation) {
    return div({class_("way")}, {std::move(control), p({class_("muted")}, {text(explanation)})});
}

}  // namespace

Node Welcome(const WelcomeProps& props) {
    const Texts& texts = *props.texts;
    const Lang lang = props.lang;
    Node write =
        button({type("button"), class_("primary"), on_click([welcome = props.welcome] {
                    welcome.set(false);
                    run_script(
                        "setTimeout(() => { const b = document.querySelector('.statement textarea'); "
                        "if (b) b.focus(); }, 0);");
                })},
               {text(texts[28])});
    Node import = label(
        {class_("file"), title(SharedText(texts[55]))},
        {text(texts[7]), input({type("file"), class_("sr-only"), attr("accept", IMPORT_ACCEPT),
                                on_change([work = props.work, notice = props.notice, lang](const Event& e) {
                                    spawn(&import_chosen_file_task, e.files, work, notice, lang);
                                })})});
    Node prompt = button(
        {type("button"), on_click([notice = props.notice, lang] { spawn(&copy_ai_prompt, notice, lang); })},
        {text(texts[31])});
    Node sample = button({type("button"), attr("disabled", "")}, {text(texts[33])});
    return section({class_("card welcome-studio"), aria("labelledby", "welcome-title")},
                   {h1({id("welcome-title")}, {text(texts[26])}), p({}, {text(texts[27])}),
                    div({class_("welcome-ways")},
                        {way(std::move(write), texts[29]), way(std::move(import), texts[30]),
                         way(std::move(prompt), texts[32]), way(std::move(sample), texts[34])})});
}

}  // namespace kiv::studio
