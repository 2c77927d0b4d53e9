// Converting 200 distinct formulas cold with temml in JavaScriptCore, beside
// node running temml on the same 200 formulas in one process (goal: at most
// 1.5 times node's time); and the same formulas answered from the kept ones. The node figure is node's own mean round, reported as
// the manual time of its benchmark.
#include <benchmark/benchmark.h>

#include "../common/node_time.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kiv/js/context.hpp"
#include "kiv/math/convert.hpp"

namespace kiv::js::embedded {
std::span<const std::uint8_t> temml_bundle();
}

namespace {

// 200 distinct formulas of the kinds papers hold, every fourth one displayed.
std::vector<std::pair<std::string, bool>> formulas() {
    const char* templates[] = {
        "\\frac{a_{%d}}{b^{%d}} + \\sqrt{x_%d}",
        "\\sum_{i=1}^{%d} i^2 = \\frac{n(n+1)(2n+1)}{6}",
        "\\int_0^{%d} e^{-x^2}\\,dx",
        "\\begin{pmatrix} %d & 1 \\\\ 0 & %d \\end{pmatrix}",
        "\\lim_{n \\to \\infty} \\left(1 + \\frac{1}{n}\\right)^{%d n}",
        "f(x) = %d x^3 - \\sin(x) + \\log_2 x",
        "\\forall \\epsilon > 0, \\exists \\delta_{%d} > 0",
        "P(A \\mid B) = \\frac{P(B \\mid A) P(A)}{P(B)} + %d",
    };
    std::vector<std::pair<std::string, bool>> out;
    for (int i = 0; i < 200; ++i) {
        char buf[256];
        std::snprintf(buf, sizeof buf, templates[i % 8], i, i, i);
        out.emplace_back(buf, i % 4 == 0);
    }
    return out;
}

std::vector<std::string> texts_of(const std::vector<std::pair<std::string, bool>>& fs) {
    std::vector<std::string> texts;
    for (const auto& [latex, display] : fs)
        texts.push_back(display ? "$$" + latex + "$$" : "$" + latex + "$");
    return texts;
}

// Cold: before each timed round the thread's kept answers are forgotten, so
// every formula goes to the converter, as in a first validation or a first
// publication of a paper; "converted" counts the formulas the converter got
// per round (200 when cold).
template <class Round>
void time_cold_rounds(benchmark::State& state, Round round) {
    std::size_t converted = 0;
    for (auto _ : state) {
        kiv::math::forget_kept_conversions();
        const std::size_t before = kiv::math::formulas_converted();
        const auto t0 = std::chrono::steady_clock::now();
        round();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        converted = kiv::math::formulas_converted() - before;
    }
    state.counters["converted"] = static_cast<double>(converted);
}

void BM_RenderFormulas200(benchmark::State& state) {
    const auto texts = texts_of(formulas());
    time_cold_rounds(state, [&] { benchmark::DoNotOptimize(kiv::math::render_formulas(texts)); });
}
BENCHMARK(BM_RenderFormulas200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LatexToMathmlOneByOne200(benchmark::State& state) {
    const auto fs = formulas();
    time_cold_rounds(state, [&] {
        for (const auto& [latex, display] : fs) benchmark::DoNotOptimize(kiv::math::latex_to_mathml(latex, display));
    });
}
BENCHMARK(BM_LatexToMathmlOneByOne200)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same 200 formulas met again, as the validator and the preview meet the
// paper's formulas at every keystroke: all answered from the kept answers,
// filled before the timed loop ("converted" stays 0).
void BM_RenderFormulas200Kept(benchmark::State& state) {
    const auto texts = texts_of(formulas());
    (void)kiv::math::render_formulas(texts);
    const std::size_t before = kiv::math::formulas_converted();
    for (auto _ : state) benchmark::DoNotOptimize(kiv::math::render_formulas(texts));
    state.counters["converted"] = static_cast<double>(kiv::math::formulas_converted() - before);
}
BENCHMARK(BM_RenderFormulas200Kept)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The converter's script alone (temml in JavaScriptCore and the crossing of
// the answers), without splitting texts or sanitising: the engine's share.
void BM_TemmlScriptOnly200(benchmark::State& state) {
    const auto bundle = kiv::js::embedded::temml_bundle();
    auto ctx = kiv::js::Context::create(
        std::string_view(reinterpret_cast<const char*>(bundle.data()), bundle.size()), "temml-bundle.js");
    if (!ctx) {
        state.SkipWithError("the script does not load");
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [latex, display] : formulas()) list.push_back({{"latex", latex}, {"display", display}});
    for (auto _ : state) benchmark::DoNotOptimize(ctx->call_for_strings("kivTemml.convert", list));
}
BENCHMARK(BM_TemmlScriptOnly200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NodeTemml200(benchmark::State& state) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [latex, display] : formulas()) list.push_back({{"latex", latex}, {"display", display}});
    kiv::bench::report_node_time(state, KIV_NODE, KIV_NODE_SCRIPT, list.dump(), "", "200");
}
BENCHMARK(BM_NodeTemml200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
