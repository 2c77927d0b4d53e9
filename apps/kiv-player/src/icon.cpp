/*
 * Builds the icon buttons, file pickers and drop-down menus of the player, plus the page script
 * that keeps their tips and lists inside the window. The buttons, pickers and menus share one
 * pattern: a glyph, a label and a tip, with data-icon saying whether the label or the tip is meant
 * to show. The menu reuses the icon button and holds its own open state. The page script has to be
 * installed for a click on a menu item to close its list through a second click. A separate helper
 * builds links to the studio from plain absolute paths.
 */
#include "kiv/player/icon.hpp"

#include <algorithm>
#include <array>

#include "kiv/ui/eval.hpp"
#include "kiv/ui/runtime.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

// One outline path per icon, in the order of the enumeration.
constexpr std::array<std::string_view, kIconCount> kPaths = {
    "M12 5v14M6 13l6 6 6-6",   // ArrowDown
    "M19 12H5M11 6l-6 6 6 6",  // ArrowLeft
    "M5 12h14M13 6l6 6-6 6",   // ArrowRight
    "M12 19V5M6 11l6-6 6 6",   // ArrowUp
    "M8 3H7a2 2 0 0 0-2 2v4a2 2 0 0 1-2 2 2 2 0 0 1 2 2v4a2 2 0 0 0 2 2h1"
    "M16 3h1a2 2 0 0 1 2 2v4a2 2 0 0 0 2 2 2 2 0 0 0-2 2v4a2 2 0 0 1-2 2h-1",  // Braces
    "M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18M12 7v5l3 3",                          // Clock
    "M6 6l12 12M18 6L6 18",                                                    // Close
    "M11 9h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2h-8a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z"
    "M5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1",  // Copy
    "M9 4H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V6a2 2 0 0 0-2-2h-2"
    "M9 2h6v4H9zM9 14l2 2 4-4",                                                            // ClipboardCheck
    "M12 3v12M7 10l5 5 5-5M5 21h14",                                                       // Download
    "M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8zM14 2v6h6M12 12v6M9 15h6",  // FileAdd
    "M5 21V4M5 4h12l-2.5 4.5L17 13H5",                                                     // Flag
    "M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18M9.5 9a2.5 2.5 0 1 1 3.5 2.3c-.6.3-1 .9-1 1.6V14M12 "
    "17h.01",  // Help
    "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z"
    "M8.5 7a1.5 1.5 0 1 0 0 3a1.5 1.5 0 1 0 0-3M21 15l-5-5L5 21",  // Image
    "M4 6h16a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2z"
    "M6 10h.01M10 10h.01M14 10h.01M18 10h.01M8 14h8",  // Keyboard
    "M12 2a3 3 0 0 0-3 3v7a3 3 0 0 0 6 0V5a3 3 0 0 0-3-3zM19 10v2a7 7 0 0 1-14 0v-2M12 19v3M8 "
    "22h8",                                                                                    // Microphone
    "M4 3h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2zM8 21h8M12 17v4",  // Monitor
    "M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z",                                            // Moon
    "M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2zM12 17v-6M9 "
    "14l3-3 3 3",  // FolderUp
    "M9 4H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V6a2 2 0 0 0-2-2h-2"
    "M9 2h6v4H9zM12 10v7M9 14l3 3 3-3",                                                // ClipboardDown
    "M17 3l4 4L8 20H4v-4zM14 6l4 4",                                                   // Pencil
    "M8 2h8a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2zM11 18h2",  // Phone
    "M12 5v14M5 12h14",                                                                // Plus
    "M6 9V2h12v7M6 18H4a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2M6 "
    "14h12v8H6z",                       // Printer
    "M21 3L10 14M21 3l-7 18-4-7-7-4z",  // Send
    "M18 2a3 3 0 1 0 0 6a3 3 0 1 0 0-6M6 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6"
    "M18 16a3 3 0 1 0 0 6a3 3 0 1 0 0-6M8.6 13.5l6.8 4M15.4 6.5l-6.8 4",                  // Share
    "M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8zM14 2v6h6M8 13h8M8 17h8",  // Document
    "M18 4H6l6 8-6 8h12",                                                                 // Sigma
    "M4 6h16M4 12h16M4 18h16M8 4v4M16 10v4M10 16v4",                                      // Sliders
    "M7 4h10a3 3 0 0 1 3 3v10a3 3 0 0 1-3 3H7a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3z",            // Stop
    "M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4"
    "M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4",  // Sun
    "M4 7V4h16v3M9 20h6M12 4v16",                         // Text
    "M3 20L9 4l6 16M5.5 14h7M19 8v6M16 11h6",             // TextLarger
    "M3 20L9 4l6 16M5.5 14h7M16 11h6",                    // TextSmaller
    "M3 6h18M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 "
    "6M10 11v6M14 11v6",                             // Trash
    "M9 14L4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11",  // Undo
};

