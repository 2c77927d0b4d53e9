// Copies come from candidates' machines: arbitrary ids, repeats, odd events.
// A fixed-seed run over random classes checks that nothing crashes (also under
// the sanitizers) and that every figure and table cell stays a number.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fixtures.hpp"
#include "kiv/analysis/csv.hpp"
#include "kiv/analysis/sheet.hpp"
#include "kiv/analysis/timeline.hpp"

namespace {

using namespace kiv::analysis;
using namespace kiv::analysis::testing;

// Each round draws a paper, some decisions and a class, then sends them through the analysis, the
// three exports, the revision sheets and the timelines.
TEST(RandomClasses, NeverCrashNeverNaN) {
    std::mt19937_64 rng(20261221);
    // Gives 0 to n - 1, so n must not be 0; hence the "+ 1" to "+ 3" wherever nq is involved, as
    // nq itself can be 0.
    const auto pick_of = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 60; ++round) {
        kiv::format::Paper p;
        p.duration = static_cast<std::uint32_t>(pick_of(3) * 10);
        p.partial = pick_of(2) == 0;
        p.penalty = static_cast<float>(pick_of(3)) * 0.5f;
        p.unanswered_penalty = static_cast<float>(pick_of(2)) * 0.25f;
        for (int t = 0; t < 3; ++t) p.themes.push_back({"T" + std::to_string(t), "Theme", "", ""});
        const std::size_t nq = pick_of(7);
        for (std::size_t q = 0; q < nq; ++q) {
            std::string key;
            // Up to four options, each correct about one time in three: a key may be empty, all
            // right or without any right option.
            for (std::size_t o = pick_of(5); o > 0; --o) key.push_back(pick_of(3) == 0 ? 'x' : '.');
            // Some ids repeat, some themes are unknown.
            p.questions.push_back(
                make_question("q" + std::to_string(pick_of(nq + 1)), "T" + std::to_string(pick_of(4)), key));
        }
        // Decisions may name the same question twice, or "q<nq+1>", which no question bears
        // because question ids stop at "q<nq>". An accepted option may also be beyond those the
        // question has.
        std::vector<TeacherDecision> decisions;
        for (std::size_t d = pick_of(3); d > 0; --d) {
            const std::string qid = "q" + std::to_string(pick_of(nq + 2));
            if (pick_of(2) == 0)
                decisions.push_back(neutralise_decision(qid));
            else
                decisions.push_back({qid, Accept{{qid + "-o" + std::to_string(1 + pick_of(4))}}});
        }
        Class c;
        const std::size_t copies = pick_of(14);
        for (std::size_t i = 0; i < copies; ++i) {
            std::vector<kiv::format::CopyAnswer> answers;
            for (std::size_t a = pick_of(nq + 3); a > 0; --a) {
                std::string picks;
                // Draws zero to two options numbered 0 to 5. Since keys have at most four options,
                // 0 and 5 never exist, and "3,3" ticks one option twice.
                for (std::size_t k = pick_of(3); k > 0; --k)
                    picks += (picks.empty() ? "" : ",") + std::to_string(pick_of(6));
                answers.push_back(pick("q" + std::to_string(pick_of(nq + 2)), picks,
                                       static_cast<std::uint32_t>(pick_of(90)), pick_of(5) == 0));
            }
            // About one copy in six carries package 9, which differs from the package(7) given to
            // the analysis below.
            auto rec = make_copy(pick_of(4) == 0 ? "Same Name" : "N" + std::to_string(pick_of(100)), answers,
                                 static_cast<std::uint32_t>(pick_of(4000)), pick_of(6) == 0 ? 9 : 7);
            rec.extension = static_cast<kiv::format::TimeExtension>(pick_of(5));
            // Drawn apart from the events, so this counter can disagree with the window events in
            // the same record.
            rec.departures = static_cast<std::uint32_t>(pick_of(8));
            // Event times are drawn independently and left unsorted, so the timeline has to put
            // them in order itself.
            for (std::size_t e = pick_of(12); e > 0; --e) {
                const auto kind = static_cast<kiv::format::CopyEventKind>(pick_of(5));
                const std::string qid = "q" + std::to_string(pick_of(nq + 1));
                rec.events.push_back({static_cast<std::uint32_t>(pick_of(500)), kind, qid,
                                      qid + "-o" + std::to_string(pick_of(4))});
            }
            c.records.push_back(std::move(rec));
            // Ten possible receipts for up to thirteen copies: duplicates do occur.
            c.receipts.push_back("R" + std::to_string(pick_of(10)));
        }
        // Taken only after the last push_back, because growing records could move the copies that
        // the views point to.
        const auto views = c.views();
        const ClassAnalysis a = analyse_class(p, package(7), views, decisions);
        for (const QuestionStats& q : a.questions) {
            // isfinite rejects NaN and both infinities, so one test covers all three.
            EXPECT_TRUE(std::isfinite(q.success_rate) && std::isfinite(q.mean_seconds));
            // An absent value is a valid result; only a present one has to be finite.
            EXPECT_TRUE(!q.item_rest_correlation || std::isfinite(*q.item_rest_correlation));
        }
        EXPECT_TRUE(!a.reliability || std::isfinite(*a.reliability));
        for (const CsvLabels* l : {&CSV_LABELS_EN, &CSV_LABELS_FR}) {
            for (const auto& bytes :
                 {export_notes_csv(p, a, *l), export_themes_csv(a, *l), export_questions_csv(p, a, *l)}) {
                // The names, ids and titles made above contain neither "nan" nor "inf", so they
                // cannot cause a false hit in the searches below.
                const std::string s(bytes.begin(), bytes.end());
                EXPECT_EQ(s.find("nan"), std::string::npos);
                EXPECT_EQ(s.find("inf"), std::string::npos);
                // Must stop the test here, as back() on an empty string is undefined.
                ASSERT_FALSE(s.empty());
                EXPECT_EQ(s.back(), '\n');
            }
        }
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            // Penalties and odd decisions must not push a mark out of the range 0 to 20.
            EXPECT_GE(a.rows[i].mark, 0.0f);
            EXPECT_LE(a.rows[i].mark, 20.0f);
            // Joins a row to its record by receipt rather than by index. With repeated receipts
            // the first match is taken, so the sheet may get another copy's record and still has
            // to be built; its content is not checked.
            for (std::size_t k = 0; k < c.records.size(); ++k)
                if (c.receipts[k] == a.rows[i].receipt) {
                    (void)build_revision_sheet(p, a, a.rows[i], c.records[k]);
                    break;
                }
        }
        for (const auto& rec : c.records) {
            const CopyTimeline t = answer_timeline(p, rec);
            // Starting at 1 avoids size() - 1, which would wrap on an empty timeline. Equal
            // seconds are allowed.
            for (std::size_t e = 1; e < t.entries.size(); ++e)
                EXPECT_LE(t.entries[e - 1].second, t.entries[e].second);
        }
    }
}

}  // namespace
