// Importing a 1,000-question bank of each kind, beside reading the text of the
// paper that the import gives (the goal: an import within 3x of that read).
#include <benchmark/benchmark.h>

#include <string>

#include "kiv/convert/export.hpp"
#include "kiv/convert/import.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/writer.hpp"

namespace {

using namespace kiv;

// Chapters are numbered i / 100, so 1,000 questions fill chapters 0 to 9. moodle_bank declares
// exactly those ten themes; a larger count here needs more of them there.
constexpr int kQuestions = 1000;

std::string n(int i) { return std::to_string(i); }

// A $CATEGORY line holds for the questions after it until the next one, so one is written per
// hundred. Question 250 falls in Chapter 2 at level 1, asks for x + 250 = 500, and offers 250 as
// the right answer beside 251, 500 and 0.
std::string gift_bank() {
    std::string out;
    for (int i = 0; i < kQuestions; ++i) {
        if (i % 100 == 0) out += "$CATEGORY: $course$/top/Course/Chapter " + n(i / 100) + "\n\n";
        out += "// [id:q" + n(i) + "] [tag:kiv-level-" + n(i % 5 + 1) + "] [tag:kiv-time-60]\n";
        out += "::Question " + n(i) + ":: Which value of *x* solves x + " + n(i) + " = " + n(2 * i) + " in this equation? {\n";
        out += "  =" + n(i) + "#Right: subtract " + n(i) + " from both sides.\n";
        out += "  ~" + n(i + 1) + "#Off by one.\n  ~" + n(2 * i) + "#That is the total.\n  ~0#No.\n";
        out += "  ####Move the constant to the other side.\n}\n\n";
    }
    return out;
}

// Aiken has room only for the statement, the lettered options and the answer, so this bank carries
// no theme, explanation, level or time, and its import has less to do per question.
std::string aiken_bank() {
    std::string out;
    for (int i = 0; i < kQuestions; ++i) {
        out += "Which value of x solves x + " + n(i) + " = " + n(2 * i) + " in this equation?\n";
        out += "A. " + n(i) + "\nB. " + n(i + 1) + "\nC. " + n(2 * i) + "\nD. 0\nANSWER: A\n\n";
    }
    return out;
}

std::string table_bank() {
    std::string out = "Question;Option 1;Option 2;Option 3;Option 4;Answer;Theme;Explanation;Level;Time\n";
    for (int i = 0; i < kQuestions; ++i) {
        // The statement holds a semicolon, which is also the column separator, so the cell is
        // quoted: without the quotes the row would split into eleven cells against the ten of the
        // header.
        out += "\"Which value of x solves x + " + n(i) + " = " + n(2 * i) + "; in this equation?\";" + n(i) + ";" +
               n(i + 1) + ";" + n(2 * i) + ";0;A;Chapter " + n(i / 100) + ";Move the constant to the other side.;" +
               n(i % 5 + 1) + ";60\n";
    }
    return out;
}

// Built as a draft and passed through the program's own Moodle export, so the import reads what
// that export writes. Question 250 goes to chapter-2 and, being a multiple of 10, has a code
// block; its options are 250 to 253 with the first correct.
std::string moodle_bank() {
    edit::Draft draft;
    format::Paper& p = draft.paper;
    p.title = "Course";
    for (int t = 0; t < 10; ++t) p.themes.push_back({"chapter-" + n(t), "Chapter " + n(t), "Book " + n(t), ""});
    for (int i = 0; i < kQuestions; ++i) {
        format::Question q;
        q.id = "q" + n(i);
        q.theme_id = "chapter-" + n(i / 100);
        q.blocks.push_back(format::TextBlock{"Which value of *x* solves $x + " + n(i) + " = " + n(2 * i) + "$ in this equation?"});
        if (i % 10 == 0) q.blocks.push_back(format::CodeBlock{"py", {1}, "x = " + n(i) + "\nprint(x + " + n(i) + ")"});
        for (int o = 0; o < 4; ++o)
            q.options.push_back({q.id + "-o" + n(o + 1), n(i + o), "Because **" + n(o) + "**.", o == 0});
        q.rule = "Move the constant to the other side.";
        q.review = "Chapter " + n(i / 100);
        q.level = static_cast<std::uint8_t>(i % 5 + 1);
        q.seconds = 60;
        p.questions.push_back(std::move(q));
    }
    return convert::write_moodle_xml(draft, {}).xml;
}

// Shared by import and read_paper_text, so the text that is read back comes from the same import
// as the one timed.
const convert::ImportSource kSource{"Bench bank", "en"};

// The question count of the last import is shown as a counter, so a bank that was only partly
// understood does not pass for a fast import: the four banks should show 1000.
void import(benchmark::State& state, convert::BankKind kind, const std::string& bank) {
    std::size_t questions = 0;
    for (auto _ : state) {
        convert::ImportResult r = convert::import_bank(kind, bank, kSource);
        questions = r.paper.questions.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["questions"] = static_cast<double>(questions);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bank.size()));
}

// The import and the writing of its text happen once, before the loop; only parse_paper is timed.
// Bytes are counted on the paper's text, not on the bank, so set the times of the two benchmarks
// side by side rather than their byte rates.
void read_paper_text(benchmark::State& state, convert::BankKind kind, const std::string& bank) {
    const std::string text = format::serialize_paper(convert::import_bank(kind, bank, kSource).paper);
    for (auto _ : state) {
        format::ParsedPaper parsed = format::parse_paper(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The first call builds all four banks, whichever kind is asked for. Callers fetch the bank before
// their loop, so this stays out of the figures.
const std::string& bank_of(convert::BankKind kind) {
    static const std::string gift = gift_bank(), aiken = aiken_bank(), table = table_bank(), moodle = moodle_bank();
    switch (kind) {
        case convert::BankKind::Gift: return gift;
        case convert::BankKind::Aiken: return aiken;
        case convert::BankKind::Table: return table;
        default: return moodle;
    }
}

// The benchmark argument is cast straight to BankKind, so the range registered below depends on
// the order of that enum's values.
void BM_Import(benchmark::State& state) {
    const auto kind = static_cast<convert::BankKind>(state.range(0));
    import(state, kind, bank_of(kind));
}
void BM_ReadPaperText(benchmark::State& state) {
    const auto kind = static_cast<convert::BankKind>(state.range(0));
    read_paper_text(state, kind, bank_of(kind));
}

// A GIFT bank of questions all titled alike (so all wanting one id), beside one
// whose titles differ: making the ids unique must cost about the same.
std::string gift_titled(int questions, bool alike) {
    // With alike set every title is "Question"; otherwise question 7 is titled "Question 7". The
    // rest of each question is the same, so the titles alone make the difference.
    std::string out;
    for (int i = 0; i < questions; ++i)
        out += "::Question" + (alike ? std::string() : " " + n(i)) + ":: Pick one {=a ~b}\n\n";
    return out;
}

void BM_ImportGiftTitled(benchmark::State& state) {
    const std::string bank = gift_titled(static_cast<int>(state.range(0)), state.range(1) != 0);
    import(state, convert::BankKind::Gift, bank);
}

// 0 GIFT, 1 Moodle XML, 2 Aiken, 3 table: each import beside the read of its result.
BENCHMARK(BM_Import)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPaperText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// 8,000 questions with distinct titles (0) and titled alike (1).
BENCHMARK(BM_ImportGiftTitled)->Args({8000, 0})->Args({8000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
