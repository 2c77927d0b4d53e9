// A class of 300 copies of a 100-question paper: the whole analysis against
// grading the same copies alone, side by side. Goal: at most twice the grading.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kiv/analysis/analysis.hpp"
#include "kiv/analysis/csv.hpp"
#include "kiv/analysis/synth.hpp"

namespace {

using namespace kiv::analysis;
using kiv::format::CopyRecord;
using kiv::format::Paper;

// The class both analysis and grading work on. views points into copies, so copies must not grow
// or be replaced once the constructor ends, and a copied Fixture would still point at the records
// of the first.
struct Fixture {
    Paper paper;
    kiv::format::PackageId id{};
    std::vector<CopyRecord> copies;
    std::vector<std::string> receipts;
    std::vector<CopyView> views;

    explicit Fixture(int n) {
        paper.duration = 90;
        paper.penalty = 0.25f;
        for (int t = 0; t < 8; ++t) paper.themes.push_back({"t" + std::to_string(t), "Theme", "", ""});
        std::vector<double> difficulties;
        for (int i = 0; i < 100; ++i) {
            kiv::format::Question q;
            q.id = "question-" + std::to_string(i);
            q.theme_id = "t" + std::to_string(i % 8);
            q.seconds = 30;
            for (int j = 0; j < 4; ++j) {
                kiv::format::AnswerOption o;
                o.id = q.id + "-o" + std::to_string(j + 1);
                // The correct option moves with the question: option 1 for question-0, option 2
                // for question-1, option 4 for question-3, then round again.
                o.correct = j == i % 4;
                q.options.push_back(o);
            }
            paper.questions.push_back(q);
            // Runs from -2.0 to 2.0 in steps of 0.2 and starts again every 21 questions: i = 0
            // gives -2.0, i = 10 gives 0, i = 21 gives -2.0.
            difficulties.push_back((i % 21 - 10) / 5.0);
        }
        id.fill(5);
        std::vector<std::string> names;
        // 7919 is prime, so for the sizes used here the remainders are all different: each name is
        // unique but the names come out of order. With n = 300, copy 1 is "Student 1119" and copy
        // 2 "Student 1238".
        for (int i = 0; i < n; ++i) names.push_back("Student " + std::to_string(1000 + (i * 7919) % n));
        // Both options named here are wrong ones: question-1 has its correct answer in o2, and
        // question-3 in o4.
        ScenarioAnchors anchors;
        anchors.key_question_id = "question-1";
        anchors.key_option_id = "question-1-o1";
        anchors.confusion_option_id = "question-3-o2";
        copies = synth_demo_class(paper, difficulties, names, anchors, id, 2026);
        for (int i = 0; i < n; ++i) receipts.push_back("RCPT" + std::to_string(i));
        for (int i = 0; i < n; ++i) views.push_back({&copies[i], receipts[i]});
    }
};

void BM_GradeCopiesAlone(benchmark::State& state) {
    const Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        float sum = 0;
        for (const CopyRecord& c : f.copies)
            sum += kiv::grade::grade_copy(f.paper, c.answers, c.elapsed, c.extension).points;
        benchmark::DoNotOptimize(sum);
    }
    // An item is one answer graded, hence copies times the 100 questions of the fixture;
    // BM_AnalyseClass counts the same way, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}
BENCHMARK(BM_GradeCopiesAlone)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_AnalyseClass(benchmark::State& state) {
    const Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ClassAnalysis a = analyse_class(f.paper, f.id, f.views, {neutralise_decision("question-7")});
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 100);
}
BENCHMARK(BM_AnalyseClass)->Arg(300)->Arg(1200)->Unit(benchmark::kMillisecond);

// The analysis is made once before the loop, so only the writing of the three tables is timed.
void BM_ExportTables(benchmark::State& state) {
    const Fixture f(300);
    const ClassAnalysis a = analyse_class(f.paper, f.id, f.views, {});
    for (auto _ : state) {
        auto n = export_notes_csv(f.paper, a, CSV_LABELS_EN);
        auto t = export_themes_csv(a, CSV_LABELS_EN);
        auto q = export_questions_csv(f.paper, a, CSV_LABELS_EN);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_ExportTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
