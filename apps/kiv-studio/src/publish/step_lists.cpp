/*
 * Turns runs of four consecutive texts into list items for the result card and the room sheet, and
 * makes the result card's buttons. Both lists treat the third step apart when there is no opening
 * code, each in its own way.
 */
#include "publish/step_lists.hpp"

#include <kiv/player/icon.hpp>

namespace kiv::studio {

namespace {

// Counted from 0, so this is the third step. Both lists rely on the opening code being the subject
// of that step in their texts.
constexpr std::size_t kOpeningCodeStep = 2;

ui::Node item(std::size_t i, std::string text) {
    return ui::li({ui::key(std::to_string(i))}, {std::move(text)});
}

// Takes `first` and the three texts after it, so those must stay together and in order in every
// language. The result holds views, valid as long as the texts are.
StepTexts steps_from(const Texts& texts, std::size_t first) {
    return {texts[first], texts[first + 1], texts[first + 2], texts[first + 3]};
}

}  // namespace

std::vector<ui::Node> publish_step_items(const StepTexts& steps, std::string_view file_name,
                                         const std::optional<std::string>& opening_code) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // No list item is drawn, but the key "2" stays taken, so the last step keeps the key "3"
        // whether or not there is a code.
        if (i == kOpeningCodeStep && !opening_code) {
            out.push_back(ui::keyed_fragment(std::to_string(i), {}));
            continue;
        }
        out.push_back(item(i, fill_text(steps[i], {{"file", file_name}})));
    }
    return out;
}

std::vector<ui::Node> room_sheet_step_items(const StepTexts& steps, const publish::PublishSummary& summary,
                                            std::string_view replacement) {
    std::vector<ui::Node> out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Here the step is reworded instead of dropped, so the sheet has four numbered items
        // either way.
        const bool replaced = i == kOpeningCodeStep && !summary.opening_code;
        out.push_back(item(i, std::string(replaced ? replacement : steps[i])));
    }
    return out;
}

StepTexts publish_steps(const Texts& texts) {
    return steps_from(texts, HOW_STUDENTS_STEPS);
}

StepTexts room_sheet_steps(const Texts& texts) {
    return steps_from(texts, ROOM_SHEET_STEPS);
}

std::vector<ui::Node> result_card_buttons(const Texts& texts, ui::Callback<> print, ui::Callback<> download) {
    return {
        player::IconButton({.label = std::string(texts[86]),
                            .icon = player::Icon::Printer,
                            .tip = std::string(texts[243]),
                            .onclick = std::move(print),
                            .attributes = {{"class", "primary"}, {"id", PRINT_BUTTON_ID}}}),
        player::IconButton({.label = std::string(texts[87]),
                            .icon = player::Icon::Download,
                            .tip = std::string(texts[88]),
                            .onclick = std::move(download)}),
    };
}

}  // namespace kiv::studio
