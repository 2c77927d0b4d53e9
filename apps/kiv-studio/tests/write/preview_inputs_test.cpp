// The preview's code runs and formulas.
#include <gtest/gtest.h>

#include "write/preview_inputs.hpp"

namespace {

using namespace kiv;

// Formulas are collected from the statement and the option texts. Those in an explanation or in
// the rule are left out, which the two failed lookups at the end check.
TEST(PreviewInputs, CodeOrdinalsAndFormulasOfWhatCandidatesSee) {
    format::Question q;
    q.id = "q1";
    q.blocks = {format::CodeBlock{"python", {}, "x = 1"}, format::TextBlock{"Is $x^2$ even?"},
                format::CodeBlock{"cpp", {}, "int y;\nint z;"}};
    q.options = {{"q1-o1", "$\\frac{1}{2}$", "$e$ is in the explanation", false}};
    q.rule = "$r$";
    const auto in = studio::preview_inputs(q);
    ASSERT_EQ(in.code.size(), 2u);
    EXPECT_EQ(in.code[0].ordinal, 0u);
    EXPECT_EQ(in.code[1].ordinal, 1u);  // a text block between them does not count
    EXPECT_EQ(in.code[1].question_id, "q1");
    // The single line feed in "int y;\nint z;" splits the code into two lines.
    EXPECT_EQ(in.code[1].lines.size(), 2u);
    EXPECT_TRUE(math::lookup_formula(in.formulas, "x^2", false));
    EXPECT_TRUE(math::lookup_formula(in.formulas, "\\frac{1}{2}", false));
    EXPECT_FALSE(math::lookup_formula(in.formulas, "e", false));
    EXPECT_FALSE(math::lookup_formula(in.formulas, "r", false));
}

TEST(PreviewInputs, NothingForAPlainQuestionAndBrokenFormulasLeftOut) {
    format::Question q;
    q.id = "q";
    q.blocks = {format::TextBlock{"plain"}};
    auto in = studio::preview_inputs(q);
    EXPECT_TRUE(in.code.empty());
    EXPECT_TRUE(in.formulas.empty());
    // The first pair of dollar signs encloses a fraction whose second brace never closes, so it
    // yields no entry. The scan still goes on to b, which gives the one formula counted below.
    q.blocks = {format::TextBlock{"$\\frac{a}{$ and $b$"}};
    in = studio::preview_inputs(q);
    EXPECT_EQ(in.formulas.size(), 1u);  // the broken one shows as its source
}

}  // namespace
