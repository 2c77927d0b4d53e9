/*
 * Builds a complete sample class from one built-in paper: the text is parsed into a draft, the
 * draft is sealed into a package, and synthetic student records are sealed into copies tied to
 * that package. build_demo_bundle runs the steps in a fixed order, because the header read back
 * from the sealed package supplies the package id and the keys of the work on the copies. The
 * generators are seeded from constant phrases, so the same paper gives the same bytes on a second
 * build. Failures travel as text in std::expected, and the first one ends the build.
 */
#include "kiv/demo/bundle.hpp"

#include <optional>

#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/error.hpp"
#include "kiv/edit/paper.hpp"
#include "kiv/format/try.hpp"
#include "kiv/publish/prepare.hpp"

namespace kiv::demo {

// The order matters: the names go to the class synthesis in this order and the sealed copies come
// out in it, so copy i belongs to name i. A list shorter than kDemoStudentCount would still
// compile and leave empty names at the end; a longer one would not compile.
constinit const std::array<std::string_view, kDemoStudentCount> DEMO_STUDENTS = {
    "Adam B.",  "Alice M.", "Amir K.",  "Anna L.", "Arthur P.",  "Ines D.",  "Chloe R.", "Daniel S.",
    "Elena V.", "Emma G.",  "Ethan C.", "Eva N.",  "Gabriel T.", "Hugo F.",  "Iris H.",  "Jade W.",
    "Jonas A.", "Julia E.", "Leo O.",   "Lina Z.", "Louis Y.",   "Maya J.",  "Milo Q.",  "Nina U.",
    "Noah I.",  "Oscar X.", "Paul B.",  "Rose C.", "Sacha D.",   "Sofia F.", "Tom G.",   "Zoe H.",
};

namespace {

// The scenario points at students by name and not by index, so these four spellings must match
// entries of DEMO_STUDENTS exactly.
constexpr std::string_view kIdenticalFirst = "Elena V.";
constexpr std::string_view kIdenticalSecond = "Milo Q.";
// The bundle tests expect 9 departures and an away value of 240 in this student's record.
constexpr std::string_view kWindowLeaver = "Hugo F.";
// The bundle tests expect an elapsed value of 15 * 60 + 420 = 1320 in this student's record.
constexpr std::string_view kLateCandidate = "Rose C.";

}  // namespace

// Only the exact text "fr" selects French. "FR", "fra" or an unknown language falls back to
// English, so there is a paper to return for whatever comes in. The reference is to a namespace
// constant, so it outlives the caller.
const BuiltinPaper& demo_paper_for(std::string_view lang) {
    return lang == "fr" ? DEMO_PAPER_FR : DEMO_PAPER_EN;
}

// Parses the text into a fresh draft, then adds the bytes of the picture the text refers to. The
// paths are asked for after parsing because they are found in the parsed paper.
edit::Draft load_builtin_paper(const BuiltinPaper& paper) {
    edit::Draft draft;
    edit::parse_into_paper(draft.paper, paper.text);
    for (const std::string& path : edit::used_media_paths(draft.paper)) {
        // The triangle is the one picture known here. A reference to another path stays in the
        // paper but gets no media entry.
        if (path == kDemoTrianglePath) {
            const auto bytes = format::as_bytes(DEMO_TRIANGLE_SVG);
            draft.media.emplace(path, edit::Bytes(bytes.begin(), bytes.end()));
        }
    }
    return draft;
}

// Turns zero-based positions into ids. The question index is checked first, because the options
// can only be reached through a valid question. In the English teacher paper (3, 3) gives
// down-then-up and down-then-up-o4, (12, 0) gives "question missing", and (0, 3) gives "option
// missing" since the first question has three options.
std::expected<AnswerRef, std::string> answer_ref(const std::vector<format::Question>& questions,
                                                 std::size_t question_index, std::size_t option_index) {
    if (question_index >= questions.size()) return std::unexpected(std::string("question missing"));
    const format::Question& q = questions[question_index];
    if (option_index >= q.options.size()) return std::unexpected(std::string("option missing"));
    return AnswerRef{q.id, q.options[option_index].id};
}

// Anchors the scenario by position, because the ids are translated and differ between the two
// papers while the positions do not. Moving a question or an option in a paper therefore changes
// what the scenario points at, without an error as long as the indexes stay in range.
std::expected<DemoScenario, std::string> demo_scenario(const format::Paper& paper) {
    // Second question, first option: 5/6, the true sum of 1/2 and 1/3, although the paper ticks
    // 2/5.
    const AnswerRef key = KIV_TRY(answer_ref(paper.questions, 1, 0));
    // Fourth question, second option: "back to the same price", a wrong answer because 100 * 0.8 *
    // 1.2 = 96.
    const AnswerRef confusion = KIV_TRY(answer_ref(paper.questions, 3, 1));
    DemoScenario s;
    s.key_question_id = key.question_id;
    s.key_option_id = key.option_id;
    s.confusion_question_id = confusion.question_id;
    s.confusion_option_id = confusion.option_id;
    s.identical_first = kIdenticalFirst;
    s.identical_second = kIdenticalSecond;
    s.window_leaver = kWindowLeaver;
    s.late_candidate = kLateCandidate;
    // Calling back() on an empty vector is undefined, so a paper without themes leaves
    // last_theme_id at its default.
    if (!paper.themes.empty()) s.last_theme_id = paper.themes.back().id;
    return s;
}

// Seals the draft for an exam opened with a code and without an end code. The phrase alone seeds
// the generator, so a fresh generator from the same phrase repeats the draws; the tests use this
// to get the opening code back.
std::expected<publish::PublishedPackage, std::string> seal_demo_package(
    const edit::Draft& draft, const crypto::TeacherIdentity& identity, std::string_view seed_phrase) {
    DemoRng generator = demo_rng_from_text(seed_phrase);
    auto published =
        publish::prepare_and_seal_package(identity, draft.paper, draft, publish::PublishMode::ExamWithCode,
                                          publish::EndCode::Without, crypto::kPackageKdf, generator);
    if (!published) return std::unexpected(publish::fmt_publish_error(published.error()));
    return std::move(*published);
}

// Seals the records in order with one shared generator, so the bytes of a copy depend on what the
// copies before it have drawn. Reordering the records changes the result. One failure drops the
// whole list and returns the error text.
std::expected<std::vector<std::pair<std::string, std::vector<std::uint8_t>>>, std::string> seal_demo_copies(
    const std::vector<format::CopyRecord>& records, const crypto::PackageHeader& header, DemoRng& generator) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> copies;
    copies.reserve(records.size());
    for (const format::CopyRecord& record : records) {
        auto sealed = crypto::seal_copy(header, record, generator);
        if (!sealed) return std::unexpected(crypto::crypto_error_text(sealed.error()));
        // The file name comes from the receipt of the sealed copy. Receipt and bytes are separate
        // members, so moving the bytes in the same call does not disturb the name.
        copies.emplace_back(sealed->receipt + ".kivres", std::move(sealed->bytes));
    }
    return copies;
}

