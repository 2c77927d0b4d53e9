// A 200-question exam driven the way the player drives it: ticks, selections
// and a save of the whole session after each change.
#include <benchmark/benchmark.h>

#include <string>

#include "kiv/engine/clock.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/engine/session.hpp"

namespace {

using kiv::engine::ExamSession;
using kiv::format::Paper;

Paper exam_paper(int questions) {
    Paper p;
    p.duration = 240;
    for (int i = 0; i < questions; ++i) {
        kiv::format::Question q;
        q.id = "question-" + std::to_string(i + 1);
        q.theme_id = "theme-" + std::to_string(i % 7);
        for (int o = 1; o <= 4; ++o) {
            kiv::format::AnswerOption opt;
            opt.id = q.id + "-o" + std::to_string(o);
            opt.text = "option";
            q.options.push_back(opt);
        }
        q.answers = i % 5 == 0 ? 2 : 1;
        p.questions.push_back(q);
    }
    return p;
}

kiv::format::PackageId bench_id() {
    kiv::format::PackageId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * 17);
    return id;
}

// One beat of the exam loop: the seconds go to the session and the current
// question, then the clock is refreshed.
void tick(ExamSession& s, const Paper& p) {
    s.elapsed += 1;
    s.questions[s.current].seconds += 1;
    benchmark::DoNotOptimize(kiv::engine::refresh_clock(s, p));
}

void select_next(ExamSession& s, const Paper& p, std::size_t k) {
    s.current = (k * 7) % s.questions.size();
    const auto& shown = s.questions[s.current].shown;
    benchmark::DoNotOptimize(kiv::engine::toggle_option(s, p, shown[k % shown.size()]));
}

// A tick must not walk over the questions: its cost stays flat as the paper grows.
// The budget is long enough for every timed tick to stay inside it: past the
// budget the clock stops before the pace, and the figure would measure that
// shortcut instead of a tick of a running exam.
void BM_Tick(benchmark::State& state) {
    Paper p = exam_paper(static_cast<int>(state.range(0)));
    p.duration = 71582788;  // the longest budget in seconds that fits in 32 bits
    ExamSession s = kiv::engine::start_session(p, bench_id(), "Ann Lee");
    for (std::size_t k = 0; k < s.questions.size() / 2; ++k) select_next(s, p, k);
    for (auto _ : state) tick(s, p);
    state.counters["paced"] = kiv::engine::pace_status(s, p).has_value() ? 1 : 0;
}
BENCHMARK(BM_Tick)->Arg(20)->Arg(200)->Arg(2000);

void BM_Selection(benchmark::State& state) {
    const Paper p = exam_paper(200);
    ExamSession s = kiv::engine::start_session(p, bench_id(), "Ann Lee");
    std::size_t k = 0;
    for (auto _ : state) select_next(s, p, k++);
}
BENCHMARK(BM_Selection);

// The save of a session well into the exam (1,000 selections logged).
void BM_Save(benchmark::State& state) {
    const Paper p = exam_paper(200);
    ExamSession s = kiv::engine::start_session(p, bench_id(), "Ann Lee");
    for (std::size_t k = 0; k < 1000; ++k) select_next(s, p, k);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto saved = kiv::engine::encode_session(s);
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["record_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Save);

void BM_Restore(benchmark::State& state) {
    const Paper p = exam_paper(200);
    ExamSession s = kiv::engine::start_session(p, bench_id(), "Ann Lee");
    for (std::size_t k = 0; k < 1000; ++k) select_next(s, p, k);
    const auto saved = kiv::engine::encode_session(s);
    for (auto _ : state) benchmark::DoNotOptimize(kiv::engine::decode_session(saved));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * saved.size()));
}
BENCHMARK(BM_Restore);

// The whole road: start, 10,000 ticks and 1,000 selections (one every ten
// ticks), a save after each of the 11,000 changes, then the hand-in.
void BM_ExamRoad(benchmark::State& state) {
    const Paper p = exam_paper(200);
    std::size_t saves = 0;
    for (auto _ : state) {
        ExamSession s = kiv::engine::start_session(p, bench_id(), "Ann Lee");
        saves = 0;
        for (std::size_t t = 0; t < 10000; ++t) {
            tick(s, p);
            benchmark::DoNotOptimize(kiv::engine::encode_session(s).size());
            ++saves;
            if (t % 10 == 9) {
                select_next(s, p, t / 10);
                benchmark::DoNotOptimize(kiv::engine::encode_session(s).size());
                ++saves;
            }
        }
        benchmark::DoNotOptimize(kiv::engine::finish_session(s));
    }
    state.counters["per_change"] =
        benchmark::Counter(static_cast<double>(saves),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExamRoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
