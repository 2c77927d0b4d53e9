/*
 * Runs the real converter through the public functions and checks the MathML, the refusal texts
 * and the keeping of answers. Kept answers and the conversion counter outlive a single test when
 * tests run on one thread, so the tests that count conversions first call forget_kept_conversions
 * and then compare differences of formulas_converted, not totals. Many checks pass a result
 * through sanitize_mathml again and expect it back unchanged.
 */
#include "kiv/math/convert.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "kiv/math/sanitize.hpp"

namespace kiv::math {
namespace {

TEST(LatexToMathml, InlineAndDisplayForms) {
    const auto inl = latex_to_mathml("x^2", false);
    ASSERT_TRUE(inl.has_value()) << inl.error();
    // The inline form is compared whole, so a change in the converter's markup shows here first.
    // For display only the start is fixed, which leaves room for further attributes.
    EXPECT_EQ(*inl, "<math><msup><mi>x</mi><mn class=\"tml-sml-pad\">2</mn></msup></math>");
    const auto disp = latex_to_mathml("x^2", true);
    ASSERT_TRUE(disp.has_value()) << disp.error();
    EXPECT_TRUE(disp->starts_with("<math display=\"block\"")) << *disp;
}

TEST(LatexToMathml, OrdinaryFormulasPassTheSanitiser) {
    const char* formulas[] = {
        "\\frac{a}{b}",
        "\\sqrt[3]{x}",
        "\\sum_{i=1}^n i^2",
        "\\int_0^1 f(x)\\,dx",
        "\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}",
        "\\color{red}{x}",
        "\\boxed{x}",
        "\\text{si } x > 0",
        "\\mathbb{R}",
        "\\left(\\frac12\\right)",
        "\\cancel{x}",
        "\\hat{x} \\vec{v}",
        "\\sin x \\cos y",
        "\\xrightarrow{a}",
        "\\ce{H2O}",
        "a \\neq b \\leq c",
        "\\overbrace{abc}^x",
        "\\lim_{n \\to \\infty} u_n",
        "\\binom{n}{k}",
        "x \\in \\{1, 2\\}",
    };
    for (const char* f : formulas) {
        for (bool display : {false, true}) {
            const auto r = latex_to_mathml(f, display);
            ASSERT_TRUE(r.has_value()) << f << ": " << r.error();
            // The result has already been sanitised once, so this checks that a second pass
            // changes nothing.
            EXPECT_EQ(sanitize_mathml(*r), *r) << f;
        }
    }
    // Kept out of the list above because that loop also converts inline, where align is refused.
    const auto aligned = latex_to_mathml("\\begin{align}a&=b\\\\c&=d\\end{align}", true);
    EXPECT_TRUE(aligned.has_value()) << aligned.error();
}

TEST(LatexToMathml, RefusalGivesTheConvertersOwnText) {
    // temml's own text, as node prints String(error) for the same source.
    const auto r = latex_to_mathml("\\frac{1}", false);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(
        r.error(),
        "ParseError:  Unexpected end of input in a macro argument, expected '}' at end of input: \\frac{1}");
    EXPECT_EQ(latex_to_mathml("\\left( x", true).error(),
              "ParseError:  Expected '\\right', got 'EOF' at end of input: \\left( x");
    // A script error inside the converter is a refusal too, never a crash.
    EXPECT_FALSE(latex_to_mathml("x^", false).has_value());
    // Only the name of the command is looked for, so the rest of the converter's sentence may
    // change.
    const auto unknown = latex_to_mathml("\\nosuchcommand", true);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_NE(unknown.error().find("\\nosuchcommand"), std::string::npos) << unknown.error();
    // Display-only constructs are refused inline.
    EXPECT_FALSE(latex_to_mathml("\\begin{align}a&=b\\end{align}", false).has_value());
}

TEST(LatexToMathml, LinksAndReferencesAreRefused) {
    // Either layer may refuse these: the converter with a ParseError, or the sanitiser after a
    // conversion that wrote a link. Both count as a refusal here.
    for (const char* f :
         {"\\ref{eq1}", "\\eqref{eq1}", "\\href{https://example.org}{x}", "\\url{https://x}"}) {
        const auto r = latex_to_mathml(f, false);
        ASSERT_FALSE(r.has_value()) << f;
        EXPECT_TRUE(r.error() == "links, labels and references cannot go in a paper" ||
                    r.error().starts_with("ParseError"))
            << f << ": " << r.error();
    }
    // \ref is the case that must get through the converter and be stopped by the sanitiser, so its
    // text is fixed.
    EXPECT_EQ(latex_to_mathml("\\ref{eq1}", false).error(),
              "links, labels and references cannot go in a paper");
}

TEST(LatexToMathml, AnInlineLineBreakIsShown) {
    for (const char* f : {"x \\\\ y", "a \\\\ b \\\\ c", "\\newline x"}) {
        const auto r = latex_to_mathml(f, false);
        ASSERT_TRUE(r.has_value()) << f << ": " << r.error();
        EXPECT_NE(r->find("linebreak=\"newline\""), std::string::npos) << *r;
    }
    // In display the formula only has to convert; no linebreak attribute is asked for.
    EXPECT_TRUE(latex_to_mathml("x \\\\ y", true).has_value());
}

TEST(LatexToMathml, NoMacroSurvivesACall) {
    for (const char* def : {"\\gdef\\kivx{y} \\kivx", "\\def\\kivx{y} \\kivx",
                            "\\newcommand{\\kivx}{y} \\kivx", "\\global\\def\\kivx{y} \\kivx"}) {
        ASSERT_TRUE(latex_to_mathml(def, false).has_value()) << def;
        EXPECT_FALSE(latex_to_mathml("\\kivx", false).has_value()) << def;
    }
    // Within one batch, too.
    const auto table = render_formulas({"$\\gdef\\kivz{1}\\kivz$ then $\\kivz$"});
    // Both formulas travel in one call of the converter. The bare \kivz is refused and left out,
    // so one row remains, that of the formula holding its own definition.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].source, "\\gdef\\kivz{1}\\kivz");
}

TEST(LatexToMathml, HostileInputIsAnErrorNotACrash) {
    // 20000 nested groups have to come back as a refusal and not exhaust the stack.
    std::string deep(20000, '{');
    deep += std::string(20000, '}');
    EXPECT_FALSE(latex_to_mathml(deep, false).has_value());
    EXPECT_FALSE(latex_to_mathml("\\def\\a{\\a\\a}\\a", false).has_value());  // expansion limit
    // A NUL in the text must not cut the answers apart.
    std::string with_nul = "$\\text{a";
    with_nul += '\0';
    with_nul += "b}$ and $c$ and $\\char0$";
    const auto table = render_formulas({with_nul});
    for (const auto& f : table) EXPECT_EQ(sanitize_mathml(f.mathml), f.mathml) << f.source;
    ASSERT_GE(table.size(), 1u);
    // The formulas with the NUL and with \char0 may convert or be left out, but the plain c
    // between them must survive. If a NUL shifted or added pieces in the reply, it would be lost.
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const auto& f) { return f.source == "c"; }));
    const auto bad_utf8 = latex_to_mathml("x\xff", false);  // arrives as U+FFFD
    EXPECT_TRUE(bad_utf8.has_value());
    // An empty source may either convert or be refused; a refusal must then say why.
    EXPECT_TRUE(latex_to_mathml("", false).has_value() || !latex_to_mathml("", false).error().empty());
}

