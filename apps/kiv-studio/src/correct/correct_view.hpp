#pragma once
// Where the root draws the Correct view.
//
// CorrectSpace is a component with state of its own (the open sheet or
// timeline, its last published record), drawn with these props. It changes
// `correction` (files, decisions, Start again), writes `unlocked_identity`
// through its identity card, and reads `last_published`.
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "correct/class_analysis.hpp"
#include "correct/intake.hpp"
#include "files/import.hpp"
#include "publish/publication.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct CorrectSpaceProps {
    ui::Signal<CorrectionSet> correction;
    ui::Signal<IdentityHandle> unlocked_identity;
    ui::Signal<PublicationHandle> last_published;
    ui::Memo<SharedAnalysis> analysis;  // the root's, of `correction`
    ui::Signal<Notice> notice;          // the status line: how far a pick of copies is
    const Texts* texts = nullptr;       // static records: pointers are equal when the texts are
    Lang lang = Lang::En;
    bool operator==(const CorrectSpaceProps&) const = default;
};

ui::Node CorrectSpace(const CorrectSpaceProps& props);

}  // namespace kiv::studio