std::expected<DemoBundle, std::string> build_demo_bundle(const BuiltinPaper& paper) {
    edit::Draft draft = load_builtin_paper(paper);
    // Checked before anything is sealed, because the class synthesis gets the questions and the
    // difficulties as two separate lists that must pair up. A paper of eleven or thirteen
    // questions stops here.
    if (draft.paper.questions.size() != DEMO_DIFFICULTIES.size())
        return std::unexpected(std::string("the teacher paper needs one difficulty per question"));

    const std::string package_phrase = std::string(kDemoPackagePhrase) + std::string(paper.lang);
    // The optional allows the identity to be destroyed straight after sealing instead of at the
    // end of the function. The inner block does the same for the generator it was derived from.
    std::optional<crypto::TeacherIdentity> identity;
    {
        DemoRng generator = demo_rng_from_text(kDemoIdentityLabel);
        identity = derive_demo_identity(generator);
    }
    auto prepared = seal_demo_package(draft, *identity, package_phrase);
    identity.reset();  // the secrets wipe themselves
    if (!prepared) return std::unexpected(std::move(prepared.error()));

    // The header is read from the sealed bytes, so the records and the copies carry the id that
    // the package really has.
    const auto header = crypto::read_package_header(prepared->bytes);
    if (!header) return std::unexpected(crypto::crypto_error_text(header.error()));

    const DemoScenario scenario = KIV_TRY(demo_scenario(draft.paper));
    const std::vector<std::string> names(DEMO_STUDENTS.begin(), DEMO_STUDENTS.end());
    const std::vector<format::CopyRecord> results = analysis::synth_demo_class(
        draft.paper, DEMO_DIFFICULTIES, names, scenario, header->package_id, kDemoSeed);

    // The copies get a phrase of their own, so their stream does not depend on how many bytes the
    // package drew. The language at the end keeps the English and French streams apart.
    DemoRng copies_generator = demo_rng_from_text(std::string(kDemoCopiesPhrase) + std::string(paper.lang));
    auto copies = KIV_TRY(seal_demo_copies(results, *header, copies_generator));

    DemoBundle bundle;
    // The draft may be moved only now, since the scenario and the synthetic class both read its
    // paper above.
    bundle.draft = std::move(draft);
    bundle.package_name = "teacher-demo-" + std::string(paper.lang) + ".kivpack";
    bundle.package = std::move(prepared->bytes);
    bundle.copies = std::move(copies);
    return bundle;
}

}  // namespace kiv::demo
