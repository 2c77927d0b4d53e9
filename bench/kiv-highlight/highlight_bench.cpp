// Highlighting 1,000 lines of Python, warm, beside vscode-textmate's own time
// under node on the same lines (goal: at most 1.5 times node's time), and the
// highlighter's set-up on a fresh thread (goal: under 100 ms), alone and with
// the first highlighted line (the Python grammar loads then).
#include <benchmark/benchmark.h>

#include "../common/node_time.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kiv/highlight/highlighter.hpp"

namespace {

std::string python_code() {
    const char* block[] = {
        "import os, sys",
        "class Shape(Base):",
        "    \"\"\"A shape with an area.\"\"\"",
        "    def area(self, scale: float = 1.0) -> float:",
        "        squares = [i * i for i in range(10) if i % 2 == 0]",
        "        return f\"{self.name!r}: {sum(squares) * scale:.2f}\"  # formatted",
        "",
        "@staticmethod",
        "def helper(*args, **kwargs):",
        "    return {\"a\": 1.5e3, \"b\": None, \"c\": True, 'd': b'\\x00'}",
    };
    std::string code;
    for (int i = 0; i < 100; ++i)
        for (const char* line : block) {
            code += line;
            code += '\n';
        }
    code.pop_back();  // exactly 1,000 lines
    return code;
}

void BM_Highlight1000PythonLines(benchmark::State& state) {
    const auto h = kiv::highlight::load_highlighter();
    const std::string code = python_code();
    for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(kiv::highlight::highlight_code(h, "py", code));
    for (auto _ : state) benchmark::DoNotOptimize(kiv::highlight::highlight_code(h, "py", code));
}
BENCHMARK(BM_Highlight1000PythonLines)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_NodeTextmate1000PythonLines(benchmark::State& state) {
    kiv::bench::report_node_time(state, KIV_NODE, KIV_NODE_SCRIPT, python_code(), KIV_NODE_MODULES, "30");
}
BENCHMARK(BM_NodeTextmate1000PythonLines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Each load happens on a new thread, which has no highlighter yet.
template <bool kFirstLine>
void BM_SetUp(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = 0;
        std::thread([&seconds] {
            const auto start = std::chrono::steady_clock::now();
            const auto h = kiv::highlight::load_highlighter();
            if (kFirstLine)
                benchmark::DoNotOptimize(kiv::highlight::highlight_code(h, "py", "def f(x): return x"));
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }).join();
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_SetUp<false>)
    ->Name("BM_LoadHighlighter")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_SetUp<true>)
    ->Name("BM_LoadHighlighterAndFirstPythonLine")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
