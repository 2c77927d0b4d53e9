/*
 * Draws the identity card: a heading and a help line, then either the fingerprint lines of an
 * unlocked identity or the component with the forms. The card makes the signals in CardState and
 * passes them on, so the tasks started from the forms and from the save button write the same
 * state that is drawn here. Once a task sets the shared identity signal, the card changes from the
 * forms to the fingerprint.
 */
#include "publish/identity_card.hpp"

#include <kiv/ui/runtime.hpp>
#include <kiv/ui/task.hpp>

namespace kiv::studio {

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

ui::Node ready_lines(const crypto::TeacherIdentity& identity, const CardState& card, const Texts& texts) {
    ui::Children children{
        ui::p({ui::key("ready"), ui::class_("notice")},
              {ui::text(str(texts[210]) + " "),
               ui::strong({ui::class_("mono")}, {crypto::teacher_fingerprint(identity)})}),
        ui::p({ui::key("fingerprint-help"), ui::class_("muted small-text")}, {ui::text(texts[211])}),
    };
    const auto& created = card.created_file.get();
    if (created) {
        // The saved notice only once the file was written; until then a warning
        // that it is not saved yet, and the button to save it again either way.
        Bytes bytes = created->bytes;
        ui::Node notice = created->saved == FileSaved::Yes
                              ? ui::p({}, {ui::text(texts[212])})
                              : ui::p({ui::role("alert")}, {ui::text(texts[258])});
        children.push_back(
            ui::div({ui::key("created"), ui::class_("notice warn")},
                    {std::move(notice), ui::button({ui::type("button"), ui::on_click([bytes, card] {
                                                        ui::spawn(&download_identity_again, bytes, card);
                                                    })},
                                                   {ui::text(texts[213])})}));
    }
    return ui::keyed_fragment("ready", std::move(children));
}

}  // namespace

ui::Node IdentityCard(const IdentityCardProps& props) {
    const Texts& texts = *props.texts;
    // These signals belong to the card and not to the forms, so created_file, which the create
    // task sets just before the forms go, is still there for ready_lines to show.
    CardState card{ui::use_signal(std::optional<IdentityFileBytes>{}),
                   ui::use_signal(false),
                   ui::use_signal(false),
                   ui::use_signal(false),
                   ui::use_signal(std::optional<CreatedFile>{}),
                   use_focus_request()};
    ui::use_task(&load_stored_identity, card);
    const IdentityHandle& identity = props.identity.get();
    // A heading takes no focus by default; tabindex -1 lets a script focus it without adding a Tab
    // stop. The unlock and create tasks ask for that focus by IDENTITY_TITLE_ID.
    ui::Children children{ui::h2({ui::key("title"), ui::id(IDENTITY_TITLE_ID), ui::attr("tabindex", "-1")},
                                 {ui::text(texts[201])}),
                          ui::p({ui::key("help"), ui::class_("muted")}, {ui::text(texts[202])})};
    if (identity) {
        children.push_back(ready_lines(*identity, card, texts));
    } else {
        children.push_back(ui::keyed_component("forms", &IdentityForms,
                                               IdentityFormsProps{props.identity, card, props.texts}));
    }
    return ui::section({ui::class_("card identity")}, std::move(children));
}

}  // namespace kiv::studio
