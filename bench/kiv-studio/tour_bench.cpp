// Opening the sample class as the studio does (the bundle built, then its
// package and 32 copies opened into a correction with the public identity)
// beside building the bundle alone: the difference is the opening.
#include <benchmark/benchmark.h>

#include <kiv/demo/bundle.hpp>

#include "tour/sample_class.hpp"

namespace {

using namespace kiv;

void BM_OpenSampleClass(benchmark::State& state) {
    (void)demo::build_demo_bundle(demo::DEMO_PAPER_EN);  // engines loaded once per thread, as in the studio
    for (auto _ : state) {
        auto sample = studio::build_demo_class(studio::Lang::En);
        if (!sample) state.SkipWithError(sample.error().c_str());
        benchmark::DoNotOptimize(sample);
    }
}
BENCHMARK(BM_OpenSampleClass)->Unit(benchmark::kMillisecond);

void BM_BuildBundleAlone(benchmark::State& state) {
    (void)demo::build_demo_bundle(demo::DEMO_PAPER_EN);
    for (auto _ : state) {
        auto bundle = demo::build_demo_bundle(demo::DEMO_PAPER_EN);
        if (!bundle) state.SkipWithError(bundle.error().c_str());
        benchmark::DoNotOptimize(bundle);
    }
}
BENCHMARK(BM_BuildBundleAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