// temml underlines the token of an error one UTF-16 unit at a time, which
// splits an emoji into lone surrogates; \char"D800 writes one into the MathML.
TEST(LatexToMathml, LoneSurrogatesCutNoTextShort) {
    const auto r = latex_to_mathml("\\left\U0001F600 x \\right)", false);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().starts_with("ParseError:  Invalid delimiter")) << r.error();
    // The start and the end of the message are both checked, since a text cut at a lone surrogate
    // would lose its tail. The middle, where the token is underlined, is left open.
    EXPECT_TRUE(r.error().ends_with(" x \\right)")) << r.error();
    // One such formula leaves the others of the batch alone.
    const auto table = render_formulas({"$a$ and $\\left\U0001F600 x \\right)$ and $\\char\"D800$ and $b$"});
    std::vector<std::string> sources;
    for (const auto& f : table) sources.push_back(f.source);
    EXPECT_NE(std::find(sources.begin(), sources.end(), "a"), sources.end());
    EXPECT_NE(std::find(sources.begin(), sources.end(), "b"), sources.end());
    for (const auto& f : table) EXPECT_EQ(sanitize_mathml(f.mathml), f.mathml) << f.source;
}

TEST(RenderFormulas, DistinctFormulasInFirstOrderFailuresLeftOut) {
    const auto table = render_formulas({"$a$ and $$a$$", "$\\frac{1}$ then $a$ and $b$", "no math"});
    // Traced: inline a, display a, then \frac{1} refused, the second inline a already seen, and b.
    // That leaves three rows, with a twice because the display flag tells the two apart.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].source, "a");
    EXPECT_FALSE(table[0].display);
    EXPECT_EQ(table[1].source, "a");
    EXPECT_TRUE(table[1].display);
    EXPECT_EQ(table[2].source, "b");
    for (const auto& f : table) EXPECT_EQ(sanitize_mathml(f.mathml), f.mathml);
    EXPECT_TRUE(render_formulas({}).empty());
}

