/*
 * Checks that synth_demo_class returns the same class for the same seed, that each copy agrees
 * with its own events, and that the special cases named in ScenarioAnchors show up. demo_like,
 * kDifficulties, names and anchors form one shared input that must fit together, and the literal
 * answers and times in a later test depend on all four. One test also passes the generated copies
 * through analyse_class to see that they raise anomalies.
 */
#include "kiv/analysis/synth.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "kiv/analysis/analysis.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;
using kiv::format::CopyEventKind;
using kiv::format::CopyRecord;

// Twelve questions of four options: the first option is right on q1, q4, q7 and q10, the second on
// the others. Expected seconds alternate between 40 and 0, so both time ranges checked below are
// used.
kiv::format::Paper demo_like() {
    kiv::format::Paper p;
    p.duration = 15;
    for (int i = 0; i < 12; ++i) {
        p.questions.push_back(make_question("q" + std::to_string(i + 1), "", i % 3 == 0 ? "x..." : ".x.."));
        p.questions.back().seconds = i % 2 == 0 ? 40 : 0;
    }
    return p;
}

// One value per question, in paper order. A higher value makes a right answer less likely, as the
// value 50 further down shows.
const std::vector<double> kDifficulties = {-1.4, -0.3, -0.7, 0.3, -1.2, -0.9, -0.8, -1.8, 0.2, 0.3, 0.5, 0.7};

// Both anchored options are wrong by the paper: q2's key is o2 and q4's is o1. The four names must
// be in the class for their cases to appear.
ScenarioAnchors anchors() {
    ScenarioAnchors s;
    s.key_question_id = "q2";
    s.key_option_id = "q2-o1";
    s.confusion_question_id = "q4";
    s.confusion_option_id = "q4-o2";
    s.identical_first = "Elena V.";
    s.identical_second = "Milo Q.";
    s.window_leaver = "Hugo F.";
    s.late_candidate = "Rose C.";
    return s;
}

// Positions matter: the tests read Elena, Hugo, Milo and Rose at 2, 3, 5 and 6, and Elena has to
// come before Milo for him to copy her.
std::vector<std::string> names() {
    return {"Adam B.", "Alice M.", "Elena V.", "Hugo F.", "Iris H.", "Milo Q.", "Rose C.", "Zoe H."};
}

