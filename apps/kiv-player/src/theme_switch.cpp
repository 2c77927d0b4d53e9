/*
 * Draws the button that swaps dark and light and keeps the choice: a click just sends the opposite
 * value to the callback, set_theme applies and stores it, and dark_from_stored turns stored text
 * back into a value.
 */
#include "kiv/player/theme_switch.hpp"

#include "kiv/player/icon.hpp"
#include "kiv/player/storage.hpp"

namespace kiv::player {

namespace {

ui::Node theme_switch_view(const ThemeSwitchProps& p) {
    return IconButton({.label = p.dark ? p.light_label : p.dark_label,
                       .icon = p.dark ? Icon::Sun : Icon::Moon,
                       .tip = p.dark ? p.to_light_tip : p.to_dark_tip,
                       .onclick = [cb = p.onchange, to = !p.dark] { cb(to); },
                       .attributes = {{"class", "theme-switch"}}});
}

}  // namespace

ui::Node ThemeSwitch(ThemeSwitchProps props) {
    return ui::component(&theme_switch_view, std::move(props));
}

void set_theme(ui::Signal<bool> dark, bool value) {
    dark.set(value);
    local_storage_set(kThemeKey, value ? "dark" : "light");
}

// Dark is the default: null, empty text and even "Light" give true.
bool dark_from_stored(const std::string* stored) {
    return !(stored && *stored == "light");
}

}  // namespace kiv::player
