// Stands for the Correct view until the correction screen lands.
#include "correct/correct_view.hpp"

namespace kiv::studio {

ui::Node CorrectSpace(const CorrectSpaceProps& props) {
    const Texts& texts = *props.texts;
    const auto waiting = std::to_string(props.correction.get().waiting.size());
    return ui::section({ui::class_("correct card")},
                       {ui::h2({}, {ui::text(texts[254])}), ui::p({}, {ui::text(texts.correct()[0])}),
                        ui::p({ui::class_("muted")}, {fill_text(texts.correct()[5], {{"n", waiting}})})});
}

}  // namespace kiv::studio
