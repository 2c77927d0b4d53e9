// Typing in the Write view of a 1,000-question paper: program time from the
// input event reaching the runtime to the patch handed to the host, with the
// validator's full check, the question list and the editor card drawn again.
// Reports the median and the 99th percentile of single keystrokes, in the
// program thread's own time (the manual time) and on the wall clock.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <kiv/edit/paper.hpp>
#include <kiv/ui/runtime.hpp>

#include "write/editor.hpp"
#include "write/question_list.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;
using namespace kiv::ui;

// A host that keeps only what the bench needs: the node of the first text
// block's field and the size of the last patch.
struct CountingHost : Host {
    std::uint64_t field = 0;
    std::size_t last_patch_ops = 0;
    void send_to_page(const std::string& message) override {
        const Json m = Json::parse(message);
        if (m["t"] != "patch") return;
        last_patch_ops = m["ops"].size();
        if (field) return;
        for (const auto& op : m["ops"])
            if (op[0] == "a" && op[2] == "id" && op[3] == "b-0") field = op[1];
    }
    void save_file(const std::string&, std::vector<std::uint8_t>,
                   std::function<void(SaveOutcome)> done) override {
        done(SaveOutcome::Cancelled);
    }
};

// 1,000 questions in ten themes, as a teacher writes them: a statement, four
// answers with explanations, a rule and a level; every tenth statement holds
// a formula and every twentieth a code block.
edit::Draft thousand_questions(bool formulas = true) {
    edit::Draft d = edit::new_paper("Physics, term 2", "en");
    auto& p = d.paper;
    p.questions.clear();
    p.themes.clear();
    for (int t = 0; t < 10; ++t)
        p.themes.push_back(
            {"t" + std::to_string(t), "Theme " + std::to_string(t), "Chapter " + std::to_string(t), ""});
    for (int i = 0; i < 1000; ++i) {
        format::Question q;
        q.id = "q" + std::to_string(i + 1);
        q.theme_id = "t" + std::to_string(i / 100);
        std::string statement = "A ball of mass " + std::to_string(i % 7 + 1) +
                                " kg falls from a height of 10 m. Which speed does it reach on the ground?";
        if (formulas && i % 10 == 0) statement += " Use $v = \\sqrt{2gh}$.";
        q.blocks = {format::TextBlock{statement}};
        if (i % 20 == 0)
            q.blocks.push_back(format::CodeBlock{"python", {}, "v = (2 * g * h) ** 0.5\nprint(v)"});
        for (int k = 0; k < 4; ++k) {
            edit::add_option(q);
            q.options.back().text = std::to_string(10 + k * 3 + i % 5) + " m/s";
            q.options.back().explanation = "Energy is conserved: option " + std::to_string(k + 1) + ".";
        }
        q.options[2].correct = true;
        q.rule = "Potential energy becomes kinetic energy.";
        q.review = "Chapter on energy";
        q.level = static_cast<std::uint8_t>(1 + i % 5);
        p.questions.push_back(std::move(q));
    }
    // The one being typed into is short, so each character shows in its
    // summary in the list and the patch carries that one text.
    p.questions[0].blocks = {format::TextBlock{"Which speed?"}};
    return d;
}

edit::Draft bench_draft;

// Time spent by this thread, the one the whole program runs on: a loaded
// machine stretches the wall clock but not this.
double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Node bench_root() {
    auto work = use_signal(new_work_state(bench_draft, {}));
    auto recording = use_signal(false);
    auto notice = use_signal(std::optional<std::string>());
    auto phone = use_signal(false);
    auto dark = use_signal(true);
    return EditorWorkspace(work, texts_for(Lang::En), recording, notice, phone, dark, nullptr);
}

void TypeOneCharacter(benchmark::State& state) {
    bench_draft = thousand_questions();
    CountingHost host;
    Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    std::string typed = std::get<format::TextBlock>(bench_draft.paper.questions[0].blocks[0]).text;
    std::vector<double> ms, wall_ms;
    std::uint64_t seq = 0;
    for (auto _ : state) {
        typed += 'a';
        const Json event = {{"t", "event"},           {"id", host.field}, {"type", "input"},
                            {"gen", rt.generation()}, {"seq", ++seq},     {"value", typed}};
        const std::string message = event.dump();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_seconds();
        rt.page_message(message);
        rt.flush();
        const double s = thread_seconds() - c0;
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
        wall_ms.push_back(std::chrono::duration<double>(t1 - t0).count() * 1000.0);
    }
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto p99 = [](const std::vector<double>& v) {
        return v[std::min(v.size() - 1, v.size() * 99 / 100)];
    };
    state.counters["median_ms"] = median(ms);
    state.counters["p99_ms"] = p99(ms);
    state.counters["wall_median_ms"] = median(wall_ms);
    state.counters["wall_p99_ms"] = p99(wall_ms);
    state.counters["patch_ops"] = static_cast<double>(host.last_patch_ops);
}
BENCHMARK(TypeOneCharacter)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// The part of a keystroke that the validator takes.
void FullCheck(benchmark::State& state) {
    const auto work = new_work_state(thousand_questions(), {});
    for (auto _ : state) benchmark::DoNotOptimize(work.collect_issues());
}
BENCHMARK(FullCheck)->Unit(benchmark::kMillisecond);

void FullCheckNoFormula(benchmark::State& state) {
    const auto work = new_work_state(thousand_questions(false), {});
    for (auto _ : state) benchmark::DoNotOptimize(work.collect_issues());
}
BENCHMARK(FullCheckNoFormula)->Unit(benchmark::kMillisecond);

void DrawOnly(benchmark::State& state) {
    bench_draft = thousand_questions();
    CountingHost host;
    Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    const auto work = new_work_state(bench_draft, {});
    const auto issues = work.collect_issues();
    auto s = make_signal(work);
    for (auto _ : state) benchmark::DoNotOptimize(QuestionList(s, work, issues, texts_for(Lang::En)));
}
BENCHMARK(DrawOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
