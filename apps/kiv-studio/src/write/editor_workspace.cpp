// The Write view: the question list and the editor card of the selected question.
#include "write/editor.hpp"
#include "write/question_list.hpp"
#include "write/write_findings.hpp"

namespace kiv::studio {

using namespace kiv::ui;

Node EditorWorkspace(Signal<WorkState> work, const Texts& texts, Signal<bool> recording,
                     Signal<std::optional<std::string>> notice, Signal<bool> phone_preview,
                     Signal<bool> dark_preview, const AnalysedClass* analysis) {
    const WorkState& state = work.get();
    // The validator's kept findings: what the last edit touched is checked
    // again, the rest is as it was.
    const WriteFindings findings(state);
    const EditorContext c{work, state, texts, recording, notice, phone_preview, dark_preview, analysis};
    const format::Question* q = state.selected_question();
    return div({class_("write")},
               {QuestionList(work, texts),
                div({class_("workspace")}, {q ? QuestionEditor(c, *q, findings)
                                              : p({class_("card muted")}, {std::string(texts[97])})})});
}

}  // namespace kiv::studio
