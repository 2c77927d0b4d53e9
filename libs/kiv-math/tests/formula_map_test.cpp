/*
 * Builds formula maps from small tables of rendered MathML, looks formulas up by LaTeX and display
 * flag, and compares the stored markup byte for byte. The tests fix what makes two formulas
 * distinct, what reaches the map from the sanitiser, and how a later table changes a map that
 * already has entries.
 */
#include "kiv/math/formula_map.hpp"

#include <gtest/gtest.h>

namespace kiv::math {
namespace {

using format::RenderedFormula;

TEST(FormulaMap, SameLatexInlineAndDisplayAreTwoKeys) {
    const std::vector<RenderedFormula> table = {
        {false, "x", "<math><mi>x</mi></math>"},
        {true, "x", "<math display=\"block\"><mi>x</mi></math>"},
    };
    const auto map = formula_map(table);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(lookup_formula(map, "x", false), "<math><mi>x</mi></math>");
    EXPECT_EQ(lookup_formula(map, "x", true), "<math display=\"block\"><mi>x</mi></math>");
    // The LaTeX is matched exactly: a trailing space makes another key, so lookups need the same
    // text the table was built with.
    EXPECT_EQ(lookup_formula(map, "x ", false), std::nullopt);
    EXPECT_EQ(map.begin()->first, (FormulaKey{false, "x"}));  // inline first
}

TEST(FormulaMap, RefusedMathmlIsLeftOutAndStoredMathmlIsSanitised) {
    const std::vector<RenderedFormula> table = {
        {false, "a", "<math><mi onclick=\"x\">a</mi></math>"},
        {false, "b", "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>b</mi><mspace/></math>"},
    };
    // The event handler costs "a" its whole entry rather than just the attribute.
    const auto map = formula_map(table);
    EXPECT_EQ(lookup_formula(map, "a", false), std::nullopt);
    EXPECT_EQ(lookup_formula(map, "b", false), "<math><mi>b</mi><mspace></mspace></math>");
}

TEST(FormulaMap, ExtendingReplacesAKeyAndKeepsTheRest) {
    auto map = formula_map(std::vector<RenderedFormula>{{false, "a", "<math><mi>a</mi></math>"},
                                                        {false, "b", "<math><mi>b</mi></math>"}});
    // One row for each outcome: "a" is replaced, "b" is refused and "c" is new, so the size goes
    // from 2 to 3.
    extend_formula_map(map, std::vector<RenderedFormula>{{false, "a", "<math><mn>1</mn></math>"},
                                                         {false, "b", "<math><bad/></math>"},
                                                         {true, "c", "<math><mi>c</mi></math>"}});
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(lookup_formula(map, "a", false), "<math><mn>1</mn></math>");
    EXPECT_EQ(lookup_formula(map, "b", false),
              "<math><mi>b</mi></math>");  // a refused update changes nothing
    EXPECT_EQ(lookup_formula(map, "c", true), "<math><mi>c</mi></math>");
}

}  // namespace
}  // namespace kiv::math
