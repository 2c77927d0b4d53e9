#include "shell/tool_bar.hpp"

#include <kiv/ui/runtime.hpp>

#include "files/export.hpp"
#include "files/media.hpp"
#include "shell/menu.hpp"
#include "startup/startup.hpp"

namespace kiv::studio {

using namespace kiv::ui;

namespace {

struct Tab {
    View view;
    std::size_t label, tip;
};
constexpr Tab tabs[] = {
    {View::Write, 1, 60}, {View::Settings, 2, 61}, {View::Publish, 3, 62}, {View::Correct, 254, 63}};

Lang lang_of(const Texts& texts) {
    return texts.lang;
}

// A button with its label and its tip (the tip as the title until the icon
// buttons are used here).
Node labelled_button(std::string_view label, std::string_view tip, std::vector<Attr> extra, Handler click) {
    std::vector<Attr> attrs{type("button"), title(SharedText(tip)), on_click(std::move(click))};
    for (auto& a : extra) attrs.push_back(std::move(a));
    return el("button", std::move(attrs), {text(label)});
}

Node view_tabs(const ToolBarProps& p) {
    const View current = p.work.get().view;
    const Texts& texts = *p.texts;
    Children buttons;
    for (const Tab& t : tabs) {
        const bool pressed = current == t.view;
        buttons.push_back(labelled_button(
            texts[t.label], texts[t.tip], {aria("pressed", pressed ? "true" : "false")},
            [work = p.work, notice = p.notice, v = t.view](const Event&) { switch_view(work, notice, v); }));
    }
    return nav({class_("spaces segmented"), aria("label", texts[0])}, std::move(buttons));
}

std::vector<Attr> disabled_unless(bool ready) {
    if (ready) return {};
    return {attr("disabled", "")};
}

Node import_control(const ToolBarProps& p, bool ready) {
    const Texts& texts = *p.texts;
    std::vector<Attr> input_attrs{
        type("file"), class_("sr-only"), attr("accept", IMPORT_ACCEPT),
        on_change([work = p.work, notice = p.notice, lang = lang_of(texts)](const Event& e) {
            spawn(&import_chosen_file_task, e.files, work, notice, lang);
        })};
    if (!ready) input_attrs.push_back(attr("disabled", ""));
    return label({class_(ready ? "file" : "file disabled"), title(SharedText(texts[55]))},
                 {text(texts[7]), el("input", std::move(input_attrs), {})});
}

Node export_menu(const ToolBarProps& p, bool ready) {
    const Texts& texts = *p.texts;
    const Lang lang = lang_of(texts);
    auto item = [](std::string_view label, std::function<void()> act) {
        return MenuItem{std::string(label), {}, Callback<>(std::move(act))};
    };
    return component(&Menu, MenuProps{.label = std::string(texts[56]),
                                      .tip = std::string(texts[57]),
                                      .enabled = ready,
                                      .items = {
                                          item(texts[39], [w = p.work] { spawn(&export_zuvz, w); }),
                                          item(texts[40], [w = p.work] { spawn(&save_source, w); }),
                                          item(texts[41], [w = p.work] { spawn(&export_handout, w); }),
                                          item(texts[42], [w = p.work, n = p.notice,
                                                           lang] { spawn(&export_moodle_xml, w, n, lang); }),
                                      }});
}

Node help_menu(const ToolBarProps& p) {
    const Texts& texts = *p.texts;
    const Lang lang = lang_of(texts);
    std::vector<MenuItem> items;
    if (!site_address().empty()) {
        const std::string base =
            std::string(site_address()) + (lang == Lang::Fr ? "/kivalde/" : "/kivalde/en/");
        items.push_back({std::string(texts[16]), base + "tutorial/", {}});
        items.push_back({std::string(texts[17]), base + "guide/", {}});
    }
    items.push_back(
        {std::string(texts[31]), {}, Callback<>([n = p.notice, lang] { spawn(&copy_ai_prompt, n, lang); })});
    return component(&Menu, MenuProps{.label = std::string(texts[14]),
                                      .tip = std::string(texts[15]),
                                      .enabled = true,
                                      .items = std::move(items)});
}

// Shows the action: in the light theme "Dark" and "Switch to the dark theme".
Node theme_switch(const ToolBarProps& p) {
    const Texts& texts = *p.texts;
    const bool dark = p.dark.get();
    return labelled_button(texts[dark ? 43 : 44], texts[dark ? 58 : 59], {class_("theme-switch")},
                           [d = p.dark, dark](const Event&) {
                               d.set(!dark);
                               store_theme(!dark);
                           });
}

}  // namespace

void switch_view(Signal<WorkState> work, Signal<Notice> notice, View target) {
    if (work.peek().view != target) notice.set(std::nullopt);
    if (work.peek().view != target) work.update([&](WorkState& w) { w.view = target; });
}

Node ToolBar(const ToolBarProps& p) {
    const Texts& texts = *p.texts;
    const bool ready = p.ready.get();
    const Lang lang = lang_of(texts);
    return header(
        {class_("top studio-top")},
        {div({class_("brand")},
             {text(texts[0]), span({class_("muted")}, {text(" · " + p.work.get().draft.paper.title)})}),
         view_tabs(p),
         div({class_("prefs")},
             {labelled_button(texts[4], texts[54], disabled_unless(ready),
                              [w = p.work, lang](const Event&) { spawn(&new_paper_task, w, lang); }),
              import_control(p, ready),
              labelled_button(
                  texts[8], texts[9], disabled_unless(ready),
                  [w = p.work, n = p.notice, lang](const Event&) { spawn(&paste_task, w, n, lang); }),
              export_menu(p, ready), help_menu(p), theme_switch(p)})});
}

Node StatusLine(const StatusLineProps& p) {
    const Texts& texts = *p.texts;
    Children status;
    if (const auto& n = p.notice.get()) {
        status.push_back(span({}, {text(*n)}));
        status.push_back(button({type("button"), class_("link"), aria("label", texts[53]),
                                 on_click([notice = p.notice] { notice.set(std::nullopt); })},
                                {span({class_("glyph"), aria("hidden", "true")}, {"×"})}));
    }
    Children line{span({role("status")}, std::move(status))};
    if (const auto& stored = p.unreadable.get())
        line.push_back(button({type("button"), class_("small"), on_click([s = *stored, u = p.unreadable] {
                                   spawn(&save_unreadable_draft, s, u);
                               })},
                              {text(texts[256])}));
    if (p.saved.get()) line.push_back(span({class_("muted saved")}, {text(texts[52])}));
    return div({class_("status-line")}, std::move(line));
}

}  // namespace kiv::studio
