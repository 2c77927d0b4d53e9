// After the hand-in: saving or sharing the sealed copy, erasing the answers
// from this device, and the end code that opens the correction.
#include "actions.hpp"
#include "components/exam_bar.hpp"
#include "kiv/player/storage.hpp"
#include "screens/screens.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

std::string sv(std::string_view s) {
    return std::string(s);
}

}  // namespace

Node copy_finished_screen(const PlayerState& s, const PlayerTexts& t) {
    const std::shared_ptr<const ExamView> view = s.exam_view.get();
    if (!view) return empty();
    const bool practice = view->header.practice;
    const bool has_end_code = view->header.end_code;
    const bool saved = s.saved.get();
    const bool erased = s.erased.get();
    const bool has_copy = s.sealed_copy.get().has_value();
    // Neither in the store nor in the candidate's hands: the save comes first.
    const bool unkept = has_copy && !saved && !s.copy_stored.get();
    const std::string shown_name = file_name_form(copy_file_name(s.session.get()));
    // Keyed: the warning and the notices come and go as the copy is saved, and a
    // button matched by position would be replaced under the candidate's
    // second click (and lose the focus).
    Children kids{h1({key("title"), attr("tabindex", "-1")}, {sv(t[88])})};
    if (has_copy) {
        if (unkept)
            kids.push_back(
                p({key("unkept"), id("copy-unkept"), class_("notice warn")}, {sv(t[TEXT_COPY_NOT_KEPT])}));
        else if (!saved)
            kids.push_back(p({key("unsaved"), class_("notice warn")}, {sv(t[91])}));
        std::vector<Attr> save_attrs{key("save"), class_(saved ? "" : "primary"),
                                     on_click([s] { save_copy(s); })};
        if (unkept) {
            // Read out with the button that takes the focus.
            save_attrs.push_back(aria("describedby", "copy-unkept"));
            save_attrs.push_back(attr("data-focus-first", ""));
        }
        kids.push_back(el("button", std::move(save_attrs), {sv(t[89])}));
        if (s.can_share.get())
            kids.push_back(button({key("share"), on_click([s] { share_copy_clicked(s); })}, {sv(t[105])}));
        if (saved)
            kids.push_back(p({key("saved"), class_("notice"), role("status")},
                             {fill_template(t[90], {{"file", shown_name}})}));
    }
    if ((practice || !has_copy || saved) && !erased) {
        if (practice) {
            kids.push_back(
                button({key("correction"), on_click([s] { submit_end_code(s, true); })}, {sv(t[109])}));
        } else if (has_end_code) {
            kids.push_back(
                form({key("end-code"), on_submit([s] { submit_end_code(s, false); })},
                     {label({for_("end")}, {sv(t[107])}),
                      input({id("end"), type("text"), class_("mono"), attr("autocomplete", "off"),
                             attr("placeholder", "XXXX-XXXX-XXXX"), value(s.end_code.get()),
                             on_input([s](const Event& e) { s.end_code.set(e.value); })}),
                      p({class_("muted")}, {sv(t[108])}), button({type("submit")}, {sv(t[109])})}));
        }
    }
    if (has_copy && saved) {
        if (erased)
            kids.push_back(p({key("erased"), class_("notice"), role("status")}, {sv(t[94])}));
        else {
            kids.push_back(
                button({key("erase"), class_("link"), on_click([s] { erase_answers(s); })}, {sv(t[92])}));
            kids.push_back(p({key("erase-hint"), class_("muted")}, {sv(t[93])}));
        }
    }
    if (const FixedText& e = s.error.get())
        kids.push_back(p({key("error"), class_("error"), role("alert")}, {sv(*e)}));
    return fragment({section({class_("submitted card")}, std::move(kids)), EditorLink(s.source.get(), t)});
}

}  // namespace kiv::player
