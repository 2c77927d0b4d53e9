/*
 * Builds one paper with three questions, runs candidate_copy on it and checks both sides. The copy
 * must lose what gives the answers away and keep the rest, while the given paper stays as it was.
 */
#include "kiv/format/candidate.hpp"

#include <gtest/gtest.h>

namespace kiv::format {
namespace {

AnswerOption option(std::string id, bool correct) {
    return AnswerOption{std::move(id), "text", "why", correct};
}

TEST(CandidateCopy, DropsTheKeyAndAnnouncesCounts) {
    Paper paper;
    paper.title = "P";
    paper.notes = "author only";
    paper.show_answer_count = false;
    paper.penalty = 0.5f;
    paper.themes = {Theme{"t", "Theme", "Chapter 2", "theme notes"}};
    Question two_right;
    two_right.id = "a";
    two_right.theme_id = "t";
    two_right.rule = "rule";
    two_right.review = "page 4";
    two_right.level = 2;
    two_right.seconds = 40;
    two_right.source_line = 12;
    two_right.blocks = {TextBlock{"Statement"}};
    two_right.options = {option("a-o1", true), option("a-o2", true), option("a-o3", false)};
    Question none_right = two_right;
    // Its single option is wrong, so the copy must carry 0 answers.
    none_right.id = "b";
    none_right.options = {option("b-o1", false)};
    Question announced = two_right;
    announced.id = "c";
    // Three answers are announced while two options are right; the copy keeps the announced 3
    // instead of counting.
    announced.answers = 3;
    paper.questions = {two_right, none_right, announced};
    const Paper original = paper;

    const Paper copy = candidate_copy(paper);
    EXPECT_EQ(paper, original);  // the given paper is untouched
    EXPECT_EQ(copy.notes, "");
    EXPECT_EQ(copy.themes[0], (Theme{"t", "Theme", "Chapter 2", ""}));
    EXPECT_EQ(copy.title, "P");
    EXPECT_FALSE(copy.show_answer_count);
    EXPECT_EQ(copy.penalty, 0.5f);
    ASSERT_EQ(copy.questions.size(), 3u);
    // The count has to be taken while the correct flags are still set: once they are cleared, this
    // question would give 0 instead of 2.
    EXPECT_EQ(copy.questions[0].answers, 2u);
    EXPECT_EQ(copy.questions[1].answers, 0u);
    EXPECT_EQ(copy.questions[2].answers, 3u);
    for (const Question& q : copy.questions) {
        EXPECT_EQ(q.rule, "");
        EXPECT_EQ(q.review, "page 4");
        EXPECT_EQ(q.blocks, std::vector<Block>{TextBlock{"Statement"}});
        EXPECT_EQ(q.level, 2);
        EXPECT_EQ(q.seconds, 40u);
        EXPECT_EQ(q.source_line, 12u);
        for (const AnswerOption& o : q.options) {
            // The flag and the explanation would each reveal the key. The text and the id stay, so
            // a chosen option can still be matched with the original one.
            EXPECT_FALSE(o.correct);
            EXPECT_EQ(o.explanation, "");
            EXPECT_EQ(o.text, "text");
        }
    }
    EXPECT_EQ(copy.questions[0].options[1].id, "a-o2");
}

}  // namespace
}  // namespace kiv::format
