// Publishing a paper with 20 MB of media as the publish task does it: the
// draft copied, the sealing handed to the worker thread and awaited, the
// package Base64-encoded for the save dialog, the summary and the record
// stored under "published" encoded; beside prepare_and_seal_package alone.
#include <benchmark/benchmark.h>

#include <future>
#include <string>

#include <kiv/crypto/identity.hpp>
#include <kiv/crypto/kdf.hpp>
#include <kiv/crypto/random.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/publish/prepare.hpp>

#include "publish/background.hpp"
#include "publish/publish_task.hpp"
#include "publish/published_record.hpp"

#include "../common/media_paper.hpp"

namespace {

using namespace kiv;
using Sealed = std::expected<publish::PublishedPackage, publish::PublishError>;

using bench::kMediaBytes;

const studio::PublishChoice kChoice{false, true, true};

// The highlighter and the formula converter load once per thread: on the
// worker for the task, on the bench's thread for the library alone.
void warm_up_worker() {
    std::promise<void> done;
    studio::run_on_worker([&done] {
        (void)publish::content_entries(bench::media_draft().paper, bench::media_draft());
        done.set_value();
    });
    done.get_future().get();
}

void BM_PublishTaskWork20MB(benchmark::State& state) {
    warm_up_worker();
    for (auto _ : state) {
        edit::Draft copy = bench::media_draft();
        std::promise<Sealed> done;
        studio::run_on_worker([&done, copy] {
            done.set_value(publish::prepare_and_seal_package(
                bench::bench_teacher(), copy.paper, copy, studio::publish_mode(kChoice),
                studio::end_code_request(kChoice), crypto::kPackageKdf, crypto::os_random()));
        });
        Sealed sealed = done.get_future().get();
        if (!sealed) state.SkipWithError(publish::fmt_publish_error(sealed.error()).c_str());
        benchmark::DoNotOptimize(format::base64_encode(sealed->bytes));  // to the save dialog
        const auto summary = publish::published_summary(copy.paper, *sealed);
        const studio::PublishedRecord record{edit::export_stem(copy.paper) + ".kivpack", copy.paper.title,
                                             sealed->bytes};
        benchmark::DoNotOptimize(summary);
        benchmark::DoNotOptimize(studio::encode_published(record));
    }
}
BENCHMARK(BM_PublishTaskWork20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrepareAndSealPackageAlone20MB(benchmark::State& state) {
    const edit::Draft& d = bench::media_draft();
    (void)publish::content_entries(d.paper, d);
    for (auto _ : state) {
        auto out = publish::prepare_and_seal_package(
            bench::bench_teacher(), d.paper, d, studio::publish_mode(kChoice),
            studio::end_code_request(kChoice), crypto::kPackageKdf, crypto::os_random());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PrepareAndSealPackageAlone20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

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