// The drawing is hidden from assistive technology, so the control around it has to carry the name.
Node glyph_view(const GlyphProps& p) {
    return svg({class_("glyph"), attr("viewBox", "0 0 24 24"), aria("hidden", "true")},
               {el("path", {attr("d", std::string(icon_path(p.icon)))})});
}

Node icon_button_view(const IconButtonProps& p) {
    // Without a tip of its own the button uses its label, so the accessible name and the tip have
    // the same text.
    const std::string& tip = p.tip ? *p.tip : p.label;
    std::vector<Attr> attrs = {attr("data-icon", p.show_label ? "shown" : "tip"), aria("label", tip),
                               on_click([cb = p.onclick] { cb(); })};
    // Extra attributes come after the fixed ones. The menu passes aria-expanded this way, and the
    // question's flag button its class and pressed state.
    for (const ExtraAttr& a : p.attributes) attrs.push_back(attr(a.name, a.value));
    return el("button", std::move(attrs),
              {Glyph({p.icon}), span({class_("label")}, {p.label}),
               span({class_("tip"), aria("hidden", "true")}, {tip})});
}

// The file input sits inside a label, so a click on the glyph or the text opens the file chooser.
// The visible texts are hidden from assistive technology because the input already has the name in
// aria-label.
Node icon_file_view(const IconFileProps& p) {
    const std::string& tip = p.tip ? *p.tip : p.label;
    std::vector<Attr> input_attrs = {type("file"), class_("sr-only"), aria("label", tip),
                                     attr("accept", p.accept),
                                     on_change([cb = p.onchange](const Event& e) { cb(e); })};
    // In HTML the mere presence of this attribute turns it on, whatever its value, so it is left
    // out when a single file is wanted.
    if (p.multiple) input_attrs.push_back(attr("multiple", ""));
    return label(
        {class_("file"), attr("data-icon", p.show_label ? "shown" : "tip")},
        {Glyph({p.icon}), span({class_("label"), aria("hidden", "true")}, {p.label}),
         span({class_("tip"), aria("hidden", "true")}, {tip}), el("input", std::move(input_attrs), {})});
}

// The open signal is changed from three places: the button flips it, while Escape and a click that
// reaches the list clear it. The list is drawn only while the signal is true, so closing removes
// its items from the page.
Node icon_menu_view(const IconMenuProps& p) {
    auto open = use_signal(false);
    // Reads the value at the moment of the click, not the one seen when the button was drawn.
    auto flip = use_callback<>([open] { open.set(!open.peek()); });
    const bool is_open = open.get();
    // Key events bubble, so this one handler on the outer box hears Escape from the button and
    // from the items alike.
    return div({class_("icon-menu"), on_keydown([open](const Event& e) {
                    if (e.key != "Escape" || !open.peek()) return;
                    // The item holding the focus goes with the list: the menu's
                    // button takes it first (this script runs before the patch).
                    run_script(
                        "const m = document.activeElement && document.activeElement.closest('.icon-menu');"
                        " const b = m && m.querySelector(':scope > button'); if (b) b.focus();");
                    open.set(false);
                })},
               {IconButton({.label = p.label,
                            .icon = p.icon,
                            .tip = p.tip,
                            .onclick = flip,
                            .show_label = p.show_label,
                            .attributes = {{"aria-expanded", is_open ? "true" : "false"}}}),
                is_open ? div({class_("menu-list"), on_click([open] { open.set(false); })}, {p.children})
                        : empty()});
}

