/*
 * Tests the formula check twice over: directly on groups of texts, then through lint_paper to see
 * which parts of a paper reach it. The direct tests settle that refused formulas come before stray
 * dollars, that a repeated formula is reported once, and that stray dollars are counted over the
 * group.
 */
#include "kiv/lint/formulas.hpp"

#include <gtest/gtest.h>

#include "kiv/lint/lint.hpp"

namespace {

using kiv::format::Diagnostic;

// The texts form one group, as the parts of a question do, and share the one location.
std::vector<Diagnostic> check(const std::vector<std::string_view>& texts) {
    std::vector<Diagnostic> out;
    kiv::lint::check_formulas(texts, kiv::format::AtQuestion{"q"}, out);
    return out;
}

TEST(CheckFormulas, NothingForPlainTextsAndGoodFormulas) {
    EXPECT_TRUE(check({"no formula", "", "price: 3 euros"}).empty());
    EXPECT_TRUE(check({"$x^2$ and $$\\frac{1}{2}$$"}).empty());
    // A line break inside an inline formula is shown on two lines.
    EXPECT_TRUE(check({"$x \\\\ y$"}).empty());
}

TEST(CheckFormulas, RefusedFormulaOnceThenStrayDollars) {
    // The third text repeats the inline formula, which adds nothing, and shows it displayed, which
    // does. Together with the lone `$` in the second text that makes three findings.
    const auto out =
        check({"Let $\\nosuchcommand$ be", "a $ b", "$\\nosuchcommand$ and $$\\nosuchcommand$$"});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].code, "BAD_FORMULA");
    EXPECT_EQ(out[0].severity, kiv::format::Severity::Error);
    EXPECT_TRUE(out[0].en.starts_with("`$\\nosuchcommand$` cannot be shown: ")) << out[0].en;
    EXPECT_TRUE(out[0].fr.starts_with("`$\\nosuchcommand$` ne peut pas s'afficher : ")) << out[0].fr;
    // The reason comes from elsewhere and the template adds the period, so a reason with its own
    // would show as two.
    EXPECT_TRUE(out[0].en.ends_with(".") && !out[0].en.ends_with("..")) << out[0].en;
    EXPECT_EQ(out[0].location, kiv::format::DiagnosticLocation{kiv::format::AtQuestion{"q"}});
    EXPECT_EQ(out[1].code, "BAD_FORMULA");  // the same source displayed is another formula
    EXPECT_TRUE(out[1].en.starts_with("`$$\\nosuchcommand$$` cannot be shown: ")) << out[1].en;
    EXPECT_EQ(out[2].code, "STRAY_DOLLAR");
    EXPECT_EQ(out[2].severity, kiv::format::Severity::Warning);
    EXPECT_TRUE(out[2].en.starts_with("1 `$` opens no formula")) << out[2].en;
}

TEST(CheckFormulas, StrayDollarsAddUpOverTheGroup) {
    // One stray dollar in each of three texts gives a single finding with the count 3 and the
    // plural wording.
    const auto out = check({"costs 5 $", "one $ here", "and $ there"});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(
        out[0].en,
        "3 `$` open no formula and will show as is: write `\\$` for a dollar sign, `$x$` for a formula.");
    EXPECT_EQ(out[0].fr,
              "`$` sans formule (3) : il s'affiche tel quel. Écrivez `\\$` pour un signe dollar, `$x$` pour "
              "une formule.");
}

TEST(CheckFormulas, FromLintPaperStatementAndExplanation) {
    kiv::format::Paper p;
    p.title = "T";
    p.description = "Costs 3 $ each";
    p.themes.push_back({"t", "T", "c", ""});
    kiv::format::Question q;
    q.id = "q1";
    q.theme_id = "t";
    // The `$HOME` in the code block must not count as a stray dollar: q2 has the same block and is
    // expected to have none.
    q.blocks = {kiv::format::TextBlock{"What is $\\nosuchcommand$?"},
                kiv::format::CodeBlock{"sh", {}, "echo $HOME"}};
    // The explanation repeats the statement's refused formula, which shows that both are checked
    // as one group: the question gets one BAD_FORMULA.
    q.options = {{"", "a $", "Because $\\nosuchcommand$.", true}, {"", "b", "no", false}};
    q.rule = "$ in rules is not examined";
    q.level = 3;
    p.questions = {q, q};
    p.questions[1].id = "q2";
    // Takes the lone `$` out of q2, leaving q1 as the only question with a stray dollar.
    p.questions[1].options[0].text = "a";
    // Each entry is a code and the index of the location's alternative, so "@2" marks a finding at
    // a question and "@0" the one about the paper.
    std::vector<std::string> codes;
    for (const auto& d : kiv::lint::lint_paper(p))
        if (d.code == "BAD_FORMULA" || d.code == "STRAY_DOLLAR")
            codes.push_back(d.code + "@" + std::to_string(d.location.index()));
    // q1: one refused formula then its stray dollar; q2: the formula only; then the description's stray
    // dollar.
    EXPECT_EQ(codes, (std::vector<std::string>{"BAD_FORMULA@2", "STRAY_DOLLAR@2", "BAD_FORMULA@2",
                                               "STRAY_DOLLAR@0"}));
}

}  // namespace
