// The question's id, changed when the field is left, with the reason of a
// refused change.
#include "kiv/format/text.hpp"
#include "kiv/ui/runtime.hpp"
#include "write/editor.hpp"

namespace kiv::studio {

using namespace kiv::ui;

// Draws the input together with its error, which lives in a signal of this component. The handler
// takes copies of the props and the signal handle, because it runs long after this call has
// returned.
Node IdField(const IdFieldProps& p) {
    auto error = use_signal(std::optional<std::string>());
    const auto& message = error.get();
    std::vector<Attr> attrs{id("q-id"), type("text"), class_("mono"), value(p.id),
                            aria("invalid", message ? "true" : "false")};
    // The described-by id is set just when the message paragraph below is drawn too, so it does
    // not point at a missing element.
    if (message) attrs.push_back(aria("describedby", "q-id-error"));
    attrs.push_back(on_change([p, error](const Event& e) {
        const std::string wanted(format::trim(e.value));
        edit::IdCheck code = edit::IdCheck::Accepted;
        // The result leaves the update through the captured code, which the switch reads straight
        // afterwards.
        p.work.update([&](WorkState& w) { code = w.rename_question(p.id, wanted); });
        switch (code) {
            case edit::IdCheck::Empty:
                error.set(p.empty_message);
                break;
            case edit::IdCheck::BadCharacter:
                error.set(p.bad_character_message);
                break;
            case edit::IdCheck::Taken:
                error.set(p.taken_message);
                break;
            // An accepted id clears the message of an earlier refusal.
            case edit::IdCheck::Accepted:
                error.set(std::nullopt);
                break;
        }
    }));
    Children body{label({for_("q-id")}, {p.label}), el("input", std::move(attrs), {})};
    if (message)
        body.push_back(ui::p({id("q-id-error"), class_("error small-text"), role("alert")}, {*message}));
    return div({class_("field")}, std::move(body));
}

}  // namespace kiv::studio