TEST(LatexToMathml, KeptAnswersMatchFreshOnes) {
    const auto inline_first = latex_to_mathml("\\frac{a}{b}", false);
    const auto display_first = latex_to_mathml("\\frac{a}{b}", true);
    ASSERT_TRUE(inline_first && display_first);
    EXPECT_NE(*inline_first, *display_first);  // the flag is part of what is kept
    EXPECT_EQ(latex_to_mathml("\\frac{a}{b}", false), inline_first);
    EXPECT_EQ(latex_to_mathml("\\frac{a}{b}", true), display_first);
    const auto refused = latex_to_mathml("\\frac{a}{", false);
    ASSERT_FALSE(refused);
    // Compares the whole expected, so the error text of a kept refusal must match as well.
    EXPECT_EQ(latex_to_mathml("\\frac{a}{", false), refused);
    // A batch mixing kept and new formulas keeps its order.
    const auto table = render_formulas({"$\\frac{a}{b}$ $x_9$ $$\\frac{a}{b}$$"});
    // The outer two are kept by now and x_9 goes to the converter, so its answer has to return to
    // index 1, between two that never left.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].mathml, *inline_first);
    EXPECT_EQ(table[1].source, "x_9");
    EXPECT_EQ(table[2].mathml, *display_first);
}

// Each answer of a list is the one of its formula alone, in list order,
// kept and new formulas mixed, refusals and repeats included.
TEST(LatexToMathml, EachOfAListAnswersAsAlone) {
    forget_kept_conversions();
    const auto kept = latex_to_mathml("y^3", true);
    // Index 1 is the kept y^3; index 2 has the same source with the other flag and so is new.
    // Index 4 repeats the refusal of index 0.
    const std::vector<FormulaRef> list = {{"\\frac{1}{", false}, {"y^3", true}, {"y^3", false}, {"\\ref{a}", false},
                                          {"\\frac{1}{", false}};
    const std::size_t before = formulas_converted();
    const auto each = latex_to_mathml_each(list);
    // Indexes 0, 2, 3 and 4 are converted. The repeat counts twice because a list is not stripped
    // of duplicates, unlike the formulas render_formulas collects.
    EXPECT_EQ(formulas_converted() - before, 4u);  // the kept one is not converted again
    ASSERT_EQ(each.size(), list.size());
    EXPECT_EQ(each[1], kept);
    // Emptied again so that the list's answers are compared with ones converted after it, not with
    // themselves.
    forget_kept_conversions();
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(each[i], latex_to_mathml(list[i].source, list[i].display)) << list[i].source;
    EXPECT_FALSE(each[0].has_value());
    EXPECT_TRUE(each[2].has_value());
    EXPECT_TRUE(latex_to_mathml_each({}).empty());
}

// Kept answers spare the converter; once forgotten, every formula goes to it
// again and gets the same answer, a refusal included.
TEST(LatexToMathml, ForgottenAnswersAreConvertedAgain) {
    // Three distinct formulas: \sqrt{2} inline, \sqrt{2} in display and the broken fraction. The
    // last \sqrt{2} is a repeat.
    const std::vector<std::string> texts = {"$\\sqrt{2}$ and $$\\sqrt{2}$$", "$\\frac{1}{$ then $\\sqrt{2}$"};
    forget_kept_conversions();
    std::size_t before = formulas_converted();
    const auto first = render_formulas(texts);
    // The refusal was kept by the render above, so this call adds nothing to the count.
    const auto refused = latex_to_mathml("\\frac{1}{", false);
    EXPECT_EQ(formulas_converted() - before, 3u);  // three distinct formulas, the refusal among them
    ASSERT_EQ(first.size(), 2u);

    before = formulas_converted();
    EXPECT_EQ(render_formulas(texts), first);
    EXPECT_EQ(latex_to_mathml("\\frac{1}{", false), refused);
    // The second round is answered from the map alone, both rows and the refusal.
    EXPECT_EQ(formulas_converted(), before);

    forget_kept_conversions();
    EXPECT_EQ(render_formulas(texts), first);
    EXPECT_EQ(latex_to_mathml("\\frac{1}{", false), refused);
    // Forgetting empties the answers but not the counter. The value taken before the second round
    // still serves, because that round converted nothing.
    EXPECT_EQ(formulas_converted() - before, 3u);
}

}  // namespace
}  // namespace kiv::math
