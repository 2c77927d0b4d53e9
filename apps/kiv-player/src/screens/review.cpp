// The correction: the result actions, the results with the review guide, and
// the link to the editor.
#include "actions.hpp"
#include "components/exam_bar.hpp"
#include "results.hpp"
#include "screens/screens.hpp"

namespace kiv::player {

using namespace kiv::ui;

Node review_screen(const PlayerState& s, const PlayerTexts& t) {
    const std::shared_ptr<const ExamView> view = s.exam_view.get();
    const std::optional<engine::ExamSession>& session = s.session.get();
    const std::shared_ptr<const CorrectionView> correction = s.correction.get();
    if (!view || !session || !correction) return empty();
    static thread_local std::optional<
        std::pair<PlayerState, std::pair<Callback<bool>, Callback<ReviewAction>>>>
        cache;
    if (!cache || !(cache->first == s))
        cache.emplace(s,
                      std::pair{Callback<bool>([s](bool share) { handle_result_action(s, share); }),
                                Callback<ReviewAction>([s](ReviewAction a) { handle_review_action(s, a); })});
    const QuestionContext content{&correction->paper, &view->media, &view->code_tokens,
                                  &correction->formulas};
    return fragment(
        {ResultActions({s.result_status.get(), s.sealed_copy.get().has_value(), s.from_link.get(), &t,
                        cache->second.first}),
         ResultScreen({correction, *session, s.review_state.get(), &t, content, cache->second.second}),
         EditorLink(s.source.get(), t)});
}

}  // namespace kiv::player