// Lets through ASCII letters, digits and five signs. Characters with a meaning in a query, such as
// '&', '#', '%' and '+', are left out, which is why editor_link can append the path unescaped.
bool link_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '/' || c == '_' || c == '~';
}

}  // namespace

// The value of the enumeration is the index into the table, so an icon added in the middle of one
// needs its path at the same place in the other.
std::string_view icon_path(Icon icon) {
    const auto i = static_cast<std::size_t>(icon);
    // A value outside the table gives an empty path, and the glyph then draws nothing. If
    // kIconCount grows without new paths, the last slots are empty views with the same result.
    return i < kPaths.size() ? kPaths[i] : std::string_view();
}

Node Glyph(GlyphProps props) {
    return component(&glyph_view, props);
}
Node IconButton(IconButtonProps props) {
    return component(&icon_button_view, std::move(props));
}
Node IconFile(IconFileProps props) {
    return component(&icon_file_view, std::move(props));
}
Node IconMenu(IconMenuProps props) {
    return component(&icon_menu_view, std::move(props));
}

// The mark on window makes a second run return at once, so the listeners aren't added twice.
// Before measuring, fit clears the earlier shift, which would otherwise count in the new one. A
// box whose left edge is at -10 moves by 14 to stand at 4; one ending at 1010 in a window 1000
// wide moves by -14 to end at 996. The left edge is tested first, so a box too wide for the window
// keeps its beginning in view.
std::string_view keep_in_view_script() {
    // The two animation frames give a tip or list that has just opened time to be laid out before
    // it is measured. In the menu part, the timeout lets the item's own handler run first,
    // isConnected drops a list already removed, and kivMenuClose stops the listener from answering
    // the click it sent itself.
    return R"JS(if (window.kivKeepInView) return;
window.kivKeepInView = true;
const fit = (el) => {
  el.style.translate = '';
  // A tip no longer shown has no box to measure.
  if (!el.getClientRects().length) return;
  const r = el.getBoundingClientRect();
  let dx = 0;
  if (r.left < 4) dx = 4 - r.left;
  else if (r.right > window.innerWidth - 4) dx = window.innerWidth - 4 - r.right;
  if (dx !== 0) el.style.translate = dx + 'px 0';
};
const around = (e) => {
  const t = e.target && e.target.closest ? e.target : null;
  const host = t && t.closest('.icon-menu, [data-icon]');
  if (!host) return;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    host.querySelectorAll('.tip, .menu-list').forEach(fit);
  }));
};
for (const type of ['mouseover', 'focusin', 'click']) document.addEventListener(type, around, true);
// A click on an item of an open icon menu reaches the item's own handler;
// the list then hears one of its own so that the menu closes.
document.addEventListener('click', (e) => {
  const list = e.target && e.target.closest ? e.target.closest('.menu-list') : null;
  if (!list || e.target === list || e.kivMenuClose) return;
  setTimeout(() => {
    if (!list.isConnected) return;
    const again = new MouseEvent('click', { bubbles: true });
    again.kivMenuClose = true;
    list.dispatchEvent(again);
  }, 0);
}, true);)JS";
}

void install_keep_in_view() {
    // Running this again in the same page does no harm, because the script checks its mark first.
    use_page_effect([] { run_script(std::string(keep_in_view_script())); });
}

// Gives a link for an absolute path made of link_char characters, and none otherwise. "/docs/a.md"
// becomes "../studio/?open=/docs/a.md", while "docs/a.md" and "/docs/a b.md" give none.
std::optional<std::string> editor_link(std::string_view source) {
    // Two leading slashes are refused because a browser can read them as the start of a host name.
    if (source.empty() || source[0] != '/' || source.starts_with("//")) return std::nullopt;
    // Two dots in a row are refused wherever they stand, so "/a..b" gives no link either.
    if (source.find("..") != std::string_view::npos) return std::nullopt;
    if (!std::all_of(source.begin(), source.end(), link_char)) return std::nullopt;
    return "../studio/?open=" + std::string(source);
}

}  // namespace kiv::player
