#pragma once
// The sample class's package with 300 copies of its synthetic class, each
// sealed as a student's program seals it: the correction benchmarks' input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <kiv/analysis/analysis.hpp>
#include <kiv/analysis/synth.hpp>
#include <kiv/crypto/copy.hpp>
#include <kiv/demo/bundle.hpp>

namespace kiv::bench {

constexpr std::size_t kClassCopies = 300;

struct SealedClass {
    demo::DemoBundle bundle;
    std::vector<std::vector<std::uint8_t>> copies;
};

inline const SealedClass& sealed_class() {
    static const SealedClass c = [] {
        SealedClass out;
        out.bundle = *demo::build_demo_bundle(demo::DEMO_PAPER_EN);
        const auto header = *crypto::read_package_header(out.bundle.package);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < kClassCopies; ++i) names.push_back("Student " + std::to_string(i));
        const auto records =
            analysis::synth_demo_class(out.bundle.draft.paper, demo::DEMO_DIFFICULTIES, names,
                                       *demo::demo_scenario(out.bundle.draft.paper), header.package_id, 7);
        demo::DemoRng random = demo::demo_rng_from_text("bench copies");
        for (const auto& r : records) out.copies.push_back(crypto::seal_copy(header, r, random)->bytes);
        return out;
    }();
    return c;
}

// The baseline the correction's figures stand beside: open_copy of every copy
// of the class, then analyse_class, nothing else.
inline void time_open_copies_and_analyse(benchmark::State& state) {
    const SealedClass& c = sealed_class();
    const crypto::TeacherIdentity identity = demo::public_demo_identity();
    const format::Paper paper =
        *crypto::open_answer_paper(c.bundle.package, crypto::AnswerUnlock::with_identity(identity));
    const auto header = *crypto::read_package_header(c.bundle.package);
    for (auto _ : state) {
        std::vector<crypto::OpenedCopy> opened;
        for (const auto& bytes : c.copies) opened.push_back(*crypto::open_copy(bytes, identity));
        std::vector<analysis::CopyView> views;
        for (const auto& copy : opened) views.push_back({&copy.record, copy.receipt});
        benchmark::DoNotOptimize(analysis::analyse_class(paper, header.package_id, views, {}));
    }
}

}  // namespace kiv::bench