TEST(SplitMix, PublishedSequence) {
    // First outputs of SplitMix64 seeded with 1234567 (the reference implementation's test vector).
    SplitMix64 g{1234567};
    EXPECT_EQ(g.next(), 6457827717110365317ULL);
    EXPECT_EQ(g.next(), 3203168211198807973ULL);
    EXPECT_EQ(g.next(), 9817491932198370423ULL);
    SplitMix64 u{0};
    for (int i = 0; i < 1000; ++i) {
        // The range is half open: 1.0 itself must not come out.
        const double x = u.next_unit();
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}

TEST(Synth, DeterministicAndShaped) {
    const auto p = demo_like();
    const auto nm = names();
    const auto id = package(3);
    const auto a = synth_demo_class(p, kDifficulties, nm, anchors(), id, 2026);
    const auto b = synth_demo_class(p, kDifficulties, nm, anchors(), id, 2026);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, synth_demo_class(p, kDifficulties, nm, anchors(), id, 2027));
    ASSERT_EQ(a.size(), nm.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const CopyRecord& c = a[i];
        EXPECT_EQ(c.name, nm[i]);
        EXPECT_EQ(c.package_id, id);
        ASSERT_EQ(c.answers.size(), 12u);
        for (std::size_t q = 0; q < 12; ++q) {
            const auto& ans = c.answers[q];
            EXPECT_EQ(ans.question_id, p.questions[q].id);
            EXPECT_LE(ans.option_ids.size(), 1u);
            EXPECT_FALSE(ans.reported);
            // An expected time of 40 gives 20 to 59 seconds; 0, meaning none is set, gives 20 to
            // 79.
            if (p.questions[q].seconds == 40) {
                EXPECT_GE(ans.seconds, 20u);
                EXPECT_LE(ans.seconds, 59u);
            } else {
                EXPECT_GE(ans.seconds, 20u);
                EXPECT_LE(ans.seconds, 79u);
            }
        }
        // Each comparison adds 1 when true, so these are counts by kind.
        std::size_t selects = 0, finished = 0;
        for (const auto& e : c.events) {
            selects += e.kind == CopyEventKind::Select;
            finished += e.kind == CopyEventKind::Finished;
        }
        std::size_t picked = 0;
        for (const auto& ans : c.answers) picked += ans.option_ids.size();
        EXPECT_EQ(selects, picked) << c.name;  // a blank answer has no Select event
        EXPECT_EQ(finished, 1u) << c.name;
        EXPECT_EQ(c.events.back().kind, CopyEventKind::Finished);
        EXPECT_EQ(c.events.back().time, c.elapsed);
        // 15 minutes less 30 seconds is a cap of 870 seconds; only the late candidate may pass it.
        if (c.name != "Rose C.") {
            EXPECT_LE(c.elapsed, 15u * 60 - 30);
        }
    }
    // The pair: the same answers and answer events, one hand-in each at its own second.
    const CopyRecord& elena = a[2];
    const CopyRecord& milo = a[5];
    EXPECT_EQ(milo.answers, elena.answers);
    // The last event is left out because it is the hand-in, whose time differs between the two.
    EXPECT_EQ(std::vector(milo.events.begin(), milo.events.end() - 1),
              std::vector(elena.events.begin(), elena.events.end() - 1));
    // The leaver: nine departures at k x (elapsed / 10), back 26 s later (32 s the ninth time).
    const CopyRecord& hugo = a[3];
    EXPECT_EQ(hugo.departures, 9u);
    // Eight absences of 26 seconds and one of 32 make 240.
    EXPECT_EQ(hugo.away, 240u);
    // Whole division: an elapsed time of 501 gives a step of 50, so the departures fall at 50, 100
    // and so on to 450, and the last return at 482 is still before the hand-in.
    const std::uint32_t step = hugo.elapsed / 10;
    std::vector<std::uint32_t> left, back;
    for (const auto& e : hugo.events) {
        if (e.kind == CopyEventKind::WindowLeft) left.push_back(e.time);
        if (e.kind == CopyEventKind::WindowBack) back.push_back(e.time);
    }
    ASSERT_EQ(left.size(), 9u);
    for (std::uint32_t k = 1; k <= 9; ++k) {
        EXPECT_EQ(left[k - 1], k * step);
        EXPECT_EQ(back[k - 1], k * step + (k == 9 ? 32 : 26));
    }
    // Seven minutes past the 15 allowed: 900 + 420 = 1320.
    EXPECT_EQ(a[6].elapsed, 15u * 60 + 420);
}

TEST(Synth, KeyAnchorAndWeightWalk) {
    auto p = demo_like();
    const auto nm = names();
    const auto copies = synth_demo_class(p, kDifficulties, nm, anchors(), package(3), 2026);
    // With this seed four candidates choose o1, one chooses o2 and three choose o3, so the
    // comparison below is 4 against 1.
    std::size_t believed = 0, paper_key = 0;
    for (const CopyRecord& c : copies)
        for (const auto& ans : c.answers) {
            if (ans.question_id != "q2" || ans.option_ids.empty()) continue;
            believed += ans.option_ids[0] == "q2-o1";
            paper_key += ans.option_ids[0] == "q2-o2";
        }
    // q2's paper key is o2, but a right answer in the simulation chooses o1.
    EXPECT_GT(believed, paper_key);
    // Every option believed right and a wrong draw: the walk falls to the last option.
    kiv::format::Paper all;
    all.questions = {make_question("q1", "", "xx")};
    // Default anchors leave the paper's own key in force.
    ScenarioAnchors s;
    const std::vector<double> hard = {50.0};  // P is almost 0: the answer is wrong
    const std::vector<std::string> ten = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    std::size_t answered = 0;
    for (const CopyRecord& r : synth_demo_class(all, hard, ten, s, package(1), 1)) {
        // Blanks have no option to inspect, so they are skipped; the count after the loop makes
        // sure the check ran at least once.
        if (r.answers[0].option_ids.empty()) continue;  // about one in 25 is left blank
        ++answered;
        EXPECT_EQ(r.answers[0].option_ids, std::vector<std::string>{"q1-o2"});
    }
    EXPECT_GT(answered, 0u);
}

TEST(Synth, PairOrderAndNoDuration) {
    auto p = demo_like();
    p.duration = 0;
    // Milo is placed first on purpose: his copy is made before there is anything of Elena's to
    // take.
    const std::vector<std::string> nm = {"Milo Q.", "Rose C.", "Elena V."};
    const auto c = synth_demo_class(p, kDifficulties, nm, anchors(), package(3), 2026);
    // Milo comes before Elena: he keeps his own answers (drawn, not copied).
    EXPECT_NE(c[0].answers, c[2].answers);
    // The late candidate's time is the duration plus 420 seconds, here 0 + 420.
    EXPECT_EQ(c[1].elapsed, 420u);
    std::uint32_t sum = 0;
    for (const auto& a : c[0].answers) sum += a.seconds;
    EXPECT_EQ(c[0].elapsed, sum);  // no duration: no cap
}

