// The class report of 300 copies of a 100-question paper: drawn and sent
// after the opened class is given in one change (analysis, report, diff,
// patch), and its drawing alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <kiv/analysis/analysis.hpp>
#include <kiv/crypto/copy.hpp>
#include <kiv/demo/bundle.hpp>
#include <kiv/ui/host.hpp>
#include <kiv/ui/runtime.hpp>

#include "correct/class_report.hpp"
#include "correct/correct_view.hpp"

#include "../common/sealed_class.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

struct CountingHost : ui::Host {
    std::size_t patch_bytes = 0;
    void send_to_page(const std::string& message) override {
        if (message.find("\"patch\"") != std::string::npos) patch_bytes = message.size();
    }
    void save_file(const std::string&, std::vector<std::uint8_t>,
                   std::function<void(ui::SaveOutcome)> done) override {
        done(ui::SaveOutcome::Cancelled);
    }
};

std::optional<ui::Signal<CorrectionSet>> bench_correction;

ui::Node bench_root() {
    auto correction = ui::use_signal(CorrectionSet{});
    auto identity = ui::use_signal(
        IdentityHandle(std::make_shared<const crypto::TeacherIdentity>(demo::public_demo_identity())));
    auto published = ui::use_signal(PublicationHandle{});
    auto notice = ui::use_signal(Notice{});
    auto analysis = ui::use_memo([correction] { return compute_class_analysis(correction.get()); });
    bench_correction = correction;
    return ui::component(&CorrectSpace, CorrectSpaceProps{correction, identity, published, analysis, notice,
                                                          &texts_for(Lang::En), Lang::En});
}

// The opened class given to the correction in one change, to the report
// drawn and its patch sent: the analysis, the report and the diff, without
// the intake (opened before the timed part; the drop is timed whole in the
// correction benchmark).
CorrectionSet opened_class() {
    const bench::SealedClass& c = bench::sealed_class();
    const crypto::TeacherIdentity identity = demo::public_demo_identity();
    CorrectionSet set;
    add_correction_file(set, c.package_name, c.package, &identity);
    for (const auto& [name, bytes] : c.copies) add_correction_file(set, name, bytes, &identity);
    return set;
}

void BM_OpenedClassToReportSent(benchmark::State& state) {
    const CorrectionSet opened = opened_class();
    CountingHost host;
    ui::Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    for (auto _ : state) {
        bench_correction->set(CorrectionSet{});
        rt.flush();
        CorrectionSet given = opened;
        const auto t0 = std::chrono::steady_clock::now();
        bench_correction->set(std::move(given));
        rt.flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["patch_kB"] = static_cast<double>(host.patch_bytes) / 1000.0;
}
BENCHMARK(BM_OpenedClassToReportSent)->UseManualTime()->Unit(benchmark::kMillisecond);

// The report's own drawing of the analysed class, without intake nor patch.
void BM_ClassReportAlone(benchmark::State& state) {
    const CorrectionSet set = opened_class();
    std::vector<analysis::CopyView> views;
    for (const auto& copy : set.copies) views.push_back({&copy.record, copy.receipt});
    const auto a = std::make_shared<const AnalysedClass>(AnalysedClass{
        analysis::analyse_class(set.package->paper, set.package->package_id, views, {}), set.package->paper});
    for (auto _ : state)
        benchmark::DoNotOptimize(class_report(a, texts_for(Lang::En), [](const ReportAction&) {}));
}
BENCHMARK(BM_ClassReportAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
