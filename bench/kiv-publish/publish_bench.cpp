// Publishing a paper with 20 MB of media: prepare_and_seal_package (validator,
// media entries, code highlighting, formulas, codes, sealing, header read back)
// beside seal_package alone over the entries it prepared, with the same
// package settings and opening code; and the same two for a paper of 5,000
// questions. Each round of prepare_and_seal_package meets the paper's formulas
// as a first publication does: the kept conversions are forgotten before it,
// outside the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/math/convert.hpp"
#include "kiv/publish/prepare.hpp"

#include "../common/large_paper.hpp"
#include "../common/media_paper.hpp"

namespace {

using namespace kiv;

using bench::kMediaBytes;

void prepare_and_seal(benchmark::State& state, const edit::Draft& d) {
    (void)publish::content_entries(d.paper, d);  // the highlighter and formula engines load once per thread
    for (auto _ : state) {
        math::forget_kept_conversions();
        const auto t0 = std::chrono::steady_clock::now();
        auto out = publish::prepare_and_seal_package(
            bench::bench_teacher(), d.paper, d, publish::PublishMode::ExamWithCode, publish::EndCode::Without,
            crypto::kPackageKdf, crypto::os_random());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!out) state.SkipWithError(publish::fmt_publish_error(out.error()).c_str());
        benchmark::DoNotOptimize(out);
    }
}

void seal_alone(benchmark::State& state, const edit::Draft& d) {
    const std::vector<publish::PackageEntry> content = *publish::content_entries(d.paper, d);
    const std::vector<publish::PackageEntry> answers = publish::answer_key_formula_entries(d.paper);
    const std::string code = crypto::new_code(crypto::os_random());
    for (auto _ : state) {
        crypto::PackageOptions options;
        options.opening = crypto::Opening::code(code);
        options.kdf_params = crypto::kPackageKdf;
        auto out = crypto::seal_package(bench::bench_teacher(), d.paper, content, answers, options,
                                        crypto::os_random());
        benchmark::DoNotOptimize(out);
    }
}

void BM_PrepareAndSealPackage20MB(benchmark::State& state) {
    prepare_and_seal(state, bench::media_draft());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_PrepareAndSealPackage20MB)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SealPackageAlone20MB(benchmark::State& state) {
    seal_alone(state, bench::media_draft());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_SealPackageAlone20MB)->Unit(benchmark::kMillisecond);

void BM_PrepareAndSealPackage5000Questions(benchmark::State& state) {
    prepare_and_seal(state, bench::large_draft());
}
BENCHMARK(BM_PrepareAndSealPackage5000Questions)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SealPackageAlone5000Questions(benchmark::State& state) { seal_alone(state, bench::large_draft()); }
BENCHMARK(BM_SealPackageAlone5000Questions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
