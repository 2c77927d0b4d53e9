// The forms of a card with no identity unlocked: load a file, unlock it or
// the identity kept on this computer, create one, forget the kept one.
#include "publish/identity_card.hpp"

#include <kiv/ui/runtime.hpp>
#include <kiv/ui/task.hpp>

namespace kiv::studio {

namespace {

// A submit button, disabled while a task works.
ui::Node submit_button(const char* classes, bool busy, std::string_view label) {
    std::vector<ui::Attr> attrs{ui::type("submit")};
    if (*classes) attrs.push_back(ui::class_(classes));
    // A disabled attribute counts by being present, whatever its value, so it is added only while
    // busy.
    if (busy) attrs.push_back(ui::attr("disabled", ""));
    return ui::el("button", std::move(attrs), {ui::text(label)});
}

// The field shows the signal's value and writes each input event back to it, so when a task sets
// the phrase to an empty string at its end, the box empties as well.
ui::Node password_field(const char* id, const char* autocomplete, std::string_view label,
                        ui::Signal<std::string> value) {
    return ui::fragment({ui::label({ui::for_(id)}, {ui::text(label)}),
                         ui::input({ui::id(id), ui::type("password"), ui::attr("autocomplete", autocomplete),
                                    ui::value(value.get()),
                                    ui::on_input([value](const ui::Event& e) { value.set(e.value); })})});
}

// What the submit handlers need, captured by value in each closure. The texts stay a plain pointer
// that is passed on to tasks which use it after waiting, so the table must outlive them.
struct Handlers {
    ui::Signal<IdentityHandle> identity;
    CardState card;
    FormState form;
    const Texts* texts;
};

// The parts of both columns are keyed: the unlock form, the kept notes and
// the forget button come and go above or beside fields that hold typing.
ui::Node file_column(const Handlers& h, const Texts& texts) {
    ui::Children children{
        ui::label({ui::key("load"), ui::class_("file")},
                  {ui::text(texts[203]),
                   ui::input({ui::type("file"), ui::attr("accept", ".kivid"), ui::class_("sr-only"),
                              ui::on_change([card = h.card](const ui::Event& e) {
                                  // The task only replaces identity_file, marking it Chosen;
                                  // nothing is opened until the unlock form is submitted.
                                  ui::spawn(&load_identity_file_task, e.files, card);
                              })})})};
    // A damaged kept identity can never be unlocked: only forgotten.
    const auto& file = h.card.identity_file.get();
    // Example: a kept file with kept_damaged true gives false, so no unlock form shows. If a file
    // is then chosen, its source is Chosen and the form appears, although kept_damaged is still
    // true.
    const bool unlockable = file && !(file->source == IdentitySource::Kept && h.card.kept_damaged.get());
    if (unlockable) {
        children.push_back(ui::form(
            {ui::key("unlock"), ui::class_("unlock"),
             ui::on_submit([h] { ui::spawn(&unlock_identity_task, h.card, h.form, h.identity, h.texts); })},
            {password_field("id-pass", "current-password", texts[204], h.form.unlock_phrase),
             submit_button("primary", h.form.busy.get(), texts[205])}));
    }
    // Follows kept_in_browser and not identity_file, so the kept identity can still be forgotten
    // after another file was chosen.
    if (h.card.kept_in_browser.get()) {
        children.push_back(
            ui::button({ui::key("forget"), ui::type("button"), ui::class_("link"),
                        ui::on_click([card = h.card] { ui::spawn(&forget_identity_task, card); })},
                       {ui::text(texts[215])}));
    }
    return ui::div({ui::key("file")}, std::move(children));
}

ui::Node create_column(const Handlers& h, const Texts& texts) {
    ui::Children children{ui::h3({ui::key("title")}, {ui::text(texts[206])})};
    // IdentityForms adds this column beside a kept identity only after create_another was set, so
    // the notice appears just when someone asked for a second identity.
    if (h.card.kept_in_browser.get())
        children.push_back(
            ui::p({ui::key("careful"), ui::class_("notice warn"), ui::role("note")}, {ui::text(texts[217])}));
    // The focus script in create_identity_task looks up the second field by the id new-pass-2, so
    // the two must change together.
    children.push_back(ui::form(
        {ui::key("create"), ui::class_("create"),
         ui::on_submit([h] { ui::spawn(&create_identity_task, h.card, h.form, h.identity, h.texts); })},
        {password_field("new-pass", "new-password", texts[207], h.form.new_phrase),
         password_field("new-pass-2", "new-password", texts[208], h.form.new_phrase_again),
         submit_button("", h.form.busy.get(), texts[209])}));
    return ui::div({ui::key("create")}, std::move(children));
}

}  // namespace

ui::Node IdentityForms(const IdentityFormsProps& props) {
    const Texts& texts = *props.texts;
    // Filled by position, in the order FormState declares its members: the three phrases, busy,
    // error_text, keep_in_browser. Swapping members of the same type would still compile. Both
    // forms share the one busy flag, so a running unlock also disables the create button, and the
    // other way round.
    FormState form{ui::use_signal(std::string()),
                   ui::use_signal(std::string()),
                   ui::use_signal(std::string()),
                   ui::use_signal(false),
                   ui::use_signal(std::optional<std::string>{}),
                   ui::use_signal(true)};
    const Handlers h{props.identity, props.card, form, props.texts};
    const bool kept = props.card.kept_in_browser.get();
    // With nothing kept the create column shows at once. With a kept identity and create_another
    // false, this is false: one column, and below it the button that sets create_another, after
    // which both columns show.
    const bool create_shows = !kept || props.card.create_another.get();

    ui::Children children;
    if (kept && props.card.kept_damaged.get()) {
        children.push_back(ui::p({ui::key("kept"), ui::class_("notice warn"), ui::role("alert")},
                                 {ui::text(texts[TEXT_KEPT_IDENTITY_DAMAGED])}));
    } else if (kept) {
        children.push_back(ui::p({ui::key("kept"), ui::class_("notice")}, {ui::text(texts[214])}));
    }
    ui::Children columns{file_column(h, texts)};
    if (create_shows) columns.push_back(create_column(h, texts));
    children.push_back(
        ui::div({ui::key("columns"), ui::class_(create_shows ? "two-columns" : "")}, std::move(columns)));
    if (!create_shows) {
        children.push_back(ui::p(
            {ui::key("create-other")},
            {ui::button({ui::type("button"), ui::class_("link create-other"), ui::aria("expanded", "false"),
                         ui::on_click([card = props.card] { card.create_another.set(true); })},
                        {ui::text(texts[216])})}));
    }
    // Ticked at first, as the signal starts true. Unlocking and creating read it only after the
    // key work is done, so a change made while they run still counts.
    children.push_back(ui::label({ui::key("keep"), ui::class_("check")},
                                 {ui::input({ui::type("checkbox"), ui::checked(form.keep_in_browser.get()),
                                             ui::on_change([keep = form.keep_in_browser](const ui::Event& e) {
                                                 keep.set(e.checked);
                                             })}),
                                  ui::text(texts[218])}));
    if (form.busy.get())
        children.push_back(
            ui::p({ui::key("busy"), ui::class_("muted"), ui::role("status")}, {ui::text(texts[236])}));
    // Stays until a later attempt replaces it or succeeds, since starting an attempt does not
    // clear it.
    if (const auto& error = form.error_text.get())
        children.push_back(
            ui::p({ui::key("error"), ui::class_("error"), ui::role("alert")}, {ui::text(*error)}));
    return ui::fragment(std::move(children));
}

}  // namespace kiv::studio
