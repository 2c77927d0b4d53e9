#pragma once
// The display theme: the header's switch and the handler that applies and
// stores the choice (the only preference kept across windows, under
// `kiv-theme`).
#include <string>

#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"

namespace kiv::player {

struct ThemeSwitchProps {
    bool dark = true;
    std::string dark_label = {};   // shown while light: the theme a click gives
    std::string light_label = {};  // shown while dark
    std::string to_dark_tip = {};
    std::string to_light_tip = {};
    ui::Callback<bool> onchange = {};  // called with the opposite of `dark`
    bool operator==(const ThemeSwitchProps&) const = default;
};
// An icon button of class "theme-switch": Sun while dark, Moon while light.
ui::Node ThemeSwitch(ThemeSwitchProps props);

// dark := value; stores "dark" or "light" under kiv-theme.
void set_theme(ui::Signal<bool> dark, bool value);

// True unless the stored theme is exactly "light" (nothing stored: dark).
bool dark_from_stored(const std::string* stored);

}  // namespace kiv::player
