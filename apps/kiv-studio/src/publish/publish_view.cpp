/*
 * Draws the Publish screen: a notice when the paper has errors, the identity card, the exam or
 * practice options with the button, and, once a publication exists, its result card and room
 * sheet. PublishSpace joins the signals from its props with its own into one PublishSignals, which
 * mode_card reads and the button hands to publish_task. The task runs apart from the drawing, so
 * its progress, its error and its publication reach the screen through those shared signals.
 */
#include "publish/publish_view.hpp"

#include <kiv/player/icon.hpp>
#include <kiv/publish/publish.hpp>
#include <kiv/ui/eval.hpp>
#include <kiv/ui/runtime.hpp>
#include <kiv/ui/task.hpp>

#include "publish/identity_card.hpp"
#include "publish/publish_task.hpp"
#include "publish/room_sheet.hpp"
#include "publish/step_lists.hpp"
#include "write/issue_text.hpp"

namespace kiv::studio {

namespace {

// The texts are string views, which have no + with a literal; the copy makes the joined lines
// below possible.
std::string str(std::string_view s) {
    return std::string(s);
}

// The input sits inside its label, so a click on the words toggles it without an id to tie them.
// The new state comes from the event, not from flipping `on`, which is as old as the last drawing.
ui::Node check_box(const char* key, const char* classes, bool on, std::string_view label,
                   std::function<void(bool)> changed) {
    return ui::label({ui::key(key), ui::class_(classes)},
                     {ui::input({ui::type("checkbox"), ui::checked(on),
                                 ui::on_change([changed](const ui::Event& e) { changed(e.checked); })}),
                      ui::text(label)});
}

// Both radios share the name "mode", so the browser clears one when the other is chosen. Only the
// radio that becomes chosen reports a change, which is why the handler can ignore the event's
// value.
ui::Node mode_radio(const char* key, bool on, std::string_view label, std::function<void()> chosen) {
    return ui::label({ui::key(key), ui::class_("check")},
                     {ui::input({ui::type("radio"), ui::name("mode"), ui::checked(on),
                                 ui::on_change([chosen](const ui::Event&) { chosen(); })}),
                      ui::text(label)});
}

// Every child keyed: the exam options and the lines below the button come
// and go, and the controls after them keep their nodes (and the focus).
ui::Node mode_card(const PublishSignals& s, const FindingCounts& counts, const Texts& texts) {
    const PublishChoice choice = s.choice.get();
    // Reads the choice at the time of the click, changes one field and sets the whole back, so the
    // other fields survive. With the opening code ticked, choosing practice stores both as true,
    // and going back to exam draws the box ticked again.
    auto choose = [c = s.choice](auto change) {
        PublishChoice next = c.peek();
        change(next);
        c.set(next);
    };
    ui::Children children{
        ui::h2({ui::key("title")}, {ui::text(texts[228])}),
        mode_radio("exam", !choice.practice, texts[229],
                   [choose] { choose([](PublishChoice& c) { c.practice = false; }); }),
    };
    if (!choice.practice) {
        children.push_back(
            check_box("opening-code", "check indent", choice.opening_code, texts[231],
                      [choose](bool on) { choose([on](PublishChoice& c) { c.opening_code = on; }); }));
        children.push_back(
            ui::p({ui::key("opening-code-help"), ui::class_("muted indent")}, {ui::text(texts[232])}));
        children.push_back(
            check_box("end-code", "check indent", choice.end_code, texts[233],
                      [choose](bool on) { choose([on](PublishChoice& c) { c.end_code = on; }); }));
        children.push_back(
            ui::p({ui::key("end-code-help"), ui::class_("muted indent")}, {ui::text(texts[234])}));
    }
    children.push_back(mode_radio("practice", choice.practice, texts[230],
                                  [choose] { choose([](PublishChoice& c) { c.practice = true; }); }));
    // Warnings are mentioned only when they are all there is: 3 warnings and no error show this
    // line, while 3 warnings and 1 error leave the word to the errors notice above the cards.
    if (counts.warnings > 0 && counts.errors == 0) {
        children.push_back(ui::p({ui::key("warnings"), ui::class_("muted")},
                                 {fill_text(texts[219], {{"n", std::to_string(counts.warnings)}})}));
    }
    const bool publishing = s.publishing.get();
    // Any one of these is enough to block: an error in the paper, a publication still running,
    // which a second click would double, or no identity to seal with.
    const bool blocked = counts.errors > 0 || publishing || !s.identity.get();
    // The handler copies the signals but keeps only the address of the texts, and the task goes on
    // after this drawing has ended. The texts must therefore outlive the task, as static records
    // do.
    std::vector<ui::Attr> attrs{
        ui::key("publish"),        ui::type("button"),
        ui::id(PUBLISH_BUTTON_ID), ui::class_("primary"),
        ui::data("icon", "text"),  ui::on_click([s, t = &texts] { ui::spawn(&publish_task, s, t); })};
    // In HTML the mere presence of `disabled` turns a button off, whatever its value, so it is
    // added only when needed and never set to "false".
    if (blocked) attrs.push_back(ui::attr("disabled", ""));
    children.push_back(
        ui::el("button", std::move(attrs), {player::Glyph({player::Icon::Send}), ui::text(texts[235])}));
    if (publishing)
        children.push_back(
            ui::p({ui::key("busy"), ui::class_("muted"), ui::role("status")}, {ui::text(texts[236])}));
    // An alert is read out at once by a screen reader, while the busy line above, a status, waits
    // for a pause.
    if (const auto& error = s.publish_error.get())
        children.push_back(
            ui::p({ui::key("error"), ui::class_("error"), ui::role("alert")}, {ui::text(*error)}));
    return ui::section({ui::key("mode"), ui::class_("card publish-options")}, std::move(children));
}

// `publication` serves this drawing only. The download handler runs later, so it takes the signal
// and leaves it to the task to find the publication there.
ui::Node result_card(const Publication& publication, ui::Signal<PublicationHandle> signal,
                     const Texts& texts) {
    ui::Children children;
    if (publication.saved == FileSaved::Yes) {
        children.push_back(ui::p(
            {ui::key("file")},
            {ui::text(str(texts[237]) + " "), ui::strong({ui::class_("mono")}, {publication.file_name})}));
    } else {
        // Cancelled or not written: the package still has to reach the disk.
        children.push_back(ui::p(
            {ui::key("file"), ui::class_("notice warn"), ui::role("alert")},
            {ui::text(str(texts[259]) + " "), ui::strong({ui::class_("mono")}, {publication.file_name})}));
    }
    // The end code itself is written on this card. The room sheet knows only whether there is one,
    // so a code added there would reach the printed page.
    if (const auto& code = publication.package.end_code) {
        children.push_back(ui::div(
            {ui::key("end-code"), ui::class_("notice warn")},
            {ui::strong({}, {ui::text(texts[240])}), ui::text(" "),
             ui::span({ui::class_("mono room-code end-code")}, {*code}), ui::p({}, {ui::text(texts[241])})}));
    }
    children.push_back(ui::div({ui::key("actions"), ui::class_("actions")},
                               result_card_buttons(
                                   texts, [] { ui::run_script("window.print();"); },
                                   [signal] { ui::spawn(&download_package_again, signal); })));
    children.push_back(ui::h2({ui::key("steps-title")}, {ui::text(texts[220])}));
    children.push_back(ui::ol(
        {ui::key("steps")},
        publish_step_items(publish_steps(texts), publication.file_name, publication.package.opening_code)));
    return ui::section({ui::key("result"), ui::class_("card result")}, std::move(children));
}

}  // namespace

ui::Node PublishSpace(const PublishSpaceProps& props) {
    const Texts& texts = *props.texts;
    // The values follow the field order of PublishSignals. The busy flag, the choice, the error
    // and the focus request belong to this component; the other three come from the props and are
    // shared with the rest of the studio.
    const PublishSignals s{props.unlocked_identity,
                           ui::use_signal(false),
                           ui::use_signal(PublishChoice{}),
                           props.work,
                           props.last_published,
                           ui::use_signal(std::optional<std::string>{}),
                           use_focus_request()};
    // Counted again at each drawing from the working state, so the notice and the button follow
    // the paper as it is now, not as it was when last published.
    const FindingCounts counts = count_findings(props.work.get().collect_issues());

    // Keyed: the errors notice comes and goes with the paper (an import, a
    // drop or a paste while this view shows), and the identity card below it
    // keeps its forms, the phrases typed in them and the file loaded.
    ui::Children children;
    if (counts.errors > 0) {
        children.push_back(ui::p({ui::key("errors"), ui::class_("notice warn"), ui::role("alert")},
                                 {errors_notice_text(texts, counts.errors)}));
    }
    children.push_back(ui::keyed_component("identity", &IdentityCard,
                                           IdentityCardProps{props.unlocked_identity, props.texts}));
    children.push_back(mode_card(s, counts, texts));
    // The handle is empty until something has been published. It comes from the props, so the
    // result does not depend on this component's own state.
    if (const PublicationHandle& publication = props.last_published.get()) {
        children.push_back(result_card(*publication, props.last_published, texts));
        children.push_back(room_sheet(publication->summary, texts));
    }
    return ui::div({ui::class_("publish")}, std::move(children));
}

}  // namespace kiv::studio
