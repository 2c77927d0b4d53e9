// Item alerts, shared confusions and themes to teach again, on hand-made rows.
#include <gtest/gtest.h>

#include "findings.hpp"

namespace {

using namespace kiv::analysis;

// The arguments are not in the order of the fields: picks comes before share here but after the
// group shares in OptionStats. Share is not worked out from picks, so a test has to keep the two
// consistent where that matters.
OptionStats option(const std::string& id, bool correct, std::uint32_t picks, double share, double upper = 0,
                   double lower = 0) {
    return OptionStats{id, share, upper, lower, picks, correct};
}

// Each row has theme T and 10 copies asked, whatever its picks add up to. Tests that need blanks,
// another theme or nobody asked change the returned row.
QuestionStats row(const std::string& id, double success, std::optional<double> d,
                  std::vector<OptionStats> options, std::uint32_t reports = 0) {
    QuestionStats r;
    r.question_id = id;
    r.theme_id = "T";
    r.asked = 10;
    r.success_rate = success;
    r.discrimination = d;
    r.options = std::move(options);
    r.reports = reports;
    return r;
}

// Groups are on by default, so a test that leaves D unset usually passes false to keep the
// group-based alerts out of its result.
std::vector<ClassFinding> findings_of(std::vector<QuestionStats> rows, bool has_groups = true,
                                      std::vector<ThemeStats> themes = {},
                                      std::vector<TeacherDecision> applied = {}) {
    return class_findings(rows, themes, has_groups, applied);
}

TEST(KeyToCheck, RivalStopsTheOtherTestsButNotTheReport) {
    // o2 would be a confusion and the rate is missed, but the rival wins.
    const auto f = findings_of({row("q", 0.1, 0.1,
                                    {option("o1", true, 1, 0.1), option("o2", false, 8, 0.8, 0.9, 0.5),
                                     option("o3", false, 0, 0.0, 0.0, 0.0)},
                                    3)});
    const std::vector<ClassFinding> want = {Reported{3, "q"}, KeyToCheck{0.1, "o2", "q"}};
    EXPECT_EQ(f, want);
}

TEST(KeyToCheck, GapThresholds) {
    struct Case {
        double d, upper, lower;
        bool rival;
    } cases[] = {
        {0.1, 0.5, 0.3, true},    // gap exactly 0.2, D below it
        {0.2, 0.5, 0.3, false},   // gap equal to D
        {0.1, 0.49, 0.3, false},  // gap below 0.2
    };
    for (const Case& c : cases) {
        const auto f = findings_of({row(
            "q", 0.5, c.d, {option("o1", true, 5, 0.5), option("o2", false, 5, 0.5, c.upper, c.lower)})});
        // Without a rival the list may be empty or start with another kind of finding; get_if
        // returns null for the latter, and both count as no rival.
        const auto* k = f.empty() ? nullptr : std::get_if<KeyToCheck>(&f[0]);
        EXPECT_EQ(k != nullptr && k->rival_option_id.has_value(), c.rival) << c.d;
    }
}

TEST(KeyToCheck, LaterOptionWinsAnEqualGap) {
    // Both gaps are 0.25, and these values are exact in binary, so the tie is a true one.
    const auto f = findings_of({row("q", 0.5, 0.0,
                                    {option("o1", true, 4, 0.4), option("o2", false, 3, 0.3, 0.5, 0.25),
                                     option("o3", false, 3, 0.3, 0.75, 0.5)})});
    EXPECT_EQ(f, (std::vector<ClassFinding>{KeyToCheck{0.0, "o3", "q"}}));
}

TEST(KeyToCheck, NegativeDWithoutRivalAndSmallPositiveD) {
    // The group shares stay 0, so no option can be a rival. A negative D is then enough to doubt
    // the key, a small positive one only means poor separation, and a success rate of 0.95
    // replaces that alert.
    const std::vector<OptionStats> opts = {option("o1", true, 5, 0.5), option("o2", false, 3, 0.3),
                                           option("o3", false, 2, 0.2)};
    EXPECT_EQ(findings_of({row("q", 0.5, -0.05, opts)}),
              (std::vector<ClassFinding>{KeyToCheck{-0.05, std::nullopt, "q"}}));
    EXPECT_EQ(findings_of({row("q", 0.5, 0.05, opts)}),
              (std::vector<ClassFinding>{PoorSeparation{0.05, "q"}}));
    EXPECT_EQ(findings_of({row("q", 0.95, 0.05, opts)}),
              (std::vector<ClassFinding>{SucceededByAll{0.95, "q"}}));
}

// The arguments are the picks of one wrong option, all wrong picks, and the number of wrong
// options. The tail adds up the chances of at least that many picks if wrong answers fell evenly:
// 7 or more of 8 between two options is (8 + 1) / 256, and 6 or more of 7 among three is (7 x 2 +
// 1) / 2187.
TEST(SharedConfusion, BinomialTail) {
    // 10, 1 and 1 of 12 wrong picks: tail about 0.0005. 4, 4 and 4: about 0.61.
    EXPECT_TRUE(unlikely_by_chance(10, 12, 3));
    EXPECT_FALSE(unlikely_by_chance(4, 12, 3));
    EXPECT_TRUE(unlikely_by_chance(8, 8, 2));   // 1/256
    EXPECT_FALSE(unlikely_by_chance(7, 8, 2));  // 9/256
    EXPECT_TRUE(unlikely_by_chance(6, 7, 3));   // 15/2187
    // The three counts add up to 12 wrong picks beside 8 right ones, so shares are taken over 20.
    // The finding gives the share of the class, 10 / 20 = 0.5, not the share of wrong picks.
    const auto confusion = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const double n = 20.0;
        return findings_of({row("q", 0.4, std::nullopt,
                                {option("o1", true, 8, 0.4), option("o2", false, a, a / n),
                                 option("o3", false, b, b / n), option("o4", false, c, c / n)})},
                           false);
    };
    EXPECT_EQ(confusion(10, 1, 1), (std::vector<ClassFinding>{SharedConfusion{0.5, "q", "o2"}}));
    EXPECT_TRUE(confusion(4, 4, 4).empty());
}

