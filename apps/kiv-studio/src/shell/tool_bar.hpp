#pragma once
// The tool bar under the brand: the view tabs, then New, Import, Paste, the
// Export and Help menus and the theme switch; and the status line under it
// with the notice and whether the draft is kept on this computer.
#include <optional>
#include <string>

#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "files/import.hpp"
#include "state/draft_stored.hpp"

namespace kiv::studio {

struct ToolBarProps {
    ui::Signal<WorkState> work;
    ui::Signal<Notice> notice;
    ui::Signal<bool> ready;  // the file actions wait for the restored draft
    ui::Signal<bool> dark;
    const Texts* texts = nullptr;
    bool operator==(const ToolBarProps&) const = default;
};

ui::Node ToolBar(const ToolBarProps& p);

// The entry of the view's tab label.
std::size_t view_label(View view);

struct StatusLineProps {
    ui::Signal<Notice> notice;
    ui::Signal<DraftStored> saved;
    ui::Signal<std::optional<std::string>> unreadable;
    const Texts* texts = nullptr;
    bool operator==(const StatusLineProps&) const = default;
};

ui::Node StatusLine(const StatusLineProps& p);

// A tab's click: clears the notice when the view changes; never an edit.
void switch_view(ui::Signal<WorkState> work, ui::Signal<Notice> notice, View target);

}  // namespace kiv::studio
