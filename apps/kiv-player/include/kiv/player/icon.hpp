#pragma once
// The icon family both programs draw: `Glyph` (one outline icon), `IconButton`
// (icon, label and a tip shown on hover and keyboard focus), `IconFile` (the
// same look around a hidden file input) and `IconMenu` (an icon button that
// opens a list below it); the page script that keeps tips and menus inside
// the window; and the link from the player's web pages back to the studio.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/ui/node.hpp"

namespace kiv::player {

enum class Icon : std::uint8_t {
    ArrowDown = 0,
    ArrowLeft = 1,
    ArrowRight = 2,
    ArrowUp = 3,
    Braces = 4,
    Clock = 5,
    Close = 6,
    Copy = 7,
    ClipboardCheck = 8,
    Download = 9,
    FileAdd = 10,
    Flag = 11,
    Help = 12,
    Image = 13,
    Keyboard = 14,
    Microphone = 15,
    Monitor = 16,
    Moon = 17,
    FolderUp = 18,
    ClipboardDown = 19,
    Pencil = 20,
    Phone = 21,
    Plus = 22,
    Printer = 23,
    Send = 24,
    Share = 25,
    Document = 26,
    Sigma = 27,
    Sliders = 28,
    Stop = 29,
    Sun = 30,
    Text = 31,
    TextLarger = 32,
    TextSmaller = 33,
    Trash = 34,
    Undo = 35,
};
inline constexpr std::size_t kIconCount = 36;

// The path of the drawing on the 24 by 24 grid.
std::string_view icon_path(Icon icon);

struct GlyphProps {
    Icon icon = Icon::Plus;
    bool operator==(const GlyphProps&) const = default;
};
// <svg class="glyph" viewBox="0 0 24 24" aria-hidden="true"><path d=.../></svg>
ui::Node Glyph(GlyphProps props);

// An attribute the caller adds to the button, after the component's own.
struct ExtraAttr {
    std::string name;
    std::string value;
    bool operator==(const ExtraAttr&) const = default;
};

struct IconButtonProps {
    std::string label = {};
    Icon icon = Icon::Plus;
    std::optional<std::string> tip = {};  // none: the label
    ui::Callback<> onclick = {};          // none: a click does nothing
    bool show_label = false;              // data-icon "shown", else "tip"
    std::vector<ExtraAttr> attributes = {};
    bool operator==(const IconButtonProps&) const = default;
};
// Drawn again only when the props differ (the same handler object counts as equal).
ui::Node IconButton(IconButtonProps props);

struct IconFileProps {
    std::string label = {};
    std::string accept = {};  // as the input's accept attribute takes it
    std::optional<std::string> tip = {};
    ui::Callback<const ui::Event&> onchange = {};  // the change event, with the chosen files
    bool multiple = false;
    bool show_label = false;
    Icon icon = Icon::FolderUp;
    bool operator==(const IconFileProps&) const = default;
};
ui::Node IconFile(IconFileProps props);

struct IconMenuProps {
    ui::Node children = {};  // the items, drawn as given; compared by identity
    std::string label = {};
    std::optional<std::string> tip = {};
    bool show_label = false;
    Icon icon = Icon::ArrowDown;
    bool operator==(const IconMenuProps&) const = default;
};
// Opens and closes with its button, closes on Escape and after a click in its list.
ui::Node IconMenu(IconMenuProps props);

// The page script that shifts tips and menu lists sideways into the window and
// closes an icon menu once one of its items was clicked; installs itself once
// per page however often it is evaluated.
std::string_view keep_in_view_script();
// Evaluates it once, after the component's first drawing (a hook).
void install_keep_in_view();

// "../studio/?open=" + the path, for a same-origin path made only of ASCII
// letters, digits and - . / _ ~ that starts with "/" (not "//") and holds no
// ".."; none otherwise.
std::optional<std::string> editor_link(std::string_view source);

}  // namespace kiv::player
