// Stands for the Settings view until the writing workspace lands.
#include "settings/settings_view.hpp"

namespace kiv::studio {

ui::Node SettingsPage(ui::Signal<WorkState> work, const Texts& texts) {
    return ui::section({ui::class_("settings card")},
                       {ui::h2({}, {ui::text(texts[168])}), ui::p({}, {work.get().draft.paper.title})});
}

}  // namespace kiv::studio
