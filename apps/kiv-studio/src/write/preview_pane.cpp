// The student preview under the editor card: the question as a candidate sees
// it, drawn by the player's own question view.
#include "kiv/player/icon.hpp"
#include "kiv/player/theme_switch.hpp"
#include "write/editor.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;

Node PreviewPane(const EditorContext& c, const format::Question& q, std::size_t position) {
    (void)q;
    (void)position;
    const Texts& t = c.texts;
    const bool phone = c.phone_preview.get();
    const bool dark = c.dark_preview.get();
    auto phone_flag = c.phone_preview;
    auto dark_flag = c.dark_preview;
    return section(
        {class_("preview"), aria("label", std::string(t[165]))},
        {div({class_("preview-bar")},
             {h2({}, {std::string(t[165])}),
              div({class_("segmented")},
                  {player::IconButton({.label = std::string(t[166]),
                                       .icon = Icon::Monitor,
                                       .tip = std::string(t[82]),
                                       .onclick = [phone_flag] { phone_flag.set(false); },
                                       .attributes = {{"aria-pressed", phone ? "false" : "true"}}}),
                   player::IconButton({.label = std::string(t[167]),
                                       .icon = Icon::Phone,
                                       .tip = std::string(t[83]),
                                       .onclick = [phone_flag] { phone_flag.set(true); },
                                       .attributes = {{"aria-pressed", phone ? "true" : "false"}}})}),
              player::ThemeSwitch({.dark = dark,
                                   .dark_label = std::string(t[44]),
                                   .light_label = std::string(t[43]),
                                   .to_dark_tip = std::string(t[85]),
                                   .to_light_tip = std::string(t[84]),
                                   .onchange = [dark_flag](bool v) { dark_flag.set(v); }})}),
         div({class_(phone ? "app preview-frame phone" : "app preview-frame"),
              data("theme", dark ? "dark" : "light")},
             {})});
}

}  // namespace kiv::studio
