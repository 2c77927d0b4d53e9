/*
 * Builds a published package and sealed classes of copies, and times the plain work of opening and
 * analysing such a class. sealed_class seals the paper of class_draft once per process, seals each
 * synthetic record against that package's header, and keeps the finished class under its number of
 * copies. time_open_copies_and_analyse takes package and copies from that cache before its loop
 * starts, so no sealing enters its figure.
 */
#pragma once
// A class as the correction benchmarks take it: a 100-question paper in ten
// themes published with the sample class's public identity, and copies of a
// synthetic class of 300 or 2,000 candidates, each sealed as a candidate's
// program seals it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <kiv/analysis/analysis.hpp>
#include <kiv/analysis/synth.hpp>
#include <kiv/crypto/copy.hpp>
#include <kiv/demo/bundle.hpp>

namespace kiv::bench {

constexpr std::size_t kClassQuestions = 100;
constexpr std::size_t kClassCopies = 300;
constexpr std::size_t kLargeClassCopies = 2000;

struct SealedClass {
    std::string package_name;
    std::vector<std::uint8_t> package;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> copies;  // file name, bytes
};

inline edit::Draft class_draft() {
    edit::Draft d;
    format::Paper& p = d.paper;
    p.title = "A hundred questions";
    const auto n = [](std::size_t i) { return std::to_string(i); };
    for (std::size_t t = 0; t < 10; ++t)
        p.themes.push_back({"t" + n(t), "Theme " + n(t), "Chapter " + n(t), ""});
    for (std::size_t i = 0; i < kClassQuestions; ++i) {
        format::Question q;
        q.id = "q" + n(i + 1);
        q.theme_id = "t" + n(i % 10);
        q.blocks.push_back(format::TextBlock{"Which value makes statement " + n(i) + " true?"});
        for (std::size_t o = 0; o < 4; ++o)
            q.options.push_back({q.id + "-o" + n(o + 1), "Value " + n(i + o), "Because.", o == 0});
        q.seconds = 60;
        p.questions.push_back(std::move(q));
    }
    return d;
}

// Needs at least 7 copies, since the anchors below read names[3] to names[6]. The reference
// returned stays good when other sizes are added later, because std::map does not move its
// elements on insertion.
inline const SealedClass& sealed_class(std::size_t copies = kClassCopies) {
    static const demo::DemoBundle published = [] {
        demo::DemoBundle b;
        b.draft = class_draft();
        b.package_name = "hundred.kivpack";
        b.package = demo::seal_demo_package(b.draft, demo::public_demo_identity(), "bench class")->bytes;
        return b;
    }();
    static std::map<std::size_t, SealedClass> made;
    if (auto it = made.find(copies); it != made.end()) return it->second;

    const auto header = *crypto::read_package_header(published.package);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < copies; ++i) names.push_back("Student " + std::to_string(10000 + i));
    std::vector<double> difficulties;
    // 37 shares no factor with 100, so i * 37 % 100 takes each value from 0 to 99 once: the
    // difficulties are spread over -1.5 to 0.975 without rising in question order. For i = 3, 111
    // % 100 = 11 gives -1.225.
    for (std::size_t i = 0; i < kClassQuestions; ++i)
        difficulties.push_back(-1.5 + 2.5 * double(i * 37 % 100) / 100);
    // These ids must match what class_draft makes: questions q1 to q100, themes t0 to t9. Both
    // options named are wrong ones, as only "-o1" is correct there.
    const analysis::ScenarioAnchors anchors{"q2",     "q2-o2",  "q4",     "q4-o2", names[3],
                                            names[4], names[5], names[6], "t9"};
    const auto records =
        analysis::synth_demo_class(published.draft.paper, difficulties, names, anchors, header.package_id, 7);
    demo::DemoRng random = demo::demo_rng_from_text("bench copies");
    SealedClass& c = made[copies];
    c.package_name = published.package_name;
    c.package = published.package;
    for (const auto& r : records) {
        auto sealed = *crypto::seal_copy(header, r, random);
        c.copies.emplace_back(sealed.receipt + ".kivres", std::move(sealed.bytes));
    }
    return c;
}

// The baseline the correction's figures stand beside: open_copy of every copy
// of the class one after the other, then analyse_class, nothing else.
inline void time_open_copies_and_analyse(benchmark::State& state, std::size_t copies) {
    const SealedClass& c = sealed_class(copies);
    const crypto::TeacherIdentity identity = demo::public_demo_identity();
    const format::Paper paper =
        *crypto::open_answer_paper(c.package, crypto::AnswerUnlock::with_identity(identity));
    const auto header = *crypto::read_package_header(c.package);
    for (auto _ : state) {
        std::vector<crypto::OpenedCopy> opened;
        for (const auto& [name, bytes] : c.copies) opened.push_back(*crypto::open_copy(bytes, identity));
        // The views hold pointers into opened, so they are made only once it is full: a push_back
        // that made it grow would move the records and leave earlier pointers dangling.
        std::vector<analysis::CopyView> views;
        for (const auto& copy : opened) views.push_back({&copy.record, copy.receipt});
        benchmark::DoNotOptimize(analysis::analyse_class(paper, header.package_id, views, {}));
    }
}

}  // namespace kiv::bench
