#pragma once
// What the publish screen tells once a package is made: the steps of "How
// students take it" beside the result card, the steps of the printable room
// sheet, and the card's print and download buttons.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/publish/publish.hpp>
#include <kiv/ui/node.hpp>

#include "texts/texts.hpp"

namespace kiv::studio {

inline constexpr const char* PRINT_BUTTON_ID = "print-sheet";  // the result card's first action

using StepTexts = std::array<std::string_view, 4>;

// The four steps (texts 221 to 224), the first naming the file as offered
// for saving; without an opening code the third is an empty placeholder, so
// the others keep their places.
std::vector<ui::Node> publish_step_items(const StepTexts& steps, std::string_view file_name,
                                         const std::optional<std::string>& opening_code);

// The room sheet's four steps (texts 247 to 250); without an opening code the
// third is `replacement` (text 251).
std::vector<ui::Node> room_sheet_step_items(const StepTexts& steps, const publish::PublishSummary& summary,
                                            std::string_view replacement);

// Texts 221 to 224, and 247 to 250, of a language.
StepTexts publish_steps(const Texts& texts);
StepTexts room_sheet_steps(const Texts& texts);

// Print (primary) and Download again, in that order.
std::vector<ui::Node> result_card_buttons(const Texts& texts, ui::Callback<> print, ui::Callback<> download);

}  // namespace kiv::studio
