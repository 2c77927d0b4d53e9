#pragma once
// The seven screens, each drawn from the root's state and handlers.
#include <string>

#include "kiv/ui/node.hpp"
#include "state.hpp"

namespace kiv::player {

ui::Node welcome_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node open_form_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node intro_screen(const PlayerState& s, const PlayerTexts& t);

// The extra-time choice: the callback given a code, the session's choice, and
// whether it can no longer change.
struct ExtraTimeState {
    ui::Callback<format::TimeExtension> on_choose = {};
    format::TimeExtension chosen = format::TimeExtension::None;
    bool locked = true;
    bool operator==(const ExtraTimeState&) const = default;
};

// What the candidate reads before the start: drawn from the exam view's
// paper, formulas and header; nothing without a view.
struct IntroScreenProps {
    std::shared_ptr<const ExamView> view = {};
    const PlayerTexts* texts = nullptr;
    ui::Callback<> on_start = {};
    bool restored = false;  // the session came back from this device
    ExtraTimeState extra_time = {};
    bool operator==(const IntroScreenProps&) const = default;
};
ui::Node IntroScreen(IntroScreenProps props);
ui::Node exam_screen(const PlayerState& s, const PlayerTexts& t, bool confirm);
ui::Node copy_finished_screen(const PlayerState& s, const PlayerTexts& t);
ui::Node review_screen(const PlayerState& s, const PlayerTexts& t);

// Three decimals, trailing zeros and point dropped, the table's separator: 0,25; 1; 0.667.
std::string format_cost(float value, std::string_view separator);

}  // namespace kiv::player