TEST(Synth, TheSampleClassGivesTheReportSomethingToShow) {
    const auto p = demo_like();
    std::vector<std::string> nm;
    for (int i = 0; i < 32; ++i) nm.push_back("Student " + std::to_string(100 + i));
    // Elena at 3 comes before Milo at 20, so the pair is copied as intended.
    nm[3] = "Elena V.";
    nm[20] = "Milo Q.";
    nm[10] = "Hugo F.";
    nm[25] = "Rose C.";
    const auto copies = synth_demo_class(p, kDifficulties, nm, anchors(), package(3), 2026);
    std::vector<std::string> receipts;
    std::vector<CopyView> views;
    // All receipts are stored before the first view is made, so no later push_back can move one
    // while a view may refer to it.
    for (std::size_t i = 0; i < copies.size(); ++i) receipts.push_back("R" + std::to_string(i));
    for (std::size_t i = 0; i < copies.size(); ++i) views.push_back({&copies[i], receipts[i]});
    const ClassAnalysis a = analyse_class(p, package(3), views, {});
    bool exits = false, over = false;
    for (const auto& an : a.anomalies) {
        // The leaver should cause the window exits and the late candidate the overtime. Only their
        // presence is checked, so further anomalies do not fail the test.
        exits = exits || std::holds_alternative<WindowExits>(an);
        over = over || std::holds_alternative<Overtime>(an);
    }
    EXPECT_TRUE(exits);
    EXPECT_TRUE(over);
    // 32 copies are enough for the class not to count as small.
    EXPECT_FALSE(a.small_class);
}

}  // namespace

namespace {

TEST(Synth, PaperOutsideItsRequirements) {
    kiv::format::Paper p;
    p.questions = {make_question("empty", "", ""), make_question("q2", "", "x.")};
    const std::vector<std::string> nm = {"A", "B", "C"};
    // No difficulties, no anchors and a question without options: each candidate must still get
    // one answer per question, in a class of full size.
    const auto copies = synth_demo_class(p, std::vector<double>{}, nm, ScenarioAnchors{}, package(2), 7);
    ASSERT_EQ(copies.size(), 3u);
    for (const CopyRecord& c : copies) {
        ASSERT_EQ(c.answers.size(), 2u);
        EXPECT_TRUE(c.answers[0].option_ids.empty());  // nothing to choose
    }
}

}  // namespace

namespace {

// The order and the count of the draws decide every record. These answers come
// from a separate walk of the same draws (time, blank, right or wrong, then the
// wrong option), seed 2026: the option chosen on each question ("-" blank) and
// the elapsed seconds of each candidate.
TEST(Synth, DrawsInTheirOrder) {
    const auto p = demo_like();
    const auto nm = names();
    const auto copies = synth_demo_class(p, kDifficulties, nm, anchors(), package(3), 2026);
    // Each digit is the last character of the chosen option's id, which is enough with four
    // options. The third and sixth entries share their answers but not their times, and the
    // seventh has a blank on question 10 and the fixed late time of 1320.
    const std::pair<const char*, std::uint32_t> want[] = {
        {"112122124123", 571}, {"122221123121", 561}, {"132212411323", 476},  {"112122122122", 501},
        {"132122122134", 535}, {"132212411323", 562}, {"111214224-13", 1320}, {"112122124124", 527},
    };
    ASSERT_EQ(copies.size(), std::size(want));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        std::string picks;
        for (const auto& a : copies[i].answers) picks += a.option_ids.empty() ? '-' : a.option_ids[0].back();
        EXPECT_EQ(picks, want[i].first) << nm[i];
        EXPECT_EQ(copies[i].elapsed, want[i].second) << nm[i];
    }
    std::vector<std::uint32_t> seconds;
    for (const auto& a : copies[0].answers) seconds.push_back(a.seconds);
    // These add up to 571, the elapsed time expected for the first candidate. Any draw added,
    // dropped or moved in the generator changes such values, so this test then needs new ones.
    EXPECT_EQ(seconds, (std::vector<std::uint32_t>{32, 29, 44, 59, 36, 78, 39, 50, 50, 45, 34, 75}));
}

}  // namespace
