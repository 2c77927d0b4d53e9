// A class dropped on the Correct view as the window hands it over: the page's
// list of names, then one message per file (its bytes in Base64, as the page
// reads them), then the end; timed from the first message to the class report
// drawn and its patch sent, through the real listener, intake, worker threads,
// analysis and report. Beside it, open_copy of the same copies one after the
// other plus one analyse_class: the work the drop cannot avoid. A 100-question
// paper, 300 and 2,000 copies. Also the same class given while the identity
// was locked, timed from the unlock to the report drawn, with the time the
// window's thread spent in the unlock's own turn.
#include <benchmark/benchmark.h>

#include <glib.h>
#include <sys/resource.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <kiv/demo/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/ui/host.hpp>
#include <kiv/ui/runtime.hpp>

#include "correct/class_analysis.hpp"
#include "correct/correct_view.hpp"
#include "files/drop_paste.hpp"
#include "state/work_state.hpp"

#include "../common/sealed_class.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

struct CountingHost : ui::Host {
    std::size_t patch_bytes = 0;
    std::optional<std::uint64_t> listener;
    void send_to_page(const std::string& message) override {
        if (message.find("\"patch\"") != std::string::npos) patch_bytes += message.size();
        if (!listener && message.find("dragover") != std::string::npos)
            listener = nlohmann::json::parse(message)["id"].get<std::uint64_t>();
    }
    void save_file(const std::string&, std::vector<std::uint8_t>,
                   std::function<void(ui::SaveOutcome)> done) override {
        done(ui::SaveOutcome::Cancelled);
    }
};

std::optional<ui::Signal<CorrectionSet>> bench_correction;
std::optional<ui::Signal<IdentityHandle>> bench_identity;
std::optional<ui::Signal<WorkState>> bench_work;

IdentityHandle demo_identity() {
    return std::make_shared<const crypto::TeacherIdentity>(demo::public_demo_identity());
}

// The studio's root reduced to the correction: the page-wide listener, the
// shared analysis, the Correct view.
ui::Node bench_root() {
    auto ready = ui::use_signal(true);
    auto lang = ui::use_signal(false);
    auto work = ui::use_signal(new_work_state(edit::new_paper("", ""), {}));
    auto notice = ui::use_signal(Notice{});
    auto identity = ui::use_signal(demo_identity());
    auto correction = ui::use_signal(CorrectionSet{});
    auto kept = ui::use_signal(std::optional<CorrectionSet>{});
    auto published = ui::use_signal(PublicationHandle{});
    auto analysis = use_class_analysis(correction, work);
    ui::use_task(&listen_drops_and_pastes, ready, lang, work, notice, identity, correction, kept);
    bench_correction = correction;
    bench_identity = identity;
    bench_work = work;
    if (work.get().view != View::Correct) return ui::empty();
    return ui::component(&CorrectSpace, CorrectSpaceProps{correction, identity, published, analysis, notice,
                                                          &texts_for(Lang::En), Lang::En});
}

// The page messages of one drop of the package and the class, made once.
std::vector<std::string> drop_messages(const bench::SealedClass& c, std::uint64_t listener) {
    auto message = [&](nlohmann::json value) {
        return nlohmann::json{{"t", "msg"}, {"id", listener}, {"value", std::move(value)}}.dump();
    };
    nlohmann::json names = nlohmann::json::array({c.package_name});
    for (const auto& [name, bytes] : c.copies) names.push_back(name);
    std::vector<std::string> out{
        message(nlohmann::json::array({std::string("\0files", 6), names})),
        message(nlohmann::json::array({c.package_name, format::base64_encode(c.package)}))};
    for (const auto& [name, bytes] : c.copies)
        out.push_back(message(nlohmann::json::array({name, format::base64_encode(bytes)})));
    out.push_back(message(nlohmann::json::array({std::string("\0end", 4), ""})));
    return out;
}

void BM_DropClassToReportDrawn(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const bench::SealedClass& c = bench::sealed_class(n);
    CountingHost host;
    ui::Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    const std::vector<std::string> messages = drop_messages(c, *host.listener);
    std::size_t analyses = 0;
    std::size_t reports = 0;
    std::size_t patch_bytes = 0;
    for (auto _ : state) {
        bench_correction->set(CorrectionSet{});
        rt.flush();
        const CorrectionWorkCounts before = correction_work_counts();
        host.patch_bytes = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& m : messages) rt.page_message(m);
        while (bench_correction->peek().copies.size() < n) g_main_context_iteration(nullptr, TRUE);
        rt.flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        analyses = correction_work_counts().analyses - before.analyses;
        reports = correction_work_counts().reports - before.reports;
        patch_bytes = host.patch_bytes;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["analyses"] = static_cast<double>(analyses);
    state.counters["reports"] = static_cast<double>(reports);
    state.counters["patch_kB"] = static_cast<double>(patch_bytes) / 1000.0;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DropClassToReportDrawn)
    ->Arg(bench::kClassCopies)
    ->Arg(bench::kLargeClassCopies)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_UnlockWithClassWaitingToReportDrawn(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const bench::SealedClass& c = bench::sealed_class(n);
    CorrectionSet waiting;
    waiting.waiting.push_back(WaitingFile{c.package_name, c.package});
    for (const auto& [name, bytes] : c.copies) waiting.waiting.push_back(WaitingFile{name, bytes});
    CountingHost host;
    ui::Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    bench_work->update([](WorkState& w) { w.view = View::Correct; });  // where the files wait
    std::size_t analyses = 0;
    std::size_t reports = 0;
    double unlock_turn = 0;
    for (auto _ : state) {
        bench_identity->set(nullptr);
        bench_correction->set(waiting);
        rt.flush();
        const CorrectionWorkCounts before = correction_work_counts();
        const auto t0 = std::chrono::steady_clock::now();
        bench_identity->set(demo_identity());
        rt.flush();
        unlock_turn = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        while (bench_correction->peek().copies.size() < n) g_main_context_iteration(nullptr, TRUE);
        rt.flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        analyses = correction_work_counts().analyses - before.analyses;
        reports = correction_work_counts().reports - before.reports;
    }
    state.counters["analyses"] = static_cast<double>(analyses);
    state.counters["reports"] = static_cast<double>(reports);
    state.counters["unlock_turn_ms"] = unlock_turn * 1000.0;
}
BENCHMARK(BM_UnlockWithClassWaitingToReportDrawn)
    ->Arg(bench::kClassCopies)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenCopiesAndAnalyseAlone(benchmark::State& state) {
    bench::time_open_copies_and_analyse(state, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_OpenCopiesAndAnalyseAlone)
    ->Arg(bench::kClassCopies)
    ->Arg(bench::kLargeClassCopies)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
