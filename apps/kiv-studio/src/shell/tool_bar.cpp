/*
 * Draws the tool bar and the status line from the signals in their props, and switches between
 * views. ToolBar reads the ready flag once and hands it to the controls that wait for the draft,
 * while the tabs and the help menu work from the start. Clicks on file actions spawn tasks with
 * copies of the signals they need. StatusLine shows the notice, the offer to save an unreadable
 * draft and the state of storing, each from its own signal. One table, tabs, serves both the tab
 * buttons and view_label.
 */
#include "shell/tool_bar.hpp"

#include <kiv/player/icon.hpp>
#include <kiv/player/theme_switch.hpp>
#include <kiv/ui/runtime.hpp>

#include "files/export.hpp"
#include "files/media.hpp"
#include "startup/startup.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::ExtraAttr;
using player::Icon;
using player::IconButton;
using player::IconButtonProps;

namespace {

struct Tab {
    View view;
    // Both are entry numbers in Texts, so the table holds for any language.
    std::size_t label, tip;
    Icon icon;
};
// The tabs are drawn in this order, and the first one is also the fallback of view_label.
constexpr Tab tabs[] = {{View::Write, 1, 60, Icon::Pencil},
                        {View::Settings, 2, 61, Icon::Sliders},
                        {View::Publish, 3, 62, Icon::Send},
                        {View::Correct, 254, 63, Icon::ClipboardCheck}};

std::vector<ExtraAttr> disabled_unless(bool ready) {
    // In HTML the mere presence of disabled switches a button off, so a ready control must not
    // carry the attribute at all, not even with the value false.
    if (ready) return {};
    return {{"disabled", ""}};
}

Node view_tabs(const ToolBarProps& p) {
    const View current = p.work.get().view;
    const Texts& texts = *p.texts;
    Children buttons;
    for (const Tab& t : tabs) {
        // The view is copied into the handler, which runs after the loop has ended; aria-pressed
        // tells assistive technology which tab is current.
        buttons.push_back(IconButton(
            {.label = std::string(texts[t.label]),
             .icon = t.icon,
             .tip = std::string(texts[t.tip]),
             .onclick = [work = p.work, notice = p.notice, v = t.view] { switch_view(work, notice, v); },
             .show_label = true,
             .attributes = {{"aria-pressed", current == t.view ? "true" : "false"}}}));
    }
    return nav({class_("spaces segmented"), aria("label", texts[0])}, std::move(buttons));
}

// Before the restored draft is in place Import and Export are drawn as
// disabled buttons: nothing may be merged into or saved from the blank first
// paper.
Node waiting_button(std::string_view label, std::string_view tip, Icon icon) {
    return IconButton({.label = std::string(label),
                       .icon = icon,
                       .tip = std::string(tip),
                       .show_label = true,
                       .attributes = {{"disabled", ""}}});
}

Node import_control(const ToolBarProps& p, bool ready) {
    const Texts& texts = *p.texts;
    if (!ready) return waiting_button(texts[7], texts[55], Icon::FolderUp);
    return player::IconFile(
        {.label = std::string(texts[7]),
         .accept = IMPORT_ACCEPT,
         .tip = std::string(texts[55]),
         .onchange = [work = p.work, notice = p.notice, lang = texts.lang](
                         const Event& e) { spawn(&import_chosen_file_task, e.files, work, notice, lang); },
         .show_label = true,
         .icon = Icon::FolderUp});
}

Node menu_item(std::string_view label, std::function<void()> act) {
    return button({type("button"), on_click(std::move(act))}, {text(label)});
}

Node export_menu(const ToolBarProps& p, bool ready) {
    const Texts& texts = *p.texts;
    if (!ready) return waiting_button(texts[56], texts[57], Icon::Download);
    // Copied out so that the handler owns the value and does not depend on texts later.
    const Lang lang = texts.lang;
    return player::IconMenu(
        {.children = fragment({menu_item(texts[39], [w = p.work] { spawn(&export_zuvz, w); }),
                               menu_item(texts[40], [w = p.work] { spawn(&save_source, w); }),
                               menu_item(texts[41], [w = p.work] { spawn(&export_handout, w); }),
                               menu_item(texts[42], [w = p.work, n = p.notice,
                                                     lang] { spawn(&export_moodle_xml, w, n, lang); })}),
         .label = std::string(texts[56]),
         .tip = std::string(texts[57]),
         .show_label = true,
         .icon = Icon::Download});
}

// The two guide links only when the program has a web site.
Node help_menu(const ToolBarProps& p) {
    const Texts& texts = *p.texts;
    const Lang lang = texts.lang;
    Children items;
    // An empty address leaves the prompt copy as the only item.
    if (!site_address().empty()) {
        // The literals open with a slash, so the address is expected without one at its end. For
        // French, the tutorial link becomes the address plus /kivalde/tutorial/; otherwise it is
        // the address plus /kivalde/en/tutorial/.
        const std::string base =
            std::string(site_address()) + (lang == Lang::Fr ? "/kivalde/" : "/kivalde/en/");
        items.push_back(a({href(base + "tutorial/"), attr("target", "_blank"), attr("rel", "noopener")},
                          {text(texts[16])}));
        items.push_back(
            a({href(base + "guide/"), attr("target", "_blank"), attr("rel", "noopener")}, {text(texts[17])}));
    }
    items.push_back(menu_item(texts[31], [n = p.notice, lang] { spawn(&copy_ai_prompt, n, lang); }));
    return player::IconMenu({.children = fragment(std::move(items)),
                             .label = std::string(texts[14]),
                             .tip = std::string(texts[15]),
                             .show_label = true,
                             .icon = Icon::Help});
}

}  // namespace

