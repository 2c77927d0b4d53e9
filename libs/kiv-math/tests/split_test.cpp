/*
 * Checks split_math in three ways: a table of known texts, random texts compared with a slow
 * reference scanner, and timing on texts that would make a naive scanner quadratic. Segments are
 * views into the scanned text, so a test that reads their content has to keep that text alive. The
 * last tests feed several texts to collect_formulas and a marked sample paper to exam_texts and
 * explanation_texts, to pin down which fields are gathered and in which order.
 */
#include "kiv/math/split.hpp"

#include <gtest/gtest.h>

#include <random>

#include "kiv/format/text.hpp"
#include "kiv/testing/growth.hpp"

namespace kiv::math {
namespace {

using Kind = MathSegment::Kind;

// These builders keep the view they are given, so the argument must outlive the segment; the
// string literals in the tables do.
MathSegment plain(std::string_view t) {
    return {Kind::Plain, t, false};
}
MathSegment inl(std::string_view t) {
    return {Kind::Formula, t, false};
}
MathSegment disp(std::string_view t) {
    return {Kind::Formula, t, true};
}

// The scanning rules transcribed step by step, quadratic and plain: the
// reference the linear implementation must agree with on every text.
SplitMath reference_split(std::string_view t) {
    // A fixed ASCII set: the bytes of a no-break space do not count as white space here, although
    // trim, used for display formulas, does drop that character.
    auto space = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Length of the backtick run starting at this position, stopping at the end of the text.
    auto run = [&](std::size_t at) {
        std::size_t k = 0;
        while (at + k < t.size() && t[at + k] == '`') ++k;
        return k;
    };
    SplitMath out;
    // p is the scan position and s the start of plain text not yet emitted. Escapes, code spans
    // and stray dollars move only p, so they all end up in one plain segment with their
    // neighbours.
    std::size_t p = 0, s = 0;
    // Emits the waiting plain text, unless it is empty, then the formula without its delimiters,
    // and restarts both positions after the closer. For "a $x^2$ b" the call is (2, 3, 6, false,
    // 7): "a " and "x^2" are pushed and " b" is left for the tail.
    auto formula = [&](std::size_t open, std::size_t from, std::size_t to, bool display, std::size_t next) {
        if (open > s) out.segments.push_back({Kind::Plain, t.substr(s, open - s), false});
        out.segments.push_back({Kind::Formula, t.substr(from, to - from), display});
        p = s = next;
    };
    while (p < t.size()) {
        if (t[p] == '\\') {
            // The escaped character is stepped over, so an escaped dollar neither opens a formula
            // nor counts as stray. A trailing backslash takes p one past the end, which the loop
            // condition tolerates.
            p += 2;
        } else if (t[p] == '`') {
            const std::size_t k = run(p);
            // If no closing run turns up, next still points just past the opening run: only those
            // backticks are literal and what follows is scanned normally, so "`` $x$" still yields
            // a formula.
            std::size_t q = p + k, next = p + k;
            while (q < t.size()) {
                if (t[q] != '`') {
                    ++q;
                    continue;
                }
                // Runs are measured and skipped whole, since only a run of exactly k closes the
                // span. In "``a ` $x$ ``" the single backtick has length 1 against k = 2 and is
                // passed over.
                const std::size_t m = run(q);
                if (m == k) {
                    next = q + m;
                    break;
                }
                q += m;
            }
            p = next;
        } else if (t[p] != '$') {
            ++p;
        } else if (p + 1 == t.size()) {
            // A dollar on the last byte has nothing to open. Testing this first also makes reading
            // t[p + 1] valid in the branches below.
            ++out.stray_dollars;
            ++p;
        } else if (t[p + 1] == '$') {
            std::size_t j = p + 2, found = std::string_view::npos;
            // The bound keeps both t[j] and t[j + 1] inside the text, as the blank line and the
            // closer are each two characters.
            while (j + 2 <= t.size()) {
                if (t[j] == '\n' && t[j + 1] == '\n') break;
                if (t[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (t[j] == '$' && t[j + 1] == '$') {
                    // The first closing pair ends the search even when the content is blank. For
                    // "$$ $$" the opener then counts 2 strays, and the second pair, finding no
                    // closer of its own, counts 2 more.
                    if (!format::trim(t.substr(p + 2, j - p - 2)).empty()) found = j;
                    break;
                }
                ++j;
            }
            if (found == std::string_view::npos) {
                out.stray_dollars += 2;
                p += 2;
            } else
                formula(p, p + 2, found, true, found + 2);
        } else {
            // A dollar followed by white space can never open a formula. The search below still
            // runs, but its result is then dropped.
            const bool usable = !space(t[p + 1]);
            std::size_t e = p + 1, found = std::string_view::npos;
            while (e < t.size()) {
                if (t[e] == '\n' && e + 1 < t.size() && t[e + 1] == '\n') break;
                if (t[e] == '\\') {
                    e += 2;
                    continue;
                }
                // A closer needs a non-space before it and no digit after it. In "$x $y$" the
                // middle dollar follows a space and stays in the content; in "$x$2" the digit
                // rules out the second dollar, so both are stray.
                if (t[e] == '$' && !space(t[e - 1]) && (e + 1 >= t.size() || !digit(t[e + 1]))) {
                    if (usable) found = e;
                    break;
                }
                ++e;
            }
            if (found == std::string_view::npos) {
                ++out.stray_dollars;
                // Only this dollar is given up, so the next one still gets its chance as an
                // opener.
                ++p;
            } else
                formula(p, p + 1, found, false, found + 1);
        }
    }
    if (s < t.size()) out.segments.push_back({Kind::Plain, t.substr(s), false});
    return out;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<MathSegment> segments;
    // Counts single dollars, so an unmatched pair adds 2.
    std::size_t stray;
};

TEST(SplitMath, KnownTexts) {
    const std::vector<SplitCase> cases = {
        {"empty", "", {}, 0},
        {"no math", "plain words", {plain("plain words")}, 0},
        {"inline", "a $x^2$ b", {plain("a "), inl("x^2"), plain(" b")}, 0},
        {"display", "$$\\frac12$$", {disp("\\frac12")}, 0},
        {"display keeps spaces", "$$ x $$", {disp(" x ")}, 0},
        {"two prices", "price: $5 and $6", {plain("price: $5 and $6")}, 2},
        {"escaped dollar", "\\$5", {plain("\\$5")}, 0},
        {"digit after closer", "$x$2", {plain("$x$2")}, 2},
        {"space after opener", "$ x$", {plain("$ x$")}, 2},
        {"space before closer is no closer", "$x $y$", {inl("x $y")}, 0},
        {"code span hides formula", "`$x$`", {plain("`$x$`")}, 0},
        {"longer code span", "``a ` $x$ ``", {plain("``a ` $x$ ``")}, 0},
        {"unmatched backticks", "`` $x$", {plain("`` "), inl("x")}, 0},
        {"empty display", "$$ $$", {plain("$$ $$")}, 4},
        {"dollar inside display", "$$a$b$$", {disp("a$b")}, 0},
        {"blank line ends inline", "$a\n\nb$", {plain("$a\n\nb$")}, 2},
        {"single line feed allowed", "$a\nb$", {inl("a\nb")}, 0},
        {"blank line ends display", "$$a\n\nb$$", {plain("$$a\n\nb$$")}, 4},
        {"escape inside formula", "$a\\$b$", {inl("a\\$b")}, 0},
        {"escaped closer in display", "$$a\\$$b$$", {disp("a\\$$b")}, 0},
        {"last byte dollar", "cost $", {plain("cost $")}, 1},
        {"trailing backslash", "a\\", {plain("a\\")}, 0},
        {"inline and display", "$a$ and $$b$$", {inl("a"), plain(" and "), disp("b")}, 0},
        {"adjacent formulas", "$a$$b$", {inl("a"), inl("b")}, 0},
        {"unicode white space trims display", "$$\u00a0$$", {plain("$$\u00a0$$")}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = split_math(c.text);
        EXPECT_EQ(got.segments, c.segments);
        EXPECT_EQ(got.stray_dollars, c.stray);
        // has_math must agree with the expected list, so it is also checked to be false for texts
        // whose dollars are all stray or escaped.
        EXPECT_EQ(has_math(got.segments), std::any_of(c.segments.begin(), c.segments.end(),
                                                      [](auto& s) { return s.kind == Kind::Formula; }));
    }
}

// Pieces that make the scanner's decisions interesting, glued at random.
TEST(SplitMath, RandomTextsAreCoveredExactlyAndNeverCrash) {
    const std::vector<std::string> pieces = {"$", "$$", "\\",  "`",  "``", " ", "\n",  "\n\n", "x",
                                             "2", "é",  "\\$", "\t", "{",  "}", "a b", "$x$",  "\xff"};
    // The fixed seed gives the same texts on every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 24);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        const auto got = split_math(text);
        // Plain pieces and formulas with their delimiters rebuild the text.
        std::string rebuilt;
        std::size_t dollars_in_plain = 0;
        for (const auto& seg : got.segments) {
            ASSERT_FALSE(seg.kind == Kind::Plain && seg.text.empty());
            // Compares addresses, not content: each segment has to lie inside the scanned text
            // itself.
            ASSERT_GE(seg.text.data(), text.data());
            ASSERT_LE(seg.text.data() + seg.text.size(), text.data() + text.size());
            const std::string delim = seg.kind == Kind::Plain ? "" : (seg.display ? "$$" : "$");
            rebuilt += delim;
            rebuilt += seg.text;
            rebuilt += delim;
            if (seg.kind == Kind::Plain)
                dollars_in_plain += std::count(seg.text.begin(), seg.text.end(), '$');
        }
        ASSERT_EQ(rebuilt, text);
        // An upper bound only, because escaped dollars and those in code spans sit in plain text
        // without being stray: "`$x$`" has two dollars and no stray.
        ASSERT_LE(got.stray_dollars, dollars_in_plain);
        const auto want = reference_split(text);
        ASSERT_EQ(got.segments, want.segments) << text;
        ASSERT_EQ(got.stray_dollars, want.stray_dollars) << text;
    }
}

TEST(SplitMath, ManyUnclosedDollarsStayLinear) {
    // Each later dollar follows a space and so cannot close an earlier one. A scanner that
    // searched afresh from every dollar would run to the end of the text each time.
    const auto prices = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += "price $" + std::to_string(i) + " and ";
        return text;
    };
    const auto split = [](const std::string& text) { return split_math(text).segments.size(); };
    // 19200 is 64 times 300, hence the factor given to the bound.
    EXPECT_LT(kiv::testing::growth(prices, split, 300, 19200), kiv::testing::linear_growth_bound(64));
    // The text is a temporary that is gone after this statement, so only counts may be read from
    // the result, not the segments' content.
    const auto got = split_math(prices(20000));
    EXPECT_EQ(got.stray_dollars, 20000u);
    ASSERT_EQ(got.segments.size(), 1u);
}

// Runs of 1, 2, ... k backticks, none closed: the text grows as k squared,
// so from k to 64k linear work grows 4096 times and a search to the end of
// the text from every run 262144 times.
TEST(SplitMath, ManyUnmatchedBacktickRunsStayLinear) {
    const auto runs = [](std::size_t k) {
        std::string text;
        // The " x " keeps neighbouring runs apart; without it they would merge into one long run.
        for (std::size_t i = 1; i <= k; ++i) text += std::string(i, '`') + " x ";
        return text + "$y$";
    };
    const auto split = [](const std::string& text) { return split_math(text).segments.size(); };
    EXPECT_LT(kiv::testing::growth(runs, split, 25, 1600), kiv::testing::linear_growth_bound(64 * 64));
    // Kept in a variable because the last segment, compared below, is a view into it.
    const std::string text = runs(1500);
    const auto got = split_math(text);
    ASSERT_FALSE(got.segments.empty());
    EXPECT_EQ(got.segments.back(), inl("y"));
}

TEST(CollectFormulas, DistinctByFlagAndSourceInFirstOrder) {
    // "$ a$" is no formula because of the space after its opener, so the third text adds nothing
    // new.
    const std::vector<std::string> texts = {"$a$ then $$a$$", "again $a$ and $b$", "$$a$$ $ a$"};
    const std::vector<FormulaRef> want = {{"a", false}, {"a", true}, {"b", false}};
    EXPECT_EQ(collect_formulas(texts), want);
    EXPECT_TRUE(collect_formulas({}).empty());
}

// Gives nearly every text its own marker, so a field gathered by mistake shows up in the
// comparison. The second question has no blocks at all.
format::Paper sample_paper() {
    format::Paper p;
    p.title = "$title$";
    p.description = "desc $d$";
    format::Question q1;
    q1.id = "q1";
    q1.blocks = {format::TextBlock{"t1"}, format::CodeBlock{"py", {}, "$code$"}, format::TextBlock{"t2"}};
    q1.options = {{"q1-o1", "o1", "e1", true}, {"q1-o2", "o2", "", false}};
    q1.rule = "$rule$";
    q1.review = "$review$";
    format::Question q2;
    q2.id = "q2";
    q2.options = {{"q2-o1", "o3", "e3", true}};
    p.questions = {q1, q2};
    return p;
}

TEST(PaperTexts, ExamTextsAreWhatCandidatesSee) {
    // Order is the description, then for each question its text blocks followed by its options.
    // Title, code, rule, review and explanations must stay out.
    const std::vector<std::string> want = {"desc $d$", "t1", "t2", "o1", "o2", "o3"};
    EXPECT_EQ(exam_texts(sample_paper()), want);
}

TEST(PaperTexts, ExplanationTextsKeepEmptyOnes) {
    // One entry per option, so the empty explanation of the second option keeps its place.
    const std::vector<std::string> want = {"e1", "", "e3"};
    EXPECT_EQ(explanation_texts(sample_paper()), want);
}

}  // namespace
}  // namespace kiv::math