TEST(SharedConfusion, SingleWrongOptionNeverAndLargestShareFirst) {
    // With one wrong option all the wrong picks must fall on it, so their number proves nothing.
    EXPECT_TRUE(
        findings_of({row("q", 0.2, std::nullopt, {option("o1", true, 2, 0.2), option("o2", false, 8, 0.8)})},
                    false)
            .empty());
    // Only the share varies, since it alone decides the order; the 12 picks keep each row a clear
    // confusion. Equal shares, as for a and c, stay in row order.
    const auto conf = [](const std::string& id, double share) {
        return row(id, 0.4, std::nullopt,
                   {option("o1", true, 8, 0.4), option("o2", false, 12, share), option("o3", false, 0, 0.0),
                    option("o4", false, 0, 0.0)});
    };
    const auto f = findings_of({conf("a", 0.6), conf("b", 0.7), conf("c", 0.6)}, false);
    const std::vector<ClassFinding> want = {SharedConfusion{0.7, "b", "o2"}, SharedConfusion{0.6, "a", "o2"},
                                            SharedConfusion{0.6, "c", "o2"}};
    EXPECT_EQ(f, want);
}

TEST(ItemAlerts, ThresholdsAndOrder) {
    const std::vector<OptionStats> two = {option("o1", true, 5, 0.5), option("o2", false, 5, 0.5)};
    auto missed = row("m", 0.15, std::nullopt, two);
    // 5 blanks out of 10 asked become the 0.5 in the MissedByMost finding.
    missed.blank = 5;
    const auto f = findings_of({row("s", 0.95, std::nullopt, two), missed,
                                row("r2", 0.5, std::nullopt, two, 2), row("r5", 0.5, std::nullopt, two, 5)},
                               false);
    // Findings are grouped by kind and not by row: s comes first in the input and last here. Among
    // the reported questions the one with more reports leads.
    const std::vector<ClassFinding> want = {Reported{5, "r5"}, Reported{2, "r2"},
                                            MissedByMost{0.15, 0.5, "m"}, SucceededByAll{0.95, "s"}};
    EXPECT_EQ(f, want);
}

