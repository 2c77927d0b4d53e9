// 300 sealed copies dropped on the correction at once (the intake opens each
// with the identity and checks it is not already in) and the class analysed,
// beside open_copy of the same 300 files and analyse_class alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <kiv/analysis/analysis.hpp>
#include <kiv/crypto/copy.hpp>
#include <kiv/demo/bundle.hpp>

#include "correct/intake.hpp"

#include "../common/sealed_class.hpp"

namespace {

using namespace kiv;

void BM_Intake300CopiesAndAnalyse(benchmark::State& state) {
    const bench::SealedClass& c = bench::sealed_class();
    const crypto::TeacherIdentity identity = demo::public_demo_identity();
    for (auto _ : state) {
        studio::CorrectionSet set;
        studio::add_correction_file(set, c.bundle.package_name, c.bundle.package, &identity);
        for (std::size_t i = 0; i < c.copies.size(); ++i)
            studio::add_correction_file(set, std::to_string(i) + ".kivres", c.copies[i], &identity);
        std::vector<analysis::CopyView> views;
        for (const auto& copy : set.copies) views.push_back({&copy.record, copy.receipt});
        benchmark::DoNotOptimize(
            analysis::analyse_class(set.package->paper, set.package->package_id, views, set.decisions));
    }
}
BENCHMARK(BM_Intake300CopiesAndAnalyse)->Unit(benchmark::kMillisecond);

void BM_OpenCopy300AndAnalyseAlone(benchmark::State& state) {
    bench::time_open_copies_and_analyse(state);
}
BENCHMARK(BM_OpenCopy300AndAnalyseAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
