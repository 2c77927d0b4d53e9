#pragma once
// Where the root draws the Correct view. The publishing engineer defines
// CorrectSpace and removes correct_view_placeholder.cpp.
//
// CorrectSpace is a component with state of its own (the open sheet or
// timeline, its last published record), drawn with these props. It changes
// `correction` (files, decisions, Start again), writes `unlocked_identity`
// through its identity card, and reads `last_published`.
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "correct/intake.hpp"
#include "publish/publication.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct CorrectSpaceProps {
    ui::Signal<CorrectionSet> correction;
    ui::Signal<IdentityHandle> unlocked_identity;
    ui::Signal<PublicationHandle> last_published;
    const Texts* texts = nullptr;  // static records: pointers are equal when the texts are
    Lang lang = Lang::En;
    bool operator==(const CorrectSpaceProps&) const = default;
};

ui::Node CorrectSpace(const CorrectSpaceProps& props);

}  // namespace kiv::studio
