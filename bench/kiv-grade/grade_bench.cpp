// Grading a class: 1,000 copies of a 100-question paper. The work must grow
// with copies x questions; the per-copy figure should stay flat as the class grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kiv/grade/grade.hpp"

namespace {

using kiv::format::CopyAnswer;
using kiv::format::Paper;

Paper make_paper(int questions) {
    Paper p;
    p.penalty = 0.25f;
    p.duration = 60;
    for (int t = 0; t < 5; ++t) p.themes.push_back({"theme-" + std::to_string(t), "Theme", "", ""});
    for (int i = 0; i < questions; ++i) {
        kiv::format::Question q;
        q.id = "question-" + std::to_string(i);
        q.theme_id = "theme-" + std::to_string(i % 5);
        for (int j = 0; j < 4; ++j) {
            kiv::format::AnswerOption o;
            o.id = q.id + "-o" + std::to_string(j + 1);
            // Option i % 4 is correct, and in every seventh question the next one is too, wrapping
            // round at the end. Question 7 therefore has options 3 and 0 correct, counted from
            // zero.
            o.correct = j == i % 4 || (i % 7 == 0 && j == (i + 1) % 4);
            q.options.push_back(o);
        }
        p.questions.push_back(q);
    }
    return p;
}

std::vector<std::vector<CopyAnswer>> make_copies(const Paper& p, int copies) {
    std::vector<std::vector<CopyAnswer>> out(copies);
    // The fixed starting state makes the same answers on every run. Answers follow the paper's
    // order, one per question, and BM_ScoreQuestion relies on this when it pairs them by index.
    std::uint64_t state = 12345;
    for (auto& answers : out) {
        for (const auto& q : p.questions) {
            // The step wraps modulo 2^64. The values below come from higher bits, because the
            // lowest bits of such a generator repeat quickly.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            CopyAnswer a;
            a.question_id = q.id;
            // The top six bits give 0 to 63 seconds.
            a.seconds = static_cast<std::uint32_t>(state >> 58);
            const int picks = static_cast<int>((state >> 40) % 3);  // 0 to 2 options
            for (int k = 0; k < picks; ++k) a.option_ids.push_back(q.options[(state >> (20 + k)) % 4].id);
            answers.push_back(a);
        }
    }
    return out;
}

void BM_GradeClass(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    const Paper paper = make_paper(100);
    const auto answers = make_copies(paper, copies);
    // The sum runs across iterations and is handed to DoNotOptimize, so the grading cannot be
    // dropped as unused.
    float total = 0;
    for (auto _ : state) {
        for (const auto& a : answers)
            total += kiv::grade::grade_copy(paper, a, 3000, kiv::format::TimeExtension::None).points;
        benchmark::DoNotOptimize(total);
    }
    // An item is one graded answer, so the item rate should stay level from 250 to 4,000 copies if
    // the work grows in proportion.
    state.SetItemsProcessed(state.iterations() * copies * 100);
    state.counters["copies"] = copies;
}
BENCHMARK(BM_GradeClass)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ScoreQuestion(benchmark::State& state) {
    const Paper paper = make_paper(100);
    const auto answers = make_copies(paper, 10);
    float total = 0;
    for (auto _ : state) {
        for (const auto& copy : answers)
            for (std::size_t i = 0; i < copy.size(); ++i)
                total += kiv::grade::score_question(paper.questions[i], copy[i].option_ids, true).score;
        benchmark::DoNotOptimize(total);
    }
    // Ten copies of 100 questions make 1,000 scored answers per iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ScoreQuestion);

}  // namespace

BENCHMARK_MAIN();