TEST(ItemAlerts, NoGroupsNoUnchosenAndSkippedRows) {
    const std::vector<OptionStats> dead = {option("o1", true, 5, 1.0), option("o2", false, 0, 0.0),
                                           option("o3", false, 0, 0.0)};
    EXPECT_TRUE(findings_of({row("q", 0.5, std::nullopt, dead)}, false).empty());
    EXPECT_EQ(findings_of({row("q", 0.5, 0.3, dead)}, true),
              (std::vector<ClassFinding>{UnchosenOptions{2, "q"}}));
    // The one report is left out as well: a row nobody was asked is skipped before any test.
    auto nobody = row("q", 0.0, std::nullopt, dead, 1);
    nobody.asked = 0;
    EXPECT_TRUE(findings_of({nobody}, true).empty());
    // Neutralising silences the whole row, even with four reports and a D of -1.
    EXPECT_TRUE(findings_of({row("q", 0.0, -1.0, dead, 4)}, true, {}, {neutralise_decision("q")}).empty());
}

ThemeStats theme(const std::string& id, std::uint64_t questions, double mean, std::uint32_t acquired,
                 std::uint32_t fragile, std::uint32_t relearn) {
    return ThemeStats{id, id, "", questions, mean, acquired, fragile, relearn};
}

TEST(Reteach, RulesAndOrder) {
    const auto kept = [](const ThemeStats& t) { return !findings_of({}, true, {t}).empty(); };
    // The mean of 0.6 cannot trigger the first two, so the share to relearn decides alone: 2 / 5 =
    // 0.4 is enough, 3 / 8 = 0.375 is not.
    EXPECT_TRUE(kept(theme("t", 3, 0.6, 2, 1, 2)));   // 2 of 5 to relearn
    EXPECT_FALSE(kept(theme("t", 3, 0.6, 4, 1, 3)));  // 3 of 8
    EXPECT_TRUE(kept(theme("t", 3, 0.49, 8, 0, 0)));  // mean below 0.5
    EXPECT_FALSE(kept(theme("t", 2, 0.1, 0, 0, 9)));  // two questions never
    EXPECT_FALSE(kept(theme("t", 5, 0.0, 0, 0, 0)));  // no students
    // The lowest mean comes first; a and c have the same mean and keep their input order.
    const auto f = findings_of(
        {}, true, {theme("a", 3, 0.4, 1, 1, 1), theme("b", 3, 0.2, 1, 1, 1), theme("c", 3, 0.4, 1, 1, 1)});
    const std::vector<ClassFinding> want = {ReteachTheme{0.2, "b", {}}, ReteachTheme{0.4, "a", {}},
                                            ReteachTheme{0.4, "c", {}}};
    EXPECT_EQ(f, want);
}

TEST(Reteach, CheckFirstListsReportedAndKeyQuestionsOnce) {
    const std::vector<OptionStats> opts = {option("o1", true, 5, 0.5), option("o2", false, 3, 0.3),
                                           option("o3", false, 2, 0.2)};
    auto other = row("x", 0.5, -0.3, opts);
    other.theme_id = "U";
    // q2 is both reported and has a negative D, yet is listed once. q1 is only missed by most,
    // which does not question its wording or key, and x belongs to theme U.
    const auto f = findings_of({row("q1", 0.1, std::nullopt, opts), row("q2", 0.5, -0.2, opts, 2), other},
                               true, {theme("T", 3, 0.3, 0, 0, 3)});
    ASSERT_FALSE(f.empty());
    // The theme comes before the alerts on single questions, so it is found at index 0 even though
    // q2 was reported.
    EXPECT_EQ(f[0], (ClassFinding{ReteachTheme{0.3, "T", {"q2"}}}));
}

}  // namespace
