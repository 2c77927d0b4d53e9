/*
 * Checks which teacher decisions take effect and what they do to a paper's key. The table passes
 * lists of decisions to apply_decisions and compares both results: the decisions kept, and the new
 * paper, whose keys key_of writes as strings such as "x..". The last decision on a question is
 * chosen first and validated afterwards, so an invalid later one does not bring back an earlier
 * valid one. An accept that leaves the key as it was is dropped too.
 */
#include "kiv/analysis/decision.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::Paper;

Paper paper() {
    Paper p;
    p.title = "Keys";
    p.questions = {make_question("q1", "", "x..", "one"), make_question("q2", "", ".x.", "two")};
    return p;
}

TeacherDecision accept(const std::string& q, std::vector<std::string> ids) {
    return {q, Accept{std::move(ids)}};
}

// One character per option in paper order, so a key that gains a second right option reads "x.x".
std::string key_of(const kiv::format::Question& q) {
    std::string k;
    for (const auto& o : q.options) k.push_back(o.correct ? 'x' : '.');
    return k;
}

TEST(ApplyDecisions, Table) {
    struct Case {
        const char* what;
        std::vector<TeacherDecision> decisions;
        std::vector<TeacherDecision> applied;
        std::string key1, key2;
    };
    const TeacherDecision n1 = neutralise_decision("q1");
    // Neutralising keeps the question's key as published and shows only in the applied list. A
    // kept accept is stored as given, repeats and order included, while the key treats its ids as
    // a set.
    const Case cases[] = {
        {"nothing", {}, {}, "x..", ".x."},
        {"neutralise then accept", {n1, accept("q1", {"q1-o3"})}, {accept("q1", {"q1-o3"})}, "..x", ".x."},
        {"accept then neutralise", {accept("q1", {"q1-o3"}), n1}, {n1}, "x..", ".x."},
        {"a later bad accept cancels both",
         {accept("q1", {"q1-o3"}), accept("q1", {"q1-o9"})},
         {},
         "x..",
         ".x."},
        {"unknown question", {neutralise_decision("zz")}, {}, "x..", ".x."},
        {"current key in another order, repeated", {accept("q1", {"q1-o1", "q1-o1"})}, {}, "x..", ".x."},
        {"empty list", {accept("q1", {})}, {}, "x..", ".x."},
        {"option of another question", {accept("q1", {"q2-o1"})}, {}, "x..", ".x."},
        {"accept 1 and 3",
         {accept("q1", {"q1-o3", "q1-o1", "q1-o3"})},
         {accept("q1", {"q1-o3", "q1-o1", "q1-o3"})},
         "x.x",
         ".x."},
        {"two questions keep their order",
         {accept("q2", {"q2-o3"}), n1},
         {accept("q2", {"q2-o3"}), n1},
         "x..",
         "..x"},
        {"ids are exact bytes", {accept("q1", {"Q1-O3"}), neutralise_decision("Q2")}, {}, "x..", ".x."},
    };
    const Paper published = paper();
    for (const Case& c : cases) {
        const DecidedPaper d = apply_decisions(published, c.decisions);
        EXPECT_EQ(d.applied, c.applied) << c.what;
        EXPECT_EQ(key_of(d.paper.questions[0]), c.key1) << c.what;
        EXPECT_EQ(key_of(d.paper.questions[1]), c.key2) << c.what;
        EXPECT_EQ(published, paper()) << c.what;  // the input is never changed
    }
    EXPECT_EQ(apply_decisions(published, {}).paper, published);
}

TEST(ApplyDecisions, QuestionWithoutOptions) {
    Paper p = paper();
    p.questions[0].options.clear();
    EXPECT_TRUE(apply_decisions(p, {accept("q1", {"q1-o1"})}).applied.empty());
    // Neutralising names no option, so it still applies to a question that has none.
    EXPECT_EQ(apply_decisions(p, {neutralise_decision("q1")}).applied.size(), 1u);
}

TEST(ApplyDecisions, NeutralisedLookup) {
    // Merely appearing in the list is not enough: q2 is there with an accept and must not count as
    // neutralised.
    const std::vector<TeacherDecision> applied = {accept("q2", {"q2-o1"}), neutralise_decision("q1")};
    EXPECT_TRUE(is_neutralised(applied, "q1"));
    EXPECT_FALSE(is_neutralised(applied, "q2"));
    EXPECT_FALSE(is_neutralised(applied, "q3"));
}

}  // namespace
