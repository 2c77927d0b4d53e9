// The correction: the result actions, the results with the review guide, and
// the link to the editor.
#include "actions.hpp"
#include "components/exam_bar.hpp"
#include "kiv/ui/runtime.hpp"
#include "results.hpp"
#include "screens/screens.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

// Two props are equal only if t is the same table, compared by address.
struct ReviewScreenProps {
    PlayerState s;
    const PlayerTexts* t = nullptr;
    bool operator==(const ReviewScreenProps&) const = default;
};

Node review_body(const ReviewScreenProps& props) {
    const PlayerState& s = props.s;
    const PlayerTexts& t = *props.t;
    // Hooks first: the same ones at every drawing.
    const auto on_result = use_callback<bool>([s](bool share) { handle_result_action(s, share); });
    // Each action from the results comes back through this callback to review_action, which gets
    // the state captured here.
    const auto on_review = use_callback<ReviewAction>([s](ReviewAction a) { review_action(s, a); });
    const std::shared_ptr<const ExamView> view = s.exam_view.get();
    const std::optional<engine::ExamSession>& session = s.session.get();
    const std::shared_ptr<const CorrectionView> correction = s.correction.get();
    // All three are needed: the session is dereferenced below and the content points into both
    // views.
    if (!view || !session || !correction) return empty();
    // Mixes two sources: paper and formulas come from the correction, media and code tokens from
    // the exam view. These are plain addresses, so they hold only as long as those two objects
    // live.
    const QuestionContext content{&correction->paper, &view->media, &view->code_tokens,
                                  &correction->formulas};
    return fragment({ResultActions({s.result_status.get(), s.sealed_copy.get().has_value(), s.from_link.get(),
                                    &t, on_result}),
                     ResultScreen({correction, *session, s.review_state.get(), &t, content, on_review}),
                     EditorLink(s.source.get(), t)});
}

}  // namespace

Node review_screen(const PlayerState& s, const PlayerTexts& t) {
    // Stores the address of t, so the table has to outlive the component.
    return component(&review_body, ReviewScreenProps{s, &t});
}

}  // namespace kiv::player
