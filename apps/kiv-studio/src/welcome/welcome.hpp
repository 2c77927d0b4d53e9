#pragma once
// The card that greets a teacher whose paper is still empty: write a
// question, import a file, copy the AI prompt, or see the sample class.
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "correct/intake.hpp"
#include "files/import.hpp"
#include "tour/sample_class.hpp"

namespace kiv::studio {

struct WelcomeProps {
    TourSignals signals;  // work, correction, notice, tour and the kept correction
    ui::Signal<bool> welcome;
    const Texts* texts = nullptr;
    Lang lang = Lang::En;
    bool operator==(const WelcomeProps&) const = default;
};

ui::Node Welcome(const WelcomeProps& p);

}  // namespace kiv::studio
