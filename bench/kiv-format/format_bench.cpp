// Reading and writing a 1,000-question paper (about 1 MB of text), beside
// cmark-gfm parsing the same text as Markdown; Base64 of 20 MB of bytes.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <random>
#include <string>
#include <vector>

#include "kiv/format/base64.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/writer.hpp"

namespace {

using namespace kiv::format;

// A deterministic paper of realistic shape: themes, statements of a few
// lines, code in half the questions, four explained options, rule and review.
Paper generated_paper() {
    Paper p;
    p.title = "Generated paper";
    p.description = "One thousand questions for the benchmark";
    p.lang = "en";
    p.languages = {"en", "fr"};
    p.duration = 120;
    p.penalty = 0.25f;
    p.notes = "Author notes on the generated paper.\nA second line of notes.";
    for (int t = 0; t < 20; ++t) {
        const std::string id = "theme-" + std::to_string(t);
        // The middle dot and the accented letter put multi-byte UTF-8 into the theme titles, as
        // the French sentence does in the statements.
        p.themes.push_back(Theme{id, "Theme number " + std::to_string(t) + " · révision",
                                 "Chapter " + std::to_string(t), "Notes for the teacher about this theme."});
    }
    for (int i = 0; i < 1000; ++i) {
        Question q;
        q.id = "q" + std::to_string(i + 1);
        // The remainder deals the questions out in turn, 50 to each of the 20 themes, and must
        // rebuild the ids made in the loop above. Question q21 has i = 20 and so returns to
        // theme-0.
        q.theme_id = "theme-" + std::to_string(i % 20);
        q.level = static_cast<std::uint8_t>(i % 6);
        // Multiples of three carry a time of their own, 334 questions in all, and the others hold
        // 0.
        q.seconds = (i % 3 == 0) ? 45 : 0;
        std::string statement =
            "Consider the following situation, described in some detail so that the statement has a "
            "realistic "
            "length for an examination question (number " +
            std::to_string(i) +
            ").\n"
            "Which of the options below are correct? Take care with the **emphasised** words and with $x^2 + "
            "y^2$.\n"
            "Une phrase en français, avec des accents : élève, théorème, à côté.";
        q.blocks.push_back(TextBlock{std::move(statement)});
        // Even questions run text, code, text, so the reader and the writer have to switch between
        // block kinds within a statement.
        if (i % 2 == 0) {
            q.blocks.push_back(CodeBlock{
                "python", {2, 3}, "def area(r):\n    pi = 3.14159\n    return pi * r * r\n\nprint(area(2))"});
            q.blocks.push_back(TextBlock{"What does the program print?"});
        }
        for (int o = 0; o < 4; ++o) {
            AnswerOption opt;
            opt.id = q.id + "-o" + std::to_string(o + 1);
            opt.text = "Option " + std::to_string(o + 1) + ": a plausible answer of moderate length";
            opt.explanation = "Because this option " + std::string(o == 0 ? "is" : "is not") +
                              " what the statement describes, as the course explains.";
            // The second option's explanation spans two lines, which brings multi-line
            // explanations into both directions of the benchmark.
            if (o == 1) opt.explanation += "\nA second line of explanation for this option.";
            // The first option is correct in every question, and the third joins it when i is a
            // multiple of five. That makes 200 questions with two correct options, such as q6,
            // where i = 5.
            opt.correct = (o == 0) || (i % 5 == 0 && o == 2);
            q.options.push_back(std::move(opt));
        }
        q.rule = "Read the statement twice before answering.";
        q.review = "Chapter " + std::to_string(i % 20) + ", section " + std::to_string(i % 7);
        p.questions.push_back(std::move(q));
    }
    return p;
}

const std::string& paper_text() {
    // The text is written once, at the first call, and then shared, so the paper reader and
    // cmark-gfm parse exactly the same bytes.
    static const std::string text = serialize_paper(generated_paper());
    return text;
}

void BM_ReadPaper(benchmark::State& state) {
    const std::string& text = paper_text();
    for (auto _ : state) {
        ParsedPaper parsed = parse_paper(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // This further parse runs after the timed loop. It reports how many questions the reader
    // found, which should be the 1,000 generated.
    state.counters["questions"] = static_cast<double>(parse_paper(text).paper.questions.size());
}

void BM_WritePaper(benchmark::State& state) {
    // The paper to write comes from reading the text back, so the writer is timed on what the
    // reader produces.
    const Paper paper = parse_paper(paper_text()).paper;
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = serialize_paper(paper);
        // The length is known only once the text is written, so it is carried out of the loop for
        // the byte rate.
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The same text parsed as Markdown, with the strikethrough extension as the
// programs use it.
void BM_CmarkGfmParse(benchmark::State& state) {
    const std::string& text = paper_text();
    // The registration must come before the lookup, which finds an extension by name among those
    // already registered.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_syntax_extension* strike = cmark_find_syntax_extension("strikethrough");
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        // The extension must be attached before any text is fed. If the lookup found none, the
        // parse goes ahead without it.
        if (strike) cmark_parser_attach_syntax_extension(parser, strike);
        cmark_parser_feed(parser, text.data(), text.size());
        cmark_node* doc = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(doc);
        // The tree returned by cmark_parser_finish belongs to the caller and is freed apart from
        // its parser. Both releases are timed, just as BM_ReadPaper's time includes destroying its
        // parsed paper.
        cmark_node_free(doc);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ReadPaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmarkGfmParse)->Unit(benchmark::kMillisecond);

// 20 MB of random bytes, as media are.
const std::vector<std::uint8_t>& media_bytes() {
    static const auto bytes = [] {
        // This is 20,971,520 bytes, filled from a fixed seed so that every run encodes the same
        // data.
        std::vector<std::uint8_t> b(20 * 1024 * 1024);
        std::mt19937 rng(3);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        return b;
    }();
    return bytes;
}

void BM_Base64Encode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(base64_encode(media_bytes()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * media_bytes().size()));
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state) {
    const std::string text = base64_encode(media_bytes());
    for (auto _ : state) benchmark::DoNotOptimize(base64_decode(text));
    // The rate counts Base64 characters, whereas the encoder's counts raw bytes. Three bytes
    // become four characters, about 28 million here, so for equal times this rate would read a
    // third higher.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
