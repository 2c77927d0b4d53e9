// The page channel's JSON with a 27 MB text (20 MB of bytes in Base64), as
// the runtime reads and writes it, beside nlohmann's general code.
#include <benchmark/benchmark.h>

#include <string>

#include "message_json.hpp"

namespace {

using kiv::ui::detail::Json;

const std::string& long_value() {
    static const std::string v = [] {
        // The Base64 length of 20 MiB: 20,971,520 bytes make 6,990,507 groups of three, the last
        // one padded, at four characters each.
        std::string s(27962028, 'A');
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // 7919 is odd, so the index passes through all 64 letters before repeating: 0, 47, 30 and
        // so on, giving "Ave".
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = alphabet[(i * 7919) % 64];
        return s;
    }();
    return v;
}

const Json& store_message() {
    static const Json m{{"t", "send"}, {"id", 9}, {"value", Json::array({"current", long_value()})}};
    return m;
}

const std::string& answer_text() {
    static const std::string t = Json{{"t", "done"}, {"id", 3}, {"ok", true}, {"value", long_value()}}.dump();
    return t;
}

void BM_WriteMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kiv::ui::detail::dump_message(store_message()));
}
BENCHMARK(BM_WriteMessage)->Unit(benchmark::kMillisecond);

void BM_WriteMessageGeneral(benchmark::State& state) {
    // Compact output (-1), with invalid UTF-8 replaced where the default handler would throw.
    for (auto _ : state)
        benchmark::DoNotOptimize(store_message().dump(-1, ' ', false, Json::error_handler_t::replace));
}
BENCHMARK(BM_WriteMessageGeneral)->Unit(benchmark::kMillisecond);

void BM_ReadMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kiv::ui::detail::parse_message(answer_text()));
}
BENCHMARK(BM_ReadMessage)->Unit(benchmark::kMillisecond);

void BM_ReadMessageGeneral(benchmark::State& state) {
    // The null callback keeps every value, and the final false makes a syntax error return a
    // discarded value instead of throwing.
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(answer_text().begin(), answer_text().end(), nullptr, false));
}
BENCHMARK(BM_ReadMessageGeneral)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
