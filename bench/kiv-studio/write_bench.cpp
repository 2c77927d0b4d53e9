// Typing in the Write view of a 1,000- and a 5,000-question paper: program
// time from the input event reaching the runtime to the patch handed to the
// host, with the validator's kept findings brought up to date, the question
// list, the editor card and the preview drawn again.
// Reports the median and the 99th percentile of single keystrokes, in the
// program thread's own time (the manual time) and on the wall clock.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/lint/full_check.hpp>
#include <kiv/lint/kept_check.hpp>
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
edit::Draft many_questions(int n, bool formulas = true) {
    edit::Draft d = edit::new_paper("Physics, term 2", "en");
    auto& p = d.paper;
    p.questions.clear();
    p.themes.clear();
    for (int t = 0; t < 10; ++t)
        p.themes.push_back(
            {"t" + std::to_string(t), "Theme " + std::to_string(t), "Chapter " + std::to_string(t), ""});
    for (int i = 0; i < n; ++i) {
        format::Question q;
        q.id = "q" + std::to_string(i + 1);
        q.theme_id = "t" + std::to_string(i * 10 / n);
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

// Time spent by this thread, the one the whole program runs on: a loaded
// machine stretches the wall clock but not this.
double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The Write view's signals, made at the root's one drawing; the paper is set
// once before the timed loop (a signal's first value is made at every drawing
// of its component, so the root reads none of them).
struct BenchSignals {
    Signal<WorkState> work;
    Signal<bool> recording, phone, dark;
    Signal<std::optional<std::string>> notice;
    bool operator==(const BenchSignals&) const = default;
};
std::optional<BenchSignals> bench_signals;

Node write_view(const BenchSignals& s) {
    return EditorWorkspace(s.work, texts_for(Lang::En), s.recording, s.notice, s.phone, s.dark, nullptr);
}

Node bench_root() {
    BenchSignals s{use_signal(WorkState{}), use_signal(false), use_signal(false), use_signal(true),
                   use_signal(std::optional<std::string>())};
    bench_signals = s;
    return component(&write_view, s);
}

void TypeOneCharacter(benchmark::State& state) {
    const edit::Draft draft = many_questions(static_cast<int>(state.range(0)));
    CountingHost host;
    Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    bench_signals->work.set(new_work_state(draft, {}));
    rt.flush();
    std::string typed = std::get<format::TextBlock>(draft.paper.questions[0].blocks[0]).text;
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
BENCHMARK(TypeOneCharacter)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// What a keystroke paid for the validator before its findings were kept:
// the full check of the whole paper.
void FullCheck(benchmark::State& state) {
    const auto draft = many_questions(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(lint::full_check(draft));
}
BENCHMARK(FullCheck)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// What it pays now: the kept check brought up to date after one character
// typed into one statement.
void KeptCheckOneCharacter(benchmark::State& state) {
    auto draft = many_questions(static_cast<int>(state.range(0)));
    lint::KeptCheck kept;
    kept.refresh(draft);
    auto& typed = std::get<format::TextBlock>(draft.paper.questions[0].blocks[0]).text;
    for (auto _ : state) {
        typed += 'a';
        kept.refresh(draft, lint::QuestionChange::only(0));
    }
}
BENCHMARK(KeptCheckOneCharacter)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// What the autosave does on the window's thread every period while the
// teacher types: the draft's bundle and its Base64.
void AutosaveOfTheDraft(benchmark::State& state) {
    const auto draft = many_questions(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(format::base64_encode(edit::write_zuvz(draft).value()));
}
BENCHMARK(AutosaveOfTheDraft)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A copy of the whole draft, as a task that takes the paper off the window's
// thread (the autosave's bundle, the sealing) makes it; typing makes none.
void CopyOfTheDraft(benchmark::State& state) {
    const auto draft = many_questions(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        edit::Draft copy = draft;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(CopyOfTheDraft)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
