// The studio's heavy paths beside the library calls they are built on:
//   restoring a stored draft with 20 MB of media   vs reading its file and read_zuvz
//   one autosave of that draft                     vs write_zuvz plus a durable write of its bytes
//   importing a 1,000-question Moodle XML bank     vs import_bank alone
// The draft cases run on the program's own store in a temporary folder; the
// import starts from what the page hands over (a JSON message with Base64
// text), read by the runtime's own message code, and ends with the working
// state in place; the same with nlohmann's general code beside it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <kiv/convert/import.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/format/base64.hpp>
#include <kiv/ui/eval.hpp>

#include <kiv/ui/store.hpp>

#include "files/import.hpp"
#include "startup/startup.hpp"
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

void BM_ReadZuvz(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(edit::read_zuvz(heavy_bundle()));
}
BENCHMARK(BM_ReadZuvz)->Unit(benchmark::kMillisecond);

// From the bundle's bytes to the working state: the bundle read and the
// media display cache filled (the 20 MB registered for the hosts to serve).
void BM_RestoreFromBytes(benchmark::State& state) {
    for (auto _ : state) {
        auto loaded = edit::read_zuvz(heavy_bundle());
        auto work = studio::new_work_state(std::move(loaded->draft), std::move(loaded->diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_RestoreFromBytes)->Unit(benchmark::kMillisecond);

// A store in a fresh folder holding the heavy bundle under "current", and
// the same bytes in a plain file beside it: made once, outside every timed
// loop, removed at exit.
struct StoreFixture {
    std::filesystem::path root;
    std::shared_ptr<ui::Store> store;
    std::filesystem::path plain;
    StoreFixture() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kiv-bench-store-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        store = *ui::Store::open(root / "kiv-studio", "kiv-studio");
        store->put("current", heavy_bundle());
        plain = root / "plain.zuvz";
        std::ofstream(plain, std::ios::binary)
            .write(reinterpret_cast<const char*>(heavy_bundle().data()),
                   static_cast<std::streamsize>(heavy_bundle().size()));
    }
    ~StoreFixture() { std::filesystem::remove_all(root); }
};

StoreFixture& store_fixture() {
    static StoreFixture f;
    return f;
}

// The whole file in one read of its size.
std::vector<std::uint8_t> read_plain(const std::filesystem::path& p) {
    std::vector<std::uint8_t> out(std::filesystem::file_size(p));
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return out;
}

// The baseline of a restore: the bundle's file read and read_zuvz.
void BM_ReadFileAndZuvz(benchmark::State& state) {
    const auto& f = store_fixture();
    for (auto _ : state) benchmark::DoNotOptimize(edit::read_zuvz(read_plain(f.plain)));
}
BENCHMARK(BM_ReadFileAndZuvz)->Unit(benchmark::kMillisecond);

// The store's share of a restore: the entry read whole, its length and
// checksum checked.
void BM_StoreGet(benchmark::State& state) {
    const auto& f = store_fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.store->get("current"));
}
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
    const auto& f = store_fixture();
    for (auto _ : state) benchmark::DoNotOptimize(read_plain(f.plain));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

// Restoring the stored draft at start-up, as the studio does it: the entry
// read whole from the store (its checksum checked), the bundle read, the
// working state made. Only the restore is timed.
void BM_RestoreStoredDraft(benchmark::State& state) {
    const auto& f = store_fixture();
    for (auto _ : state) {
        auto stored = studio::read_stored_draft(*f.store);
        auto work = studio::new_work_state(std::move(stored.loaded->draft), std::move(stored.loaded->diagnostics));
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_RestoreStoredDraft)->Unit(benchmark::kMillisecond);

// The baseline of an autosave: write_zuvz and a durable write of its bytes
// (a new file flushed, renamed over the old one, the folder flushed).
void BM_WriteZuvzAndDurableWrite(benchmark::State& state) {
    const auto& f = store_fixture();
    const auto target = f.root / "plain-target";
    for (auto _ : state) {
        auto bytes = edit::write_zuvz(heavy_draft()).value();
        const auto tmp = f.root / "plain-target.tmp";
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), target.c_str());
        const int dir = ::open(f.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
}
BENCHMARK(BM_WriteZuvzAndDurableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// One autosave as the studio does it: the draft copied in the turn that read
// its revision (the UI thread's share), then the bundle built and stored
// durably under "current" (the store thread's).
void BM_Autosave(benchmark::State& state) {
    const auto& f = store_fixture();
    for (auto _ : state) {
        edit::Draft copy = heavy_draft();
        benchmark::DoNotOptimize(studio::store_draft(*f.store, copy));
    }
}
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The UI thread's share of an autosave alone: the copy of the draft.
void BM_AutosaveOnTheWindowThread(benchmark::State& state) {
    for (auto _ : state) {
        edit::Draft copy = heavy_draft();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_AutosaveOnTheWindowThread)->Unit(benchmark::kMillisecond);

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

ui::Json parse_general(std::string_view text) {
    return ui::Json::parse(text.begin(), text.end(), nullptr, false);
}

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
