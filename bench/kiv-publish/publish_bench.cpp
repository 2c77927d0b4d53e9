// Publishing a paper with 20 MB of media: prepare_and_seal_package (validator,
// media entries, code highlighting, formulas, codes, sealing, header read back)
// beside seal_package alone over the entries it prepared, with the same
// package settings and opening code.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/publish/prepare.hpp"

namespace {

using namespace kiv;

constexpr std::size_t kMediaBytes = 20 * 1000 * 1000;
constexpr std::size_t kFiles = 4;

const edit::Draft& draft() {
    static const edit::Draft d = [] {
        edit::Draft out;
        out.paper.title = "Twenty megabytes";
        out.paper.themes.push_back({"t", "Theme", "", ""});
        for (std::size_t i = 0; i < kFiles; ++i) {
            const std::string path = "media/clip" + std::to_string(i) + ".mp4";
            edit::Bytes bytes(kMediaBytes / kFiles);
            for (std::size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<std::uint8_t>(b * 2654435761u >> 13);
            out.media.emplace(path, std::move(bytes));
            format::Question q;
            q.id = "q" + std::to_string(i + 1);
            q.theme_id = "t";
            q.blocks = {format::MediaBlock{path, "clip", format::MediaKind::Video},
                        format::TextBlock{"What does the clip show, with $x^2$?"},
                        format::CodeBlock{"python", {1}, "for i in range(3):\n    print(i)"}};
            q.options = {{q.id + "-o1", "$a$", "because $$b$$", true}, {q.id + "-o2", "c", "", false}};
            out.paper.questions.push_back(std::move(q));
        }
        return out;
    }();
    return d;
}

const crypto::TeacherIdentity& teacher() {
    static const crypto::TeacherIdentity id = crypto::generate_identity(crypto::os_random());
    return id;
}

void BM_PrepareAndSealPackage20MB(benchmark::State& state) {
    const edit::Draft& d = draft();
    (void)publish::content_entries(d.paper, d);  // the highlighter and formula engines load once per thread
    for (auto _ : state) {
        auto out = publish::prepare_and_seal_package(
            teacher(), d.paper, d, publish::PublishMode::ExamWithCode, publish::EndCode::Without,
            crypto::kPackageKdf, crypto::os_random());
        if (!out) state.SkipWithError(publish::fmt_publish_error(out.error()).c_str());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_PrepareAndSealPackage20MB)->Unit(benchmark::kMillisecond);

void BM_SealPackageAlone20MB(benchmark::State& state) {
    const edit::Draft& d = draft();
    const std::vector<publish::PackageEntry> content = *publish::content_entries(d.paper, d);
    const std::vector<publish::PackageEntry> answers = publish::answer_key_formula_entries(d.paper);
    const std::string code = crypto::new_code(crypto::os_random());
    for (auto _ : state) {
        crypto::PackageOptions options;
        options.opening = crypto::Opening::code(code);
        options.kdf_params = crypto::kPackageKdf;
        auto out = crypto::seal_package(teacher(), d.paper, content, answers, options, crypto::os_random());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMediaBytes));
}
BENCHMARK(BM_SealPackageAlone20MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
