// The first two screens: picking the package file, then the open form with
// the teacher's fingerprint, the name and the opening code or phrase.
#include "actions.hpp"
#include "components/exam_bar.hpp"
#include "kiv/player/texts.hpp"
#include "screens/screens.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

// Copies a view into a string of its own, the form in which the builders below are handed their
// texts.
std::string sv(std::string_view s) {
    return std::string(s);
}

// Gives an empty node when no error is set, so both screens can place it without a test of their
// own.
Node error_line(const PlayerState& s) {
    const FixedText& e = s.error.get();
    return e ? p({class_("error"), role("alert")}, {sv(*e)}) : empty();
}

}  // namespace

// The file input is hidden from sight but sits inside its label, so a click on the label opens the
// picker. The handler captures the state by value because it runs after this function has
// returned, when the reference s may be gone; the picked files are moved into the spawned task for
// the same reason.
Node welcome_screen(const PlayerState& s, const PlayerTexts& t) {
    const std::optional<std::string>& unfinished = s.unfinished_title.get();
    return section(
        {class_("welcome card")},
        {h1({}, {"Kivalde"}), p({}, {sv(t[1])}),
         label({class_("file primary")},
               {text(sv(t[2])),
                input({type("file"), attr("accept", ".kivpack"), class_("sr-only"),
                       on_change([s](const Event& e) { spawn(&open_picked_package, std::move(e.files), s); })})}),
         p({class_("muted")}, {sv(t[3])}),
         unfinished ? p({class_("notice"), role("status")}, {fill_template(t[103], {{"title", *unfinished}})})
                    : empty(),
         error_line(s), p({class_("muted")}, {sv(t[4])})});
}

Node open_form_screen(const PlayerState& s, const PlayerTexts& t) {
    // Held for the whole build: h below refers into this object, so the package must not go away
    // while the nodes are made. Without a package there is nothing to identify and the screen is
    // empty.
    const std::shared_ptr<const PickedPackage> package = s.package.get();
    if (!package) return empty();
    const crypto::PackageHeader& h = package->header;
    // Keyed: the resume notice arrives while the candidate may already be typing
    // their name, and must not move the field they type in.
    Children kids{h1({key("title")}, {sv(t[TEXT_OPEN_FORM_TITLE])}),
                  div({key("fingerprint"), class_("fingerprint")},
                      {span({}, {sv(t[6])}), strong({class_("mono")}, {crypto::teacher_fingerprint(h)}),
                       p({class_("muted")}, {sv(t[7])})})};
    if (h.practice) kids.push_back(p({key("practice"), class_("notice")}, {sv(t[8])}));
    if (s.resumable.get()) kids.push_back(keyed_fragment("resume", {ResumeNotice(h.opening, t)}));
    kids.push_back(label({key("name-label"), for_("name")}, {sv(t[9])}));
    kids.push_back(input({key("name"), id("name"), type("text"), attr("autocomplete", "name"),
                          attr("autofocus", ""), attr("placeholder", sv(t[10])), value(s.name.get()),
                          on_input([s](const Event& e) { s.name.set(e.value); })}));
    // A package that needs no code gets neither label nor field. Every kind other than Code is
    // treated as a phrase: its own label, no placeholder and no fixed-width class.
    if (h.opening != crypto::OpeningKind::None) {
        const bool code = h.opening == crypto::OpeningKind::Code;
        kids.push_back(label({key("code-label"), for_("code")}, {sv(code ? t[11] : t[13])}));
        kids.push_back(input({key("code"), id("code"), type("text"), attr("autocomplete", "off"),
                              attr("spellcheck", "false"), class_(code ? "mono" : ""),
                              attr("placeholder", code ? sv(t[12]) : ""), value(s.code.get()),
                              on_input([s](const Event& e) { s.code.set(e.value); })}));
    }
    kids.push_back(keyed_fragment("error", {error_line(s)}));
    // While a paper opens, the button is only marked with aria-disabled, which keeps it focusable
    // but does not stop a press. The form's handler therefore still calls submit_open_form during
    // that time.
    const bool opening = s.opening.get();
    if (opening) kids.push_back(p({key("opening"), class_("notice busy"), role("status")}, {sv(t[TEXT_OPENING_PAPER])}));
    std::vector<Attr> submit{key("submit"), class_("primary"), type("submit")};
    if (opening) submit.push_back(attr("aria-disabled", "true"));
    kids.push_back(el("button", std::move(submit), {sv(t[14])}));
    return form({class_("identify card"), on_submit([s] { submit_open_form(s); })}, std::move(kids));
}

}  // namespace kiv::player