std::size_t view_label(View view) {
    for (const Tab& t : tabs)
        if (t.view == view) return t.label;
    // Reached only for a view missing from tabs; the Write label is returned then.
    return tabs[0].label;
}

void switch_view(Signal<WorkState> work, Signal<Notice> notice, View target) {
    // A click on the current tab changes nothing, so the notice stays in view.
    if (work.peek().view == target) return;
    notice.set(std::nullopt);
    work.update([&](WorkState& w) { w.view = target; });
}

Node ToolBar(const ToolBarProps& p) {
    const Texts& texts = *p.texts;
    const bool ready = p.ready.get();
    const Lang lang = texts.lang;
    auto toggle = use_callback<bool>([dark = p.dark](bool value) { player::set_theme(dark, value); });
    return header(
        {class_("top studio-top")},
        {div({class_("brand")},
             {text(texts[0]), span({class_("muted")}, {text(" · " + p.work.get().draft.paper.title)})}),
         view_tabs(p),
         div({class_("prefs")},
             {IconButton({.label = std::string(texts[4]),
                          .icon = Icon::FileAdd,
                          .tip = std::string(texts[54]),
                          .onclick = [w = p.work, lang] { spawn(&new_paper_task, w, lang); },
                          .show_label = true,
                          .attributes = disabled_unless(ready)}),
              import_control(p, ready),
              IconButton({.label = std::string(texts[8]),
                          .icon = Icon::ClipboardDown,
                          .tip = std::string(texts[9]),
                          .onclick = [w = p.work, n = p.notice, lang] { spawn(&paste_task, w, n, lang); },
                          .show_label = true,
                          .attributes = disabled_unless(ready)}),
              export_menu(p, ready), help_menu(p),
              player::ThemeSwitch({.dark = p.dark.get(),
                                   .dark_label = std::string(texts[44]),
                                   .light_label = std::string(texts[43]),
                                   .to_dark_tip = std::string(texts[59]),
                                   .to_light_tip = std::string(texts[58]),
                                   .onchange = toggle})})});
}

// The notes of a notice beyond its first line, folded under their count.
Node notice_notes(std::string_view notes, const Texts& texts) {
    Children items;
    std::size_t start = 0;
    // The test is <= so that notes ending in a line break still give a last, empty item, and empty
    // notes give one. For a, line break, b (size 3): end is 1 and start becomes 2; then end is 3
    // and start 4, which ends the loop with two items.
    while (start <= notes.size()) {
        // find returns npos when no break is left; min turns that into the end of the text, which
        // also keeps end + 1 from wrapping to 0 and the loop from starting over.
        const std::size_t end = std::min(notes.find('\n', start), notes.size());
        items.push_back(li({}, {text(notes.substr(start, end - start))}));
        start = end + 1;
    }
    // Counted before items is moved into the list below.
    const std::string count = std::to_string(items.size());
    return el("details", {key("notice-notes"), class_("notice-notes")},
              {el("summary", {}, {text(fill_text(texts[TEXT_MORE_NOTES], {{"n", count}}))}), ul({}, std::move(items))});
}

Node StatusLine(const StatusLineProps& p) {
    const Texts& texts = *p.texts;
    const auto& n = p.notice.get();
    const std::string_view notice = n ? std::string_view(*n) : std::string_view();
    // Length of the first line: for Done, a line break and further notes it is 4, and the notes
    // start at 5. A notice of one line gives its full size, so no notes are drawn.
    const std::size_t first_end = std::min(notice.find('\n'), notice.size());
    // The status span is drawn even without a notice, so the live region is already on the page
    // when a message enters it.
    Children status;
    if (n) status.push_back(span({}, {text(notice.substr(0, first_end))}));
    // The live region holds the message alone: the notes and the Close button
    // beside it are not read out with every notice. Both are keyed, as the
    // notes come and go with the notice.
    Children line{span({role("status")}, std::move(status))};
    if (n) {
        if (first_end < notice.size()) line.push_back(notice_notes(notice.substr(first_end + 1), texts));
        line.push_back(keyed_fragment("notice-close", {IconButton({.label = std::string(texts[53]),
                                                                   .icon = Icon::Close,
                                                                   .onclick = [notice = p.notice] { notice.set(std::nullopt); },
                                                                   .attributes = {{"class", "link"}}})}));
    }
    // The test is for presence, not content: an empty stored draft still gets its button. The
    // handler holds a copy of the text and the signal; save_unreadable_draft empties that signal
    // after a successful save, and the button goes away with it.
    if (const auto& stored = p.unreadable.get())
        line.push_back(button({type("button"), class_("small"), on_click([s = *stored, u = p.unreadable] {
                                   spawn(&save_unreadable_draft, s, u);
                               })},
                              {text(texts[256])}));
    switch (p.saved.get()) {
        case DraftStored::Saved:
            line.push_back(span({class_("muted saved")}, {text(texts[52])}));
            break;
        case DraftStored::Failed:
            // Said once as it appears: the work on screen is no longer kept.
            line.push_back(span({class_("unsaved"), role("status")}, {text(texts[TEXT_DRAFT_NOT_SAVED])}));
            break;
        // No claim is made until the autosave loop has reported an outcome.
        case DraftStored::NotYet:
            break;
    }
    return div({class_("status-line"), role("region"), aria("label", texts[TEXT_STATUS_LINE])},
               std::move(line));
}

}  // namespace kiv::studio
