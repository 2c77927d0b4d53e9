/*
 * Pins the generator, the seed and the resulting orders to known values, from the lowest layer up.
 * The generator tests also look at the state after a call, because an unexpected extra draw would
 * shift every later shuffle even if the immediate result were right. The order tests mostly go
 * through start_session, which joins normalising, seeding and both shuffles. When several fail
 * together, the first one in the file is the best place to begin.
 */
#include "kiv/engine/order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures.hpp"
#include "kiv/engine/session.hpp"

namespace kiv::engine {
namespace {

using kiv::format::Paper;
using testing::four;
using testing::question;

// Several outputs in a row show that the state carries over correctly from call to call, not just
// that the mixing is right.
TEST(SplitMix64, FirstOutputsAreThePublishedOnes) {
    SplitMix64 zero{0};
    EXPECT_EQ(next_output(zero), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(next_output(zero), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(next_output(zero), 0x06C45D188009454Full);
    EXPECT_EQ(next_output(zero), 0xF88BB8A8724C81ECull);

    SplitMix64 g{1234567};
    for (std::uint64_t expected : {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                                   4593380528125082431ull, 16408922859458223821ull}) {
        EXPECT_EQ(next_output(g), expected);
    }
}

// States whose next output is 2^64 - 2 and 2^64 - 1 (the mixing function
// inverted by hand), to pin the rejection limit of a draw.
constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15ull;
// Each value is the state before the step, so next_output adds kGamma to it first and then mixes.
constexpr std::uint64_t kBeforeTopMinusOne = 0x4F10D6FFA9921217ull;
constexpr std::uint64_t kBeforeTop = 0x31628AF67B2131ABull;

TEST(SplitMix64, DrawRejectsTheTopOutputsForTwo) {
    SplitMix64 probe{kBeforeTopMinusOne};
    // Confirms the constants themselves; if one were wrong, the draws below would prove nothing.
    ASSERT_EQ(next_output(probe), 0xFFFFFFFFFFFFFFFEull);
    probe = {kBeforeTop};
    ASSERT_EQ(next_output(probe), 0xFFFFFFFFFFFFFFFFull);

    // For n = 2 the limit is 2^64 - 2: both top outputs are drawn again. The
    // output after 2^64 - 2 is odd, where accepting it would have given 0.
    SplitMix64 g{kBeforeTopMinusOne};
    EXPECT_EQ(draw_below(g, 2), 1u);
    // Two steps of the state mean one output rejected and one accepted. The sum wraps modulo 2^64,
    // just as the state does.
    EXPECT_EQ(g.state, kBeforeTopMinusOne + 2 * kGamma);
    g = {kBeforeTop};
    EXPECT_EQ(draw_below(g, 2), 1u);
    EXPECT_EQ(g.state, kBeforeTop + 2 * kGamma);
}

TEST(SplitMix64, DrawForThreeRejectsOnlyTheLastOutput) {
    // (2^64 - 1) mod 3 is 0, so the limit is 2^64 - 1 itself.
    SplitMix64 g{kBeforeTopMinusOne};
    EXPECT_EQ(draw_below(g, 3), 2u);  // (2^64 - 2) mod 3, one output
    // A single step shows that this output was accepted, although the same one is rejected for n =
    // 2.
    EXPECT_EQ(g.state, kBeforeTopMinusOne + kGamma);
    g = {kBeforeTop};
    EXPECT_EQ(draw_below(g, 3), 1u);  // 0xC0986A9C933F53D1 mod 3
    EXPECT_EQ(g.state, kBeforeTop + 2 * kGamma);
}

// Questions with one option rely on this: a draw for them would move the generator and change the
// options of the questions after them.
TEST(SplitMix64, ShuffleOfFewerThanTwoConsumesNothing) {
    SplitMix64 g{42};
    std::vector<int> none;
    std::vector<int> one{7};
    shuffle(std::span(none), g);
    shuffle(std::span(one), g);
    EXPECT_EQ(g.state, 42u);
    EXPECT_EQ(one, std::vector<int>{7});
}

// Seeds and orders below were worked out once by a separate implementation of
// the order rules (SHA-256 of the label "Kivalde question order v1", the id
// and the upper-cased name) and are kept as data: a change here changes every
// candidate's order of every package.
TEST(OrderSeed, KnownSeeds) {
    const auto id = testing::package_id();
    EXPECT_EQ(order_seed(id, "Ann Lee"), 0x00BC4071BDE89909ull);
    // An empty name is hashed as no bytes at all, so the seed then depends on the label and the id
    // alone.
    EXPECT_EQ(order_seed(id, ""), 0x344AAA345A24285Cull);
    // Covers letters outside ASCII, whose bytes depend on how to_upper treats them.
    EXPECT_EQ(order_seed(id, "Jörg Straße"), 0x79B66009420E3B9Bull);
}

TEST(OrderSeed, CaseAndSpacingOfTheNameDoNotMatter) {
    const auto id = testing::package_id();
    // Spacing is levelled by normalize_name and case by order_seed, so the doubled space needs the
    // first and the capitals the second.
    EXPECT_EQ(order_seed(id, normalize_name("ann lee")), order_seed(id, normalize_name("ANN  LEE")));
    EXPECT_EQ(order_seed(id, "Jörg Straße"), order_seed(id, "JÖRG STRASSE"));  // ß upper-cases to SS
    EXPECT_NE(order_seed(id, "Ann Lee"), order_seed(testing::package_id(1), "Ann Lee"));
    // Accents are kept, so names that differ only in one get different seeds.
    EXPECT_NE(order_seed(id, "Ann Lee"), order_seed(id, "Ann Leé"));
}

// Mixes the cases that matter for the order: theme "alg" has q1, q2, q5 and q8, "geo" has q3 and
// q6, and q4 and q7 have no theme. q5 is a true/false pair despite its spaces and mixed languages,
// q6 is an ordinary pair, and q8 has a single option that needs no draw.
Paper mixed_paper(bool shuffle_questions, bool shuffle_options) {
    Paper p;
    p.shuffle_questions = shuffle_questions;
    p.shuffle_options = shuffle_options;
    p.questions = {four("q1", "alg"),
                   four("q2", "alg"),
                   question("q3", "geo", {"a", "b", "c"}),
                   four("q4"),
                   question("q5", "alg", {" True ", "Faux"}),
                   question("q6", "geo", {"yes", "no"}),
                   question("q7", "", {"a", "b", "c", "d", "e"}),
                   question("q8", "alg", {"a"})};
    return p;
}

using Order = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Reduces a session to question ids and shown option ids, so a failure prints the order and
// nothing else.
Order order_of(const ExamSession& s) {
    Order out;
    for (const QuestionState& q : s.questions) out.emplace_back(q.question_id, q.shown);
    return out;
}

// One row of the table; `id_first` is the first byte of the package id, and the other bytes count
// up from it.
struct OrderCase {
    const char* what;
    bool shuffle_questions;
    bool shuffle_options;
    std::uint8_t id_first;
    const char* name;
    Order expected;
};

// The first row shows the dealing: the shuffled themes are geo, none, alg, which gives q3, q7, q5,
// then q6, q4, q2, and finally q8 and q1 from alg alone. The "questions only" row has the same
// question order, because question draws come before option draws. Without question shuffling the
// options start from the fresh seed and so come out differently.
TEST(Order, KnownOrders) {
    const std::vector<OrderCase> cases = {
        {"both shuffles",
         true,
         true,
         0,
         "Ann Lee",
         {{"q3", {"q3-o2", "q3-o1", "q3-o3"}},
          {"q7", {"q7-o3", "q7-o1", "q7-o4", "q7-o5", "q7-o2"}},
          {"q5", {"q5-o1", "q5-o2"}},
          {"q6", {"q6-o1", "q6-o2"}},
          {"q4", {"q4-o4", "q4-o3", "q4-o2", "q4-o1"}},
          {"q2", {"q2-o4", "q2-o3", "q2-o2", "q2-o1"}},
          {"q8", {"q8-o1"}},
          {"q1", {"q1-o1", "q1-o4", "q1-o2", "q1-o3"}}}},
        {"options only: option shuffles start from the unused seed state",
         false,
         true,
         0,
         "Ann Lee",
         {{"q1", {"q1-o3", "q1-o2", "q1-o4", "q1-o1"}},
          {"q2", {"q2-o3", "q2-o2", "q2-o1", "q2-o4"}},
          {"q3", {"q3-o1", "q3-o3", "q3-o2"}},
          {"q4", {"q4-o1", "q4-o2", "q4-o4", "q4-o3"}},
          {"q5", {"q5-o1", "q5-o2"}},
          {"q6", {"q6-o2", "q6-o1"}},
          {"q7", {"q7-o3", "q7-o2", "q7-o5", "q7-o4", "q7-o1"}},
          {"q8", {"q8-o1"}}}},
        {"questions only",
         true,
         false,
         0,
         "Ann Lee",
         {{"q3", {"q3-o1", "q3-o2", "q3-o3"}},
          {"q7", {"q7-o1", "q7-o2", "q7-o3", "q7-o4", "q7-o5"}},
          {"q5", {"q5-o1", "q5-o2"}},
          {"q6", {"q6-o1", "q6-o2"}},
          {"q4", {"q4-o1", "q4-o2", "q4-o3", "q4-o4"}},
          {"q2", {"q2-o1", "q2-o2", "q2-o3", "q2-o4"}},
          {"q8", {"q8-o1"}},
          {"q1", {"q1-o1", "q1-o2", "q1-o3", "q1-o4"}}}},
        {"no shuffle",
         false,
         false,
         0,
         "Ann Lee",
         {{"q1", {"q1-o1", "q1-o2", "q1-o3", "q1-o4"}},
          {"q2", {"q2-o1", "q2-o2", "q2-o3", "q2-o4"}},
          {"q3", {"q3-o1", "q3-o2", "q3-o3"}},
          {"q4", {"q4-o1", "q4-o2", "q4-o3", "q4-o4"}},
          {"q5", {"q5-o1", "q5-o2"}},
          {"q6", {"q6-o1", "q6-o2"}},
          {"q7", {"q7-o1", "q7-o2", "q7-o3", "q7-o4", "q7-o5"}},
          {"q8", {"q8-o1"}}}},
        {"another package and name",
         true,
         true,
         1,
         "Zoë",
         {{"q7", {"q7-o1", "q7-o2", "q7-o4", "q7-o3", "q7-o5"}},
          {"q6", {"q6-o1", "q6-o2"}},
          {"q8", {"q8-o1"}},
          {"q4", {"q4-o3", "q4-o1", "q4-o4", "q4-o2"}},
          {"q3", {"q3-o3", "q3-o2", "q3-o1"}},
          {"q2", {"q2-o4", "q2-o1", "q2-o3", "q2-o2"}},
          {"q1", {"q1-o2", "q1-o4", "q1-o3", "q1-o1"}},
          {"q5", {"q5-o1", "q5-o2"}}}},
    };
    for (const OrderCase& c : cases) {
        // Adds the row's description to a failure, as all rows share one assertion.
        SCOPED_TRACE(c.what);
        const Paper p = mixed_paper(c.shuffle_questions, c.shuffle_options);
        EXPECT_EQ(order_of(start_session(p, testing::package_id(c.id_first), c.name)), c.expected);
    }
}

// The empty theme id is a key like any other, so these five share one group and are shuffled
// within it. Five separate groups would be drawn differently. Shuffling the single group itself
// takes no draw.
TEST(Order, QuestionsOutsideThemesFormOneGroup) {
    Paper p;
    for (int i = 1; i <= 5; ++i)
        p.questions.push_back(question("n" + std::to_string(i), "", {"a", "b", "c"}));
    const Order expected = {{"n4", {"n4-o3", "n4-o2", "n4-o1"}},
                            {"n3", {"n3-o1", "n3-o2", "n3-o3"}},
                            {"n5", {"n5-o3", "n5-o1", "n5-o2"}},
                            {"n1", {"n1-o1", "n1-o3", "n1-o2"}},
                            {"n2", {"n2-o3", "n2-o1", "n2-o2"}}};
    EXPECT_EQ(order_of(start_session(p, testing::package_id(), "Bea")), expected);
}

// Works on order_options directly with a hand-set state, so that a draw shows as a change of that
// state. The paper leaves shuffle_options at its default, and the second half shows that it is on.
TEST(Order, TrueFalsePairKeepsItsOrderAndConsumesNothing) {
    Paper p;
    p.shuffle_questions = false;
    const auto tf = question("tf", "", {"Vrai", "false"});
    SplitMix64 g{99};
    const QuestionState state = order_options(tf, p, g);
    EXPECT_EQ(state.shown, (std::vector<std::string>{"tf-o1", "tf-o2"}));
    EXPECT_EQ(g.state, 99u);

    // Written false first it is an ordinary two-option question and is shuffled.
    const auto ft = question("ft", "", {"False", "True"});
    // The returned order is ignored, since two options may well come out as written; the moved
    // state is the proof that a shuffle took place.
    order_options(ft, p, g);
    EXPECT_NE(g.state, 99u);
}

// Theme A has three questions and B one. The checks hold for either order of the themes, so they
// do not depend on particular seeds; the six names just vary the shuffles.
TEST(Order, ThemesAreDealtRoundRobin) {
    Paper p;
    p.shuffle_options = false;
    p.questions = {four("a1", "A"), four("a2", "A"), four("b1", "B"), four("a3", "A")};
    for (const char* name : {"Ann", "Bob", "Cy", "Di", "Ed", "Flo"}) {
        SCOPED_TRACE(name);
        SplitMix64 g{order_seed(testing::package_id(), name)};
        const auto order = order_questions(p, g);
        // Stops the test here if the size is wrong, before the indexing below could run past the
        // end.
        ASSERT_EQ(order.size(), 4u);
        // One question of each theme first, in the shuffled theme order, then
        // the remaining two of A.
        EXPECT_NE(order[0]->theme_id, order[1]->theme_id);
        EXPECT_EQ(order[2]->theme_id, "A");
        EXPECT_EQ(order[3]->theme_id, "A");
    }
}

// Without questions there are no groups to shuffle, so the state must stay at 5.
TEST(Order, EmptyPaperGivesEmptyOrder) {
    SplitMix64 g{5};
    EXPECT_TRUE(order_questions(Paper{}, g).empty());
    EXPECT_EQ(g.state, 5u);
}

}  // namespace
}  // namespace kiv::engine
