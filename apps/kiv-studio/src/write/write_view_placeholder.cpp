// Stands for the Write view until the writing workspace lands.
#include "write/write_view.hpp"

namespace kiv::studio {

// Draws only a list of the question ids, each item keyed by its id. The parameters it does not use
// are left unnamed, but their types must still match the declaration in write_view.hpp for the
// program to link.
ui::Node EditorWorkspace(ui::Signal<WorkState> work, const Texts& texts, ui::Signal<bool>,
                         ui::Signal<std::optional<std::string>>, ui::Signal<bool>, ui::Signal<bool>,
                         const AnalysedClass*) {
    const auto& paper = work.get().draft.paper;
    ui::Children items;
    for (const auto& q : paper.questions) items.push_back(ui::li({ui::key(q.id)}, {q.id}));
    return ui::section(
        {ui::class_("write card"), ui::aria("label", texts[1])},
        {ui::h2({}, {ui::text(texts[89])}), ui::ul({ui::class_("question-list")}, std::move(items))});
}

}  // namespace kiv::studio
