// Summaries of statements and the question each finding belongs to.
#include <gtest/gtest.h>

#include "write/question_summary.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

// A line of 0 stands for a question with no known heading in the source, as the tests of
// IssueOwners use it.
format::Question question(std::string id, std::uint64_t line, std::vector<format::Block> blocks = {}) {
    format::Question q;
    q.id = std::move(id);
    q.source_line = line;
    q.blocks = std::move(blocks);
    return q;
}

format::Diagnostic at(format::DiagnosticLocation l, format::Severity s = format::Severity::Warning) {
    format::Diagnostic d;
    d.location = std::move(l);
    d.severity = s;
    return d;
}

// Code blocks are skipped and runs of spaces shrink to one, even across blocks. The result is
// exactly 22 characters long, so a limit of 22 cuts nothing and adds no ellipsis.
TEST(SummarizeStatement, WordsJoinedAndCut) {
    const auto q = question("q", 0,
                            {format::TextBlock{"  Which   gas "}, format::CodeBlock{"c", {}, "x"},
                             format::TextBlock{"is released? "}});
    EXPECT_EQ(summarize_statement(q, 22), "Which gas is released?");
    EXPECT_EQ(summarize_statement(q, 70), "Which gas is released?");
    EXPECT_EQ(summarize_statement(q, 10), "Which gas…");  // the 10th character is a space
    // A limit of 0 leaves just the ellipsis, because there was text to cut. A statement made of
    // code alone has no text and gives an empty string, with no ellipsis.
    EXPECT_EQ(summarize_statement(q, 0), "…");
    EXPECT_EQ(summarize_statement(question("c", 0, {format::CodeBlock{"c", {}, "x"}}), 70), "");
    // Characters, not bytes: five accented letters fit in five.
    EXPECT_EQ(summarize_statement(question("e", 0, {format::TextBlock{"ééééé é"}}), 5), "ééééé…");
}

TEST(IssueOwners, LinesBelongToTheLastHeadingAtOrBefore) {
    format::Paper p;
    p.questions = {question("a", 5), question("b", 12), question("new", 0), question("c", 30)};
    const IssueOwners owners(p);
    EXPECT_EQ(owners.owner(at(format::AtLine{20})), "b");
    EXPECT_EQ(owners.owner(at(format::AtLine{30})), "c");
    EXPECT_EQ(owners.owner(at(format::AtLine{4})), std::nullopt);
    EXPECT_EQ(owners.owner(at(format::AtQuestion{"anything"})), "anything");
    EXPECT_EQ(owners.owner(at(format::Nowhere{})), std::nullopt);
    EXPECT_EQ(owners.owner(at(format::AtTheme{"t"})), std::nullopt);
    EXPECT_TRUE(concerns_question("b", p, at(format::AtLine{12})));
    EXPECT_FALSE(concerns_question("new", p, at(format::AtLine{12})));
}

TEST(IssueOwners, EqualLinesGoToTheLaterQuestion) {
    format::Paper p;
    p.questions = {question("first", 7), question("second", 7)};
    EXPECT_EQ(IssueOwners(p).owner(at(format::AtLine{9})), "second");
}

TEST(StatusOf, InfoIgnoredErrorWins) {
    const auto w = at(format::Nowhere{}, format::Severity::Warning);
    const auto e = at(format::Nowhere{}, format::Severity::Error);
    const auto i = at(format::Nowhere{}, format::Severity::Info);
    // Pointers to the findings above, which must outlive these arrays. The error sits between a
    // warning and an info, so neither first nor last place decides the result.
    const format::Diagnostic* only_info[] = {&i, &i};
    const format::Diagnostic* mixed[] = {&w, &e, &i};
    const format::Diagnostic* warned[] = {&i, &w};
    EXPECT_EQ(status_of(only_info), QuestionStatus::Ok);
    EXPECT_EQ(status_of(mixed), QuestionStatus::Error);
    EXPECT_EQ(status_of(warned), QuestionStatus::Warning);
}

TEST(WholePaperFindings, AboveTheFirstQuestionOrAboutNoQuestion) {
    format::Paper p;
    p.questions = {question("a", 10), question("b", 15)};
    const std::vector<format::Diagnostic> all = {at(format::AtLine{3}),       at(format::AtLine{12}),
                                                 at(format::Nowhere{}),       at(format::AtTheme{"t"}),
                                                 at(format::AtQuestion{"a"}), at(format::AtQuestion{"gone"})};
    const auto kept = whole_paper_findings(p, all);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0], all[0]);
    EXPECT_EQ(kept[1], all[2]);
    EXPECT_EQ(kept[2], all[3]);
    EXPECT_EQ(kept[3], all[5]);
    // Without known headings every line finding is about the paper.
    p.questions = {question("a", 0)};
    EXPECT_EQ(whole_paper_findings(p, all).size(), 5u);
}

// The first use of an id is its own key and repeats get a counter after a bar. The count is held
// per id, so "q2" in between does not disturb it.
TEST(ListKeys, RepeatedIdsStayDistinct) {
    ListKeys keys;
    EXPECT_EQ(keys.next("q1"), "q1");
    EXPECT_EQ(keys.next("q2"), "q2");
    EXPECT_EQ(keys.next("q1"), "q1|2");
    EXPECT_EQ(keys.next("q1"), "q1|3");
}

}  // namespace
