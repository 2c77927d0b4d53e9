// Building the sample class (paper, package, 32 sealed copies) beside the key
// derivations and sealing it holds, measured alone over the same inputs: the
// demo identity, the package sealed with its opening code (one Argon2id
// derivation at the package settings) and the 32 copies sealed with HPKE.
// Everything else the build does (reading the paper, the validator,
// highlighting, formulas, the synthetic class) is the difference of the two.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kiv/analysis/synth.hpp"
#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/demo/bundle.hpp"
#include "kiv/demo/rng.hpp"
#include "kiv/publish/prepare.hpp"

namespace {

using namespace kiv;

struct Inputs {
    edit::Draft draft;
    std::vector<publish::PackageEntry> content;
    std::vector<publish::PackageEntry> answers;
    std::vector<format::CopyRecord> records;
    std::string opening_code;
};

const Inputs& inputs() {
    static const Inputs in = [] {
        Inputs i;
        i.draft = demo::load_builtin_paper(demo::DEMO_PAPER_EN);
        i.content = *publish::content_entries(i.draft.paper, i.draft);
        i.answers = publish::answer_key_formula_entries(i.draft.paper);
        const demo::DemoBundle bundle = *demo::build_demo_bundle(demo::DEMO_PAPER_EN);
        const auto header = *crypto::read_package_header(bundle.package);
        const std::vector<std::string> names(demo::DEMO_STUDENTS.begin(), demo::DEMO_STUDENTS.end());
        i.records = analysis::synth_demo_class(i.draft.paper, demo::DEMO_DIFFICULTIES, names,
                                               *demo::demo_scenario(i.draft.paper), header.package_id,
                                               demo::kDemoSeed);
        demo::DemoRng g = demo::demo_rng_from_text(std::string(demo::kDemoPackagePhrase) + "en");
        i.opening_code = demo::demo_code(g);
        return i;
    }();
    return in;
}

void BM_BuildSampleClass(benchmark::State& state) {
    inputs();  // the highlighter and formula engines are loaded once per thread, as in the studio
    for (auto _ : state) {
        auto bundle = demo::build_demo_bundle(demo::DEMO_PAPER_EN);
        if (!bundle) state.SkipWithError(bundle.error().c_str());
        benchmark::DoNotOptimize(bundle);
    }
}
BENCHMARK(BM_BuildSampleClass)->Unit(benchmark::kMillisecond);

void BM_KeyDerivationsAndSealingAlone(benchmark::State& state) {
    const Inputs& in = inputs();
    for (auto _ : state) {
        demo::DemoRng id_rng = demo::demo_rng_from_text(demo::kDemoIdentityLabel);
        const crypto::TeacherIdentity identity = demo::derive_demo_identity(id_rng);
        demo::DemoRng package_rng = demo::demo_rng_from_text(std::string(demo::kDemoPackagePhrase) + "en");
        crypto::PackageOptions options;
        options.opening = crypto::Opening::code(in.opening_code);
        options.kdf_params = crypto::kPackageKdf;
        const auto package =
            crypto::seal_package(identity, in.draft.paper, in.content, in.answers, options, package_rng);
        const auto header = crypto::read_package_header(*package);
        demo::DemoRng copies_rng = demo::demo_rng_from_text(std::string(demo::kDemoCopiesPhrase) + "en");
        for (const auto& record : in.records) {
            auto copy = crypto::seal_copy(*header, record, copies_rng);
            benchmark::DoNotOptimize(copy);
        }
        benchmark::DoNotOptimize(package);
    }
}
BENCHMARK(BM_KeyDerivationsAndSealingAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
