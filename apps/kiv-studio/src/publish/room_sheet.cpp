/*
 * Builds the printable sheet from the summary alone: a list of facts, the steps for the room and a
 * closing line that depends on the mode.
 */
#include "publish/room_sheet.hpp"

#include "publish/step_lists.hpp"

namespace kiv::studio {

ui::Node room_sheet(const publish::PublishSummary& summary, const Texts& texts) {
    // A duration of 0 means no limit and shows text 246; 90 shows "90" followed by the unit in
    // text 181.
    ui::Children facts{
        ui::el("dt", {}, {ui::text(texts[244])}),
        ui::el("dd", {}, {std::to_string(summary.question_count)}),
        ui::el("dt", {}, {ui::text(texts[245])}),
        ui::el("dd", {},
               {summary.duration != 0 ? std::to_string(summary.duration) + " " + std::string(texts[181])
                                      : std::string(texts[246])}),
    };
    // This row and the third step below depend on the same optional: without a code the row is
    // left out and the step reads as text 251.
    if (summary.opening_code) {
        facts.push_back(ui::el("dt", {}, {ui::text(texts[239])}));
        facts.push_back(ui::el("dd", {ui::class_("mono room-code")}, {*summary.opening_code}));
    }
    facts.push_back(ui::el("dt", {ui::title(texts[211])}, {ui::text(texts[242])}));
    facts.push_back(ui::el("dd", {ui::class_("mono")}, {summary.fingerprint}));

    ui::Children children{
        ui::h2({}, {summary.title}),
        ui::el("dl", {ui::class_("facts")}, std::move(facts)),
        ui::ol({}, room_sheet_step_items(room_sheet_steps(texts), summary, texts[251])),
    };
    // Practice is tested first, so at most one closing line appears; an exam without an end code
    // gets none.
    if (summary.practice) {
        children.push_back(ui::p({}, {ui::text(texts[253])}));
    } else if (summary.has_end_code) {
        children.push_back(ui::p({}, {ui::text(texts[252])}));
    }
    return ui::section({ui::key("room-sheet"), ui::class_("room-sheet card printable"),
                        ui::aria("label", std::string(texts[243]))},
                       std::move(children));
}

}  // namespace kiv::studio
