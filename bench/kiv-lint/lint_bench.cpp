// The validator on a 1,000-question paper without formulas, beside reading the
// same paper's text; and the cost of the formula checks per formula.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "kiv/edit/draft.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/writer.hpp"
#include "kiv/lint/formulas.hpp"
#include "kiv/lint/full_check.hpp"
#include "kiv/lint/lint.hpp"

namespace {

using namespace kiv::format;

// Realistic shape, no "$": 20 themes, statements of a few lines, code in half
// the questions, a picture in a tenth, four explained options, rule, review.
kiv::edit::Draft generated_draft() {
    kiv::edit::Draft d;
    Paper& p = d.paper;
    p.title = "Generated paper";
    p.description = "One thousand questions for the benchmark";
    p.lang = "en";
    p.duration = 120;
    for (int t = 0; t < 20; ++t) {
        const std::string id = "theme-" + std::to_string(t);
        // Odd themes name a chapter and even ones leave it empty, so the checks meet both cases.
        p.themes.push_back(Theme{id, "Theme number " + std::to_string(t) + " · révision",
                                 t % 2 ? "Chapter " + std::to_string(t) : "", "Notes for the teacher."});
    }
    for (int i = 0; i < 1000; ++i) {
        Question q;
        q.id = "q" + std::to_string(i + 1);
        q.theme_id = "theme-" + std::to_string(i % 20);
        q.level = static_cast<std::uint8_t>(i % 6);
        q.seconds = (i % 3 == 0) ? 45 : 0;
        q.blocks.push_back(TextBlock{
            "Consider the following situation, described in some detail so that the statement has a "
            "realistic "
            "length for an examination question (number " +
            std::to_string(i) +
            ").\nWhich of the options below is not correct? Take care with the **emphasised** words.\n"
            "Une phrase en français, avec des accents : élève, théorème, à côté."});
        if (i % 2 == 0) {
            q.blocks.push_back(CodeBlock{
                "python", {2, 3}, "def area(r):\n    pi = 3.14159\n    return pi * r * r\n\nprint(area(2))"});
            q.blocks.push_back(TextBlock{"What does the program print?"});
        }
        // A hundred questions get a picture. The text beside it is empty when i is also a multiple
        // of 20, which is half of them.
        if (i % 10 == 0) {
            const std::string path = "media/figure-" + std::to_string(i) + ".png";
            q.blocks.push_back(MediaBlock{path, i % 20 ? "A figure" : "", MediaKind::Image});
            // The bytes are stored under the same path that the block names, so the reference
            // finds its media in the draft. They repeat one value, i cut to eight bits: question
            // q301 has i = 300 and is filled with 44.
            d.media[path] = kiv::edit::Bytes(2000, static_cast<std::uint8_t>(i));
        }
        for (int o = 0; o < 4; ++o) {
            AnswerOption opt;
            opt.id = q.id + "-o" + std::to_string(o + 1);
            opt.text = "Option " + std::to_string(o + 1) + ": a plausible answer of moderate length";
            // Multiples of seven have no explanations. Together with the rules and reviews left
            // out below, this gives the validator incomplete questions as well as full ones.
            if (i % 7 != 0) opt.explanation = "Because the course explains it.";
            // The third option is also correct when i is a multiple of five, so 200 questions have
            // two correct options.
            opt.correct = (o == 0) || (i % 5 == 0 && o == 2);
            q.options.push_back(std::move(opt));
        }
        if (i % 4 != 0) q.rule = "Remember the rule of this question.";
        if (i % 3 == 0) q.review = "Section " + std::to_string(i % 9);
        p.questions.push_back(std::move(q));
    }
    return d;
}

const kiv::edit::Draft& draft() {
    // The draft is built at the first call and shared by the benchmarks, so reading, linting and
    // the full check work on the same paper.
    static const kiv::edit::Draft d = generated_draft();
    return d;
}

void BM_ReadPaperText(benchmark::State& state) {
    // The text is serialized before the loop, so the timing covers the reading alone.
    const std::string text = serialize_paper(draft().paper);
    for (auto _ : state) benchmark::DoNotOptimize(parse_paper(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPaperText)->Unit(benchmark::kMillisecond);

void BM_LintPaper(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kiv::lint::lint_paper(draft().paper));
    // The findings are counted in a separate run after the loop, which leaves the measured time
    // untouched.
    state.counters["findings"] = static_cast<double>(kiv::lint::lint_paper(draft().paper).size());
}
BENCHMARK(BM_LintPaper)->Unit(benchmark::kMillisecond);

void BM_FullCheck(benchmark::State& state) {
    // The full check receives the whole draft, media included, where lint_paper is given just the
    // paper.
    for (auto _ : state) benchmark::DoNotOptimize(kiv::lint::full_check(draft()));
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond);

// Both side by side in every iteration, so that the load of the machine
// weighs on both alike: the counters give each one's time and their ratio.
void BM_LintAgainstRead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string text = serialize_paper(draft().paper);
    // The braces start the three totals at zero. Without them the durations would hold
    // indeterminate values when the first iteration adds to them.
    Clock::duration read{}, lint{}, full{};
    for (auto _ : state) {
        // Four clock readings cut the iteration into three adjoining stretches, with the end of
        // one serving as the start of the next. Each result is a temporary destroyed before the
        // next reading, so its release counts in its own stretch.
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(parse_paper(text));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(kiv::lint::lint_paper(draft().paper));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(kiv::lint::full_check(draft()));
        const auto t3 = Clock::now();
        read += t1 - t0;
        lint += t2 - t1;
        full += t3 - t2;
    }
    const auto ms = [&](Clock::duration d) {
        // Dividing the total by the number of iterations gives the mean time of one run in
        // milliseconds. The count is complete here because the loop has ended.
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["read_ms"] = ms(read);
    state.counters["lint_ms"] = ms(lint);
    state.counters["full_ms"] = ms(full);
    // Both means share the same divisor, so this is the ratio of the total times: 6 ms of linting
    // against 4 ms of reading would give 1.5.
    state.counters["lint_x_read"] = ms(lint) / ms(read);
    state.counters["full_x_read"] = ms(full) / ms(read);
}
BENCHMARK(BM_LintAgainstRead)->Unit(benchmark::kMillisecond);

// One group of texts holding `n` distinct inline formulas, each converted once.
void BM_CheckFormulas(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<std::string> owned;
    // The index goes into both the subscript and the denominator, so no two formulas are alike and
    // no conversion can stand in for another. For i = 3 the formula is x_{3}^2 + \frac{1}{3}.
    for (int i = 0; i < n; ++i)
        owned.push_back("Let $x_{" + std::to_string(i) + "}^2 + \\frac{1}{" + std::to_string(i) + "}$ be.");
    // The views point into the owned strings, so they are made once that vector has stopped
    // growing. Adding a string later could move the others and leave the views dangling.
    const std::vector<std::string_view> texts(owned.begin(), owned.end());
    for (auto _ : state) {
        // A new list in each iteration keeps findings from piling up across runs.
        std::vector<Diagnostic> out;
        kiv::lint::check_formulas(texts, Nowhere{}, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * n);  // items per second: formulas
}
BENCHMARK(BM_CheckFormulas)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
