#pragma once
// A menu button of the tool bar: its list opens under it, and choosing an
// item closes it.
#include <string>
#include <vector>

#include <kiv/ui/node.hpp>

namespace kiv::studio {

struct MenuItem {
    std::string label;
    std::string link;  // an outside page opened in the browser; empty for an action
    ui::Callback<> act;
    bool operator==(const MenuItem&) const = default;
};

struct MenuProps {
    std::string label;
    std::string tip;
    bool enabled = true;
    std::vector<MenuItem> items;
    bool operator==(const MenuProps&) const = default;
};

ui::Node Menu(const MenuProps& p);

}  // namespace kiv::studio
