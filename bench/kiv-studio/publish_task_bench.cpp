// Publishing as the publish task does it: the draft copied, the sealing handed
// to the worker thread and awaited, the package Base64-encoded for the save
// dialog, the summary and the record stored under "published" encoded; beside
// prepare_and_seal_package alone. For a paper with 20 MB of media and for one
// of 5,000 questions. Each round meets the paper's formulas as a first
// publication does: the kept conversions of the thread that converts are
// forgotten before it, outside the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <string>

#include <kiv/crypto/identity.hpp>
#include <kiv/crypto/kdf.hpp>
#include <kiv/crypto/random.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/math/convert.hpp>
#include <kiv/publish/prepare.hpp>

#include "publish/background.hpp"
#include "publish/publish_task.hpp"
#include "publish/published_record.hpp"

#include "../common/large_paper.hpp"
#include "../common/media_paper.hpp"

namespace {

using namespace kiv;
using Sealed = std::expected<publish::PublishedPackage, publish::PublishError>;

using bench::kMediaBytes;

const studio::PublishChoice kChoice{false, true, true};

// Runs `job` on the worker thread and waits for it.
template <class Job>
void on_worker(Job job) {
    std::promise<void> done;
    studio::run_on_worker([&done, &job] {
        job();
        done.set_value();
    });
    done.get_future().get();
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void publish_task_work(benchmark::State& state, const edit::Draft& draft) {
    // The highlighter and the formula converter load once per thread: here on
    // the worker, as for the program's first publication.
    on_worker([&draft] { (void)publish::content_entries(draft.paper, draft); });
    for (auto _ : state) {
        on_worker([] { math::forget_kept_conversions(); });
        const auto t0 = std::chrono::steady_clock::now();
        edit::Draft copy = draft;
        std::promise<Sealed> done;
        studio::run_on_worker([&done, copy] {
            done.set_value(publish::prepare_and_seal_package(
                bench::bench_teacher(), copy.paper, copy, studio::publish_mode(kChoice),
                studio::end_code_request(kChoice), crypto::kPackageKdf, crypto::os_random()));
        });
        Sealed sealed = done.get_future().get();
        if (!sealed) {
            state.SkipWithError(publish::fmt_publish_error(sealed.error()).c_str());
            return;
        }
        benchmark::DoNotOptimize(format::base64_encode(sealed->bytes));  // to the save dialog
        const auto summary = publish::published_summary(copy.paper, *sealed);
        const studio::PublishedRecord record{edit::export_stem(copy.paper) + ".kivpack", copy.paper.title,
                                             sealed->bytes};
        benchmark::DoNotOptimize(summary);
        benchmark::DoNotOptimize(studio::encode_published(record));
        state.SetIterationTime(seconds_since(t0));
    }
}

void prepare_and_seal_alone(benchmark::State& state, const edit::Draft& d) {
    (void)publish::content_entries(d.paper, d);
    for (auto _ : state) {
        math::forget_kept_conversions();
        const auto t0 = std::chrono::steady_clock::now();
        auto out = publish::prepare_and_seal_package(
            bench::bench_teacher(), d.paper, d, studio::publish_mode(kChoice),
            studio::end_code_request(kChoice), crypto::kPackageKdf, crypto::os_random());
        state.SetIterationTime(seconds_since(t0));
        benchmark::DoNotOptimize(out);
    }
}

void BM_PublishTaskWork20MB(benchmark::State& state) { publish_task_work(state, bench::media_draft()); }
BENCHMARK(BM_PublishTaskWork20MB)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PrepareAndSealPackageAlone20MB(benchmark::State& state) {
    prepare_and_seal_alone(state, bench::media_draft());
}
BENCHMARK(BM_PrepareAndSealPackageAlone20MB)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PublishTaskWork5000Questions(benchmark::State& state) { publish_task_work(state, bench::large_draft()); }
BENCHMARK(BM_PublishTaskWork5000Questions)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PrepareAndSealPackageAlone5000Questions(benchmark::State& state) {
    prepare_and_seal_alone(state, bench::large_draft());
}
BENCHMARK(BM_PrepareAndSealPackageAlone5000Questions)->Unit(benchmark::kMillisecond)->UseManualTime();

// The parts the task adds, one by one.
void BM_Base64Of20MB(benchmark::State& state) {
    const edit::Bytes bytes(kMediaBytes, 7);
    for (auto _ : state) benchmark::DoNotOptimize(format::base64_encode(bytes));
}
BENCHMARK(BM_Base64Of20MB)->Unit(benchmark::kMillisecond);

void BM_DraftCopy20MB(benchmark::State& state) {
    for (auto _ : state) {
        edit::Draft copy = bench::media_draft();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DraftCopy20MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
