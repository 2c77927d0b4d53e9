#pragma once
// The results area (mark, counts, themes, the revision sheet button and the
// review guide), the review entry of one question, and the result actions.
#include <optional>
#include <string>

#include "kiv/player/question_view.hpp"
#include "kiv/ui/node.hpp"
#include "state.hpp"

namespace kiv::player {

struct ResultScreenProps {
    std::shared_ptr<const CorrectionView> correction = {};
    engine::ExamSession session = {};
    ReviewState review = {};
    const PlayerTexts* texts = nullptr;
    QuestionContext content = {};  // the answer key's paper and formulas, the package's media and code
    ui::Callback<ReviewAction> on_action = {};
    bool operator==(const ResultScreenProps&) const = default;
};
ui::Node ResultScreen(ResultScreenProps props);

// The entry of the question at this session index; nothing when the index or
// the question is not there.
ui::Node ReviewEntry(const format::Paper& paper, const engine::ExamSession& session,
                     const grade::CopyGrade& grade, std::size_t index, const PlayerTexts& texts,
                     const QuestionContext& content);

struct ResultActionsProps {
    FixedText status = {};
    bool show_save = false;
    bool show_share = false;
    const PlayerTexts* texts = nullptr;
    ui::Callback<bool> on_action = {};  // false: save, true: share
    bool operator==(const ResultActionsProps&) const = default;
};
ui::Node ResultActions(ResultActionsProps props);

}  // namespace kiv::player
