#pragma once
// Reading element trees in tests: their HTML, and their click handlers run in
// document order.
#include <functional>
#include <string>
#include <vector>

#include <kiv/ui/node.hpp>

namespace kiv::studio::testing {

inline std::string html(const std::vector<ui::Node>& nodes) {
    std::string out;
    for (const ui::Node& n : nodes) out += ui::to_html(n);
    return out;
}

// Runs every click handler of the tree, components drawn, in document order.
inline void click_all(const ui::Node& node) {
    const ui::NodeData& d = node.data();
    if (d.kind == ui::NodeKind::Component) return click_all(d.component->render());
    ui::Event click;
    click.type = "click";
    for (const ui::Attr& a : d.attrs)
        if (a.kind == ui::Attr::Kind::Handler && a.name == "click") a.handler(click);
    for (const ui::Node& c : d.children) click_all(c);
}

inline void click_all(const std::vector<ui::Node>& nodes) {
    for (const ui::Node& n : nodes) click_all(n);
}

}  // namespace kiv::studio::testing
