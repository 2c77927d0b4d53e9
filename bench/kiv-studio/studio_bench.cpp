// The studio's heavy paths beside the library calls they are built on:
//   restoring a stored draft with 20 MB of media   vs read_zuvz alone
//   one autosave of that draft                     vs write_zuvz plus the Base64 of its bytes
//   importing a 1,000-question Moodle XML bank     vs import_bank alone
// Each studio case starts from what the page hands over (a JSON message with
// Base64 text), read by the runtime's own message code, and ends with the
// working state in place; the same with nlohmann's general code beside it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include <kiv/convert/import.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/ui/eval.hpp>

#include "files/import.hpp"
#include "message_json.hpp"
#include "state/work_state.hpp"

namespace {

using namespace kiv;

// 20 MB of media in four images and four sounds, on a paper of 40 questions.
const edit::Draft& heavy_draft() {
    static const edit::Draft draft = [] {
        edit::Draft d = edit::new_paper("Heavy paper", "en");
        for (int i = 0; i < 39; ++i) edit::copy_question(d.paper, d.paper.questions.front().id);
        std::mt19937 rng(7);
        for (int i = 0; i < 8; ++i) {
            std::vector<std::uint8_t> bytes(2621440);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
            const std::string name =
                (i % 2 ? "sound-" : "image-") + std::to_string(i) + (i % 2 ? ".mp3" : ".png");
            auto path = edit::add_media(d, name, std::move(bytes));
            d.paper.questions[static_cast<std::size_t>(i)].blocks.push_back(
                format::MediaBlock{*path, "", *format::media_kind_of_path(*path)});
        }
        return d;
    }();
    return draft;
}

const std::vector<std::uint8_t>& heavy_bundle() {
    static const auto bytes = edit::write_zuvz(heavy_draft()).value();
    return bytes;
}

// The page's answer to the store read, as the runtime receives it.
const std::string& stored_message() {
    static const std::string m =
        ui::Json{{"t", "done"}, {"id", 3}, {"ok", true}, {"value", format::base64_encode(heavy_bundle())}}
            .dump();
    return m;
}

void BM_ReadZuvz(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(edit::read_zuvz(heavy_bundle()));
}
BENCHMARK(BM_ReadZuvz)->Unit(benchmark::kMillisecond);

// From the bundle's bytes to the working state: the bundle read and the
// media display cache filled (data addresses of the 20 MB).
void BM_RestoreFromBytes(benchmark::State& state) {
    for (auto _ : state) {
        auto loaded = edit::read_zuvz(heavy_bundle());
        auto work = studio::new_work_state(std::move(loaded->draft), std::move(loaded->diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_RestoreFromBytes)->Unit(benchmark::kMillisecond);

// From the stored text to the working state: the Base64 decoded, the bundle
// read, the media display cache filled.
void BM_RestoreFromStoredText(benchmark::State& state) {
    const std::string stored = format::base64_encode(heavy_bundle());
    for (auto _ : state) {
        const auto bytes = format::base64_decode(stored);
        auto loaded = edit::read_zuvz(*bytes);
        auto work = studio::new_work_state(std::move(loaded->draft), std::move(loaded->diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_RestoreFromStoredText)->Unit(benchmark::kMillisecond);

// The same from the page's message that carries the stored text.
template <ui::Json (*parse)(std::string_view)>
void BM_RestoreStoredDraft(benchmark::State& state) {
    for (auto _ : state) {
        const auto message = parse(stored_message());
        const auto bytes = format::base64_decode(message["value"].get_ref<const std::string&>());
        auto loaded = edit::read_zuvz(*bytes);
        auto work = studio::new_work_state(std::move(loaded->draft), std::move(loaded->diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
ui::Json parse_general(std::string_view text) {
    return ui::Json::parse(text.begin(), text.end(), nullptr, false);
}
BENCHMARK(BM_RestoreStoredDraft<ui::detail::parse_message>)
    ->Name("BM_RestoreStoredDraft")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreStoredDraft<parse_general>)
    ->Name("BM_RestoreStoredDraft/general_json")
    ->Unit(benchmark::kMillisecond);

void BM_WriteZuvzAndBase64(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(format::base64_encode(edit::write_zuvz(heavy_draft()).value()));
}
BENCHMARK(BM_WriteZuvzAndBase64)->Unit(benchmark::kMillisecond);

// The bundle, its Base64 and the message that sends it to the page's store,
// written as the runtime writes what a script is sent.
void BM_Autosave(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = edit::write_zuvz(heavy_draft());
        const auto value = ui::Json::array({"current", format::base64_encode(*bytes)});
        std::string text = "{\"id\":9,\"t\":\"send\",\"value\":";
        ui::detail::append_message(value, text);
        text += '}';
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond);

void BM_AutosaveGeneralJson(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = edit::write_zuvz(heavy_draft());
        const ui::Json message{
            {"t", "send"}, {"id", 9}, {"value", ui::Json::array({"current", format::base64_encode(*bytes)})}};
        benchmark::DoNotOptimize(message.dump(-1, ' ', false, ui::Json::error_handler_t::replace));
    }
}
BENCHMARK(BM_AutosaveGeneralJson)->Name("BM_Autosave/general_json")->Unit(benchmark::kMillisecond);

// 1,000 single-answer questions in 10 categories, shaped like a platform's export.
const std::string& moodle_bank() {
    static const std::string xml = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
        for (int c = 0; c < 10; ++c) {
            s += "<question type=\"category\"><category><text>$course$/top/Chapter " + std::to_string(c) +
                 "</text></category></question>\n";
            for (int i = 0; i < 100; ++i) {
                const std::string n = std::to_string(c * 100 + i);
                s += "<question type=\"multichoice\"><name><text>Q" + n +
                     "</text></name><questiontext format=\"html\"><text><![CDATA[<p>What is the value of "
                     "item <b>" +
                     n + "</b> in the table of chapter " + std::to_string(c) +
                     "?</p>]]></text></questiontext><generalfeedback format=\"html\"><text>Look at the "
                     "table.</text>"
                     "</generalfeedback><single>true</single><shuffleanswers>true</shuffleanswers>"
                     "<answer fraction=\"100\" format=\"html\"><text>The first value</text><feedback "
                     "format=\"html\">"
                     "<text>Right.</text></feedback></answer><answer fraction=\"0\" "
                     "format=\"html\"><text>The second "
                     "value</text><feedback format=\"html\"><text>No.</text></feedback></answer><answer "
                     "fraction=\"0\" "
                     "format=\"html\"><text>The third value</text><feedback format=\"html\"><text>No.</text>"
                     "</feedback></answer></question>\n";
            }
        }
        return s + "</quiz>\n";
    }();
    return xml;
}

void BM_ImportBank(benchmark::State& state) {
    const convert::ImportSource source{"Bank", "en"};
    for (auto _ : state)
        benchmark::DoNotOptimize(convert::import_bank(convert::BankKind::MoodleXml, moodle_bank(), source));
}
BENCHMARK(BM_ImportBank)->Unit(benchmark::kMillisecond);

// The same from the file's bytes: the reading, the checks and the working
// state, without the page's message.
void BM_ImportFromBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes(moodle_bank().begin(), moodle_bank().end());
    for (auto _ : state) {
        auto reading = studio::read_import_file("bank.xml", bytes, "en", studio::Lang::En);
        auto work = studio::new_work_state(edit::new_paper("New paper", "en"), {});
        auto& imported = std::get<studio::ImportedDraft>(reading);
        work.replace_paper(std::move(imported.draft), std::move(imported.diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_ImportFromBytes)->Unit(benchmark::kMillisecond);

// The file as the page's change event brings it, read, checked and put in
// place of a blank paper.
template <ui::Json (*parse)(std::string_view)>
void BM_ImportAction(benchmark::State& state) {
    const std::string event =
        ui::Json{{"t", "event"},
                 {"files", ui::Json::array(
                               {ui::Json{{"name", "bank.xml"},
                                         {"type", "text/xml"},
                                         {"data", format::base64_encode(std::vector<std::uint8_t>(
                                                      moodle_bank().begin(), moodle_bank().end()))}}})}}
            .dump();
    for (auto _ : state) {
        const auto message = parse(event);
        const auto& file = message["files"][0];
        const auto bytes = format::base64_decode(file["data"].get_ref<const std::string&>());
        auto reading =
            studio::read_import_file(file["name"].get<std::string>(), *bytes, "en", studio::Lang::En);
        auto work = studio::new_work_state(edit::new_paper("New paper", "en"), {});
        auto& imported = std::get<studio::ImportedDraft>(reading);
        work.replace_paper(std::move(imported.draft), std::move(imported.diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_ImportAction<ui::detail::parse_message>)->Name("BM_ImportAction")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAction<parse_general>)
    ->Name("BM_ImportAction/general_json")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
