#pragma once
// The sample class: the teacher paper with its picture, its sealed package and
// the sealed copies of 32 fictional students, built in memory and identical on
// every run.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiv/analysis/synth.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/demo/papers.hpp"
#include "kiv/demo/rng.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/records.hpp"
#include "kiv/publish/publish.hpp"

namespace kiv::demo {

inline constexpr std::size_t kDemoStudentCount = 32;
extern const std::array<std::string_view, kDemoStudentCount> DEMO_STUDENTS;
// One per question of the teacher paper, in paper order.
inline constexpr std::array<double, 12> DEMO_DIFFICULTIES = {-1.4, -0.3, -0.7, 0.3, -1.2, -0.9,
                                                             -0.8, -1.8, 0.2,  0.3, 0.5,  0.7};
inline constexpr std::uint64_t kDemoSeed = 2026;

// One option of the paper.
struct AnswerRef {
    std::string question_id;
    std::string option_id;
    bool operator==(const AnswerRef&) const = default;
};

// What steers the synthetic class: the analysis library's anchors.
using DemoScenario = analysis::ScenarioAnchors;

struct DemoBundle {
    edit::Draft draft;                  // the teacher paper and media/triangle.svg
    std::string package_name;           // teacher-demo-en.kivpack
    std::vector<std::uint8_t> package;  // the sealed .kivpack
    // <receipt>.kivres and its bytes, in DEMO_STUDENTS order.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> copies;
};

// DEMO_PAPER_FR for exactly "fr", DEMO_PAPER_EN for anything else.
const BuiltinPaper& demo_paper_for(std::string_view lang);

// The paper read from its text (diagnostics dropped) with the shared picture
// stored when the paper shows it; no other media.
edit::Draft load_builtin_paper(const BuiltinPaper& paper);

// Errors are English texts; the studio shows its own notice instead.
std::expected<DemoBundle, std::string> build_demo_bundle(const BuiltinPaper& paper);

// Publishes the draft as an exam with an opening code and no end code, every
// random value drawn from a generator seeded by the phrase.
std::expected<publish::PublishedPackage, std::string> seal_demo_package(
    const edit::Draft& draft, const crypto::TeacherIdentity& identity, std::string_view seed_phrase);

// The anchors of the teacher paper: its second question's first option is
// believed right, its fourth question's second option is the confusion, the
// last theme is the paper's last one, and the four fixed students.
std::expected<DemoScenario, std::string> demo_scenario(const format::Paper& paper);

// "question missing" or "option missing" when an index is out of range.
std::expected<AnswerRef, std::string> answer_ref(const std::vector<format::Question>& questions,
                                                 std::size_t question_index, std::size_t option_index);

// seal_copy of each record in order with the one generator; each file is
// named after its receipt. The first failure ends the list.
std::expected<std::vector<std::pair<std::string, std::vector<std::uint8_t>>>, std::string> seal_demo_copies(
    const std::vector<format::CopyRecord>& records, const crypto::PackageHeader& header, DemoRng& generator);

}  // namespace kiv::demo
