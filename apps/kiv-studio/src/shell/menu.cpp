/*
 * Draws a button that shows or hides a list of links and actions. One signal holds whether the
 * list is open: the button flips it, and the items set it to false.
 */
#include "shell/menu.hpp"

#include <kiv/ui/runtime.hpp>

namespace kiv::studio {

using namespace kiv::ui;

Node Menu(const MenuProps& p) {
    auto open = use_signal(false);
    // Disabling hides an open list but leaves the signal as it was.
    const bool shown = open.get() && p.enabled;
    std::vector<Attr> toggle{type("button"), title(SharedText(p.tip)), aria("haspopup", "true"),
                             aria("expanded", shown ? "true" : "false"),
                             on_click([open] { open.set(!open.peek()); })};
    if (!p.enabled) toggle.push_back(attr("disabled", ""));
    Children parts{el("button", std::move(toggle), {text(p.label)})};
    if (shown) {
        Children items;
        // A non-empty link wins: act is then not called.
        for (const auto& item : p.items) {
            if (!item.link.empty()) {
                items.push_back(a({href(item.link), attr("target", "_blank"), attr("rel", "noopener"),
                                   on_click([open] { open.set(false); })},
                                  {text(item.label)}));
                continue;
            }
            items.push_back(button({type("button"), on_click([open, act = item.act] {
                                        // The list is closed first, then the handler's own copy of
                                        // the callback runs.
                                        open.set(false);
                                        act();
                                    })},
                                   {text(item.label)}));
        }
        parts.push_back(div({class_("menu-list")}, std::move(items)));
    }
    return div({class_("icon-menu")}, std::move(parts));
}

}  // namespace kiv::studio
