// Deleting a question forgets that it was set to multiple answers.
#include <gtest/gtest.h>

#include "kiv/edit/paper.hpp"
#include "state/work_state.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

TEST(DeleteQuestion, AReusedIdStartsAsWritten) {
    auto w = new_work_state(edit::new_paper("Paper", "en"), {});
    const std::string id = w.draft.paper.questions[0].id;
    w.set_question_kind(id, edit::QuestionKind::Multiple);
    ASSERT_EQ(effective_kind(w, w.draft.paper.questions[0]), edit::QuestionKind::Multiple);
    w.delete_question(id);
    EXPECT_TRUE(w.kind_set.empty());
    w.add_question_to_theme("theme-1");
    const auto& q = w.draft.paper.questions.back();
    EXPECT_EQ(q.id, id);  // the freed id is given again
    EXPECT_EQ(effective_kind(w, q), edit::QuestionKind::Single);
}

}  // namespace
