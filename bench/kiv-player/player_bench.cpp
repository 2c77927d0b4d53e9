// The player's program-side costs:
// - opening a package with 20 MB of media: the library's opening alone, and
//   the player's opening (media registered, the session, the intro drawn into
//   a patch) side by side; the same openings of 200 MB of media;
// - Next to a media question of that package, from the key to the patch sent;
// - one clock beat of a 200-question exam: program time, and the size of the
//   one patch it sends (counter patch_bytes);
// - one autosave of that session (the record, its Base64, the script).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actions.hpp"
#include "exam_loop.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/engine/saved_session.hpp"
#include "kiv/engine/session.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/player/exam_view.hpp"
#include "kiv/ui/base64.hpp"
#include "kiv/ui/runtime.hpp"
#include "kiv/ui/store.hpp"
#include "screens/screens.hpp"
#include "state.hpp"

namespace {

using namespace kiv;
using namespace kiv::player;

// Records what the runtime sends; answers nothing.
struct CountingHost : ui::Host {
    std::size_t last_patch = 0;
    std::size_t patches = 0;
    void send_to_page(const std::string& m) override {
        if (m.starts_with("{\"gen\"") || m.find("\"t\":\"patch\"") != std::string::npos) {
            last_patch = m.size();
            if (std::getenv("KIV_BENCH_SHOW")) std::fprintf(stderr, "%s\n", m.substr(0, 400).c_str());
            ++patches;
        }
    }
    void save_file(const std::string&, std::vector<std::uint8_t>,
                   std::function<void(ui::SaveOutcome)> done) override {
        done(ui::SaveOutcome::Cancelled);
    }
};

format::Paper paper_of(int questions) {
    std::string text = "---\ntitle: Bench\nduration: 120\n---\n\n# THEME t | Theme\n\n";
    for (int i = 0; i < questions; ++i) {
        const std::string n = std::to_string(i);
        text += "## Q q" + n + "\nStatement of question " + n +
                " with *emphasis* and a `code` span.\n\n"
                "- [x] right " +
                n + "\n- [ ] wrong\n- [ ] also wrong\n- [ ] not this one\n\n";
    }
    return format::parse_paper(text).paper;
}

struct Package {
    std::vector<std::uint8_t> bytes;
    format::PackageId id{};
};

const Package& big_package() {
    static const Package pkg = [] {
        const crypto::TeacherIdentity teacher = crypto::generate_identity(crypto::os_random());
        std::vector<format::MediaEntry> media;
        for (int i = 0; i < 4; ++i)
            media.push_back({"media/picture" + std::to_string(i) + ".png",
                             std::vector<std::uint8_t>(5 << 20, static_cast<std::uint8_t>(i))});
        crypto::PackageOptions o;
        o.opening = crypto::Opening::none();
        o.kdf_params = crypto::kSmallestKdf;
        auto bytes = crypto::seal_package(teacher, paper_of(20), media, {}, o, crypto::os_random());
        Package p;
        p.bytes = std::move(*bytes);
        p.id = crypto::read_package_header(p.bytes)->package_id;
        return p;
    }();
    return pkg;
}

void BM_OpenExamPackageAlone(benchmark::State& state) {
    const Package& pkg = big_package();
    for (auto _ : state) {
        auto opened = crypto::open_exam_package(pkg.bytes, "");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenExamPackageAlone)->Unit(benchmark::kMillisecond);

// The root of the drawing benchmarks: the player's state with what the test sets.
std::function<void(PlayerState&)> prepare;
std::optional<PlayerState> bench_state;
Screen bench_screen = Screen::Intro;

ui::Node bench_root() {
    PlayerState s = use_player_state();
    s.focused_question = ui::use_signal(std::size_t{0});
    s.last_screen = ui::use_signal(Screen::Welcome);
    if (!bench_state) {
        bench_state = s;
        prepare(s);
    }
    const PlayerTexts& t = player_texts(Lang::English);
    return bench_screen == Screen::Intro ? intro_screen(s, t) : exam_screen(s, t, false);
}

void BM_OpenExamViewAndDrawIntro(benchmark::State& state) {
    const Package& pkg = big_package();
    for (auto _ : state) {
        auto view = open_exam_view(pkg.bytes, "");
        auto shared = std::make_shared<const ExamView>(std::move(*view));
        engine::ExamSession session = engine::start_session(shared->paper, pkg.id, "Ana");
        bench_state.reset();
        bench_screen = Screen::Intro;
        prepare = [&](PlayerState& s) {
            s.exam_view.set(shared);
            s.session.set(session);
        };
        CountingHost host;
        ui::Runtime rt(&bench_root);
        rt.attach(&host);
        rt.page_ready();
        rt.flush();
        benchmark::DoNotOptimize(host.last_patch);
    }
}
BENCHMARK(BM_OpenExamViewAndDrawIntro)->Unit(benchmark::kMillisecond);

void BM_ClockBeat200Questions(benchmark::State& state) {
    auto view = std::make_shared<ExamView>();
    view->paper = paper_of(200);
    engine::ExamSession session = engine::start_session(view->paper, format::PackageId{}, "Ana");
    bench_state.reset();
    bench_screen = Screen::Exam;
    prepare = [&](PlayerState& s) {
        s.exam_view.set(view);
        s.session.set(session);
        s.screen.set(Screen::Exam);
    };
    CountingHost host;
    ui::Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    const std::size_t first = host.last_patch;
    std::size_t beats = 0;
    for (auto _ : state) {
        handle_exam_message(*bench_state, "tick:1");
        rt.flush();
        ++beats;
    }
    state.counters["first_patch_bytes"] = static_cast<double>(first);
    state.counters["patch_bytes"] = static_cast<double>(host.last_patch);
    state.counters["patches_per_beat"] = static_cast<double>(host.patches - 1) / static_cast<double>(beats);
}
BENCHMARK(BM_ClockBeat200Questions)->Unit(benchmark::kMicrosecond);

// A package with 200 MB of media: 20 questions, each showing a 10 MB
// picture of its own.
const Package& media_package() {
    static const Package pkg = [] {
        const crypto::TeacherIdentity teacher = crypto::generate_identity(crypto::os_random());
        std::string text = "---\ntitle: Pictures\nshuffleQuestions: false\n---\n\n# THEME t | Pictures\n";
        std::vector<format::MediaEntry> media;
        for (int i = 0; i < 20; ++i) {
            const std::string n = std::to_string(i);
            text += "\n## Q q" + n + "\nWhat does picture " + n + " show?\n\n![Picture " + n + "](media/p" + n +
                    ".png)\n\n- [x] a dot\n- [ ] a line\n";
            media.push_back({"media/p" + n + ".png", std::vector<std::uint8_t>(10'000'000, static_cast<std::uint8_t>(i))});
        }
        crypto::PackageOptions o;
        o.opening = crypto::Opening::none();
        o.kdf_params = crypto::kSmallestKdf;
        auto bytes = crypto::seal_package(teacher, format::parse_paper(text).paper, media, {}, o, crypto::os_random());
        Package p;
        p.bytes = std::move(*bytes);
        p.id = crypto::read_package_header(p.bytes)->package_id;
        return p;
    }();
    return pkg;
}

// Next (the key, as the page reports it) to a media question of that
// package, to the patch sent: what the window waits for after the key.
// The patch names the picture by its address (counter patch_bytes).
void BM_NextToMediaQuestion200MB(benchmark::State& state) {
    const Package& pkg = media_package();
    auto view = std::make_shared<const ExamView>(std::move(*open_exam_view(pkg.bytes, "")));
    engine::ExamSession session = engine::start_session(view->paper, pkg.id, "Ana");
    bench_state.reset();
    bench_screen = Screen::Exam;
    prepare = [&](PlayerState& s) {
        s.exam_view.set(view);
        s.session.set(session);
        s.screen.set(Screen::Exam);
    };
    CountingHost host;
    ui::Runtime rt(&bench_root);
    rt.attach(&host);
    rt.page_ready();
    rt.flush();
    std::size_t largest = 0;
    for (auto _ : state) {
        // From the last question, back to the first (drawn as a Next is).
        if (bench_state->session.peek()->current + 1 < 20)
            handle_exam_message(*bench_state, "k:ArrowRight");
        else
            bench_state->session.update([](std::optional<engine::ExamSession>& e) { e->current = 0; });
        rt.flush();
        largest = std::max(largest, host.last_patch);
    }
    state.counters["patch_bytes"] = static_cast<double>(largest);
    state.counters["package_mb"] = static_cast<double>(pkg.bytes.size()) / 1e6;
}
BENCHMARK(BM_NextToMediaQuestion200MB)->Unit(benchmark::kMicrosecond);

// Opening that package as the player does (media registered, not encoded),
// beside the library's opening of it alone.
void BM_OpenExamView200MB(benchmark::State& state) {
    const Package& pkg = media_package();
    for (auto _ : state) {
        auto view = open_exam_view(pkg.bytes, "");
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_OpenExamView200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenExamPackage200MBAlone(benchmark::State& state) {
    const Package& pkg = media_package();
    for (auto _ : state) {
        auto opened = crypto::open_exam_package(pkg.bytes, "");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_OpenExamPackage200MBAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Autosave200Questions(benchmark::State& state) {
    const format::Paper paper = paper_of(200);
    engine::ExamSession session = engine::start_session(paper, format::PackageId{}, "Ana");
    for (std::size_t i = 0; i < session.questions.size(); ++i) {
        session.current = i;
        engine::toggle_option(session, paper, session.questions[i].shown[0]);
    }
    // The program's store in a fresh folder, made outside the timed loop.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kiv-bench-store-XXXXXX").string();
    const std::filesystem::path root = ::mkdtemp(tmpl.data());
    const auto store = *ui::Store::open(root / "kiv-player", "kiv-player");
    std::size_t bytes = 0;
    for (auto _ : state) {
        // What persist_session writes: the session and its stamp, each on
        // disk before the next step.
        const std::string value = ui::base64_encode(engine::encode_session(session));
        bytes = value.size();
        benchmark::DoNotOptimize(store->put_text("kiv-session-x", value));
        benchmark::DoNotOptimize(store->put_text("kiv-session-x-at", "1767225600"));
    }
    state.counters["value_bytes"] = static_cast<double>(bytes);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_Autosave200Questions)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
