/*
 * Checks the sample class from end to end, from the structure of the two teacher papers to what
 * the analysis finds in the opened copies. The first tests work on parsed papers and the scenario
 * alone; the later ones seal whole bundles and open them again with the demo code or identity.
 * Finished bundles are shared through bundle(), so they are built once for the tests that only
 * read them. Many expectations are exact, such as ids, ticks, sizes and error texts, so a change
 * to the papers usually needs a change here.
 */
#include "kiv/demo/bundle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "kiv/analysis/analysis.hpp"
#include "kiv/crypto/copy.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/publish/publish.hpp"

namespace {

using kiv::demo::BuiltinPaper;
using kiv::demo::DemoBundle;

// The first call builds both languages, whichever one is asked for, and later calls reuse them.
// The bundles are const and live until the program ends, so a test can hold the reference and
// cannot alter what another test sees.
const DemoBundle& bundle(const std::string& lang) {
    static const DemoBundle en = *kiv::demo::build_demo_bundle(kiv::demo::DEMO_PAPER_EN);
    static const DemoBundle fr = *kiv::demo::build_demo_bundle(kiv::demo::DEMO_PAPER_FR);
    return lang == "fr" ? fr : en;
}

// Addresses are compared, not contents, which proves that the constant itself is returned and not
// a copy. "FR" and "fra" show that neither case nor a longer tag is accepted.
TEST(DemoPaperFor, OnlyExactlyFrIsFrench) {
    EXPECT_EQ(&kiv::demo::demo_paper_for("fr"), &kiv::demo::DEMO_PAPER_FR);
    for (const char* lang : {"en", "de", "", "fra", "FR"})
        EXPECT_EQ(&kiv::demo::demo_paper_for(lang), &kiv::demo::DEMO_PAPER_EN) << lang;
}

// The scenario and the report rely on this structure; both languages share it.
TEST(DemoPaper, BothLanguagesHaveTheStructureOfTheSampleClass) {
    // One row per question, in paper order. Ids and theme ids are given per language, the rest
    // once because both papers must agree on it. keys has one flag per option: {0, 1, 0} means
    // three options with the second ticked.
    struct Row {
        const char* en;
        const char* fr;
        const char* theme_en;
        const char* theme_fr;
        std::uint8_t level;
        std::uint32_t seconds;
        std::vector<bool> keys;
    };
    // The second row expects the tick on 2/5, which is the wrong sum. It guards the doubted key
    // that the last test wants the analysis to report.
    const Row rows[] = {
        {"linear-equation", "equation-premier-degre", "maths", "maths", 3, 30, {0, 1, 0}},
        {"adding-fractions", "somme-fractions", "maths", "maths", 3, 40, {0, 1, 0}},
        {"triangle-hypotenuse", "hypotenuse-triangle", "maths", "maths", 3, 40, {0, 0, 1}},
        {"down-then-up", "baisse-hausse", "maths", "maths", 4, 50, {1, 0, 0, 0}},
        {"summer-seasons", "saisons-ete", "science", "sciences", 2, 30, {0, 1, 0}},
        {"photosynthesis", "photosynthese", "science", "sciences", 2, 30, {0, 1, 1, 0}},
        {"average-speed", "vitesse-moyenne", "science", "sciences", 3, 40, {0, 0, 1}},
        {"boiling-water", "ebullition-eau", "science", "sciences", 1, 20, {1, 0}},
        {"loop-sum", "boucle-somme", "code", "code", 3, 40, {0, 1, 0}},
        {"string-concatenation", "concatenation", "code", "code", 3, 30, {0, 0, 1}},
        {"python-lists", "listes-python", "code", "code", 3, 40, {0, 1, 0, 1}},
        {"floor-division", "division-entiere", "code", "code", 4, 40, {0, 1, 0}},
    };
    for (const BuiltinPaper* builtin : {&kiv::demo::DEMO_PAPER_EN, &kiv::demo::DEMO_PAPER_FR}) {
        const bool fr = builtin->lang == "fr";
        SCOPED_TRACE(builtin->lang);
        const kiv::edit::Draft d = kiv::demo::load_builtin_paper(*builtin);
        const kiv::format::Paper& p = d.paper;
        EXPECT_EQ(p.lang, builtin->lang);
        // Sealing refuses a paper with lint errors, so an error here would also stop the bundle
        // from being built.
        EXPECT_TRUE(kiv::publish::lint_errors(p).empty());
        EXPECT_EQ(p.duration, 15u);
        EXPECT_EQ(p.penalty, 0.0f);
        EXPECT_EQ(p.unanswered_penalty, 0.0f);
        EXPECT_TRUE(p.partial && p.shuffle_questions && p.shuffle_options && p.show_answer_count);
        EXPECT_FALSE(p.notes.empty());
        ASSERT_EQ(p.themes.size(), 3u);
        for (const auto& t : p.themes) EXPECT_FALSE(t.course.empty()) << t.id;
        // ASSERT and not EXPECT, because the loop below uses the row number as an index into the
        // questions.
        ASSERT_EQ(p.questions.size(), std::size(rows));
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const Row& r = rows[i];
            const kiv::format::Question& q = p.questions[i];
            SCOPED_TRACE(q.id);
            EXPECT_EQ(q.id, fr ? r.fr : r.en);
            EXPECT_EQ(q.theme_id, fr ? r.theme_fr : r.theme_en);
            EXPECT_EQ(q.level, r.level);
            EXPECT_EQ(q.seconds, r.seconds);
            std::vector<bool> keys;
            for (const auto& o : q.options) {
                keys.push_back(o.correct);
                // An explanation is required for wrong options as well as right ones.
                EXPECT_FALSE(o.explanation.empty()) << o.id;
            }
            EXPECT_EQ(keys, r.keys);
            EXPECT_FALSE(q.rule.empty());
            EXPECT_FALSE(q.review.empty());
        }
        // The picture opens the third question; the ninth holds Python with line 3 marked.
        EXPECT_EQ(std::get<kiv::format::MediaBlock>(p.questions[2].blocks.front()).path,
                  "media/triangle.svg");
        // The code block is searched for, since the text of the question comes before it.
        const auto code =
            std::find_if(p.questions[8].blocks.begin(), p.questions[8].blocks.end(),
                         [](const auto& b) { return std::holds_alternative<kiv::format::CodeBlock>(b); });
        // Has to stop the test here, because the iterator is dereferenced next.
        ASSERT_NE(code, p.questions[8].blocks.end());
        EXPECT_EQ(std::get<kiv::format::CodeBlock>(*code).language, "python");
        // With braces this is a list holding the single value 3; with parentheses it would be
        // three zeros.
        EXPECT_EQ(std::get<kiv::format::CodeBlock>(*code).lines, std::vector<std::uint32_t>{3});
        ASSERT_EQ(d.media.size(), 1u);
        EXPECT_EQ(d.media.begin()->second.size(), 576u);
    }
}

// The first text shows the triangle twice and still has to give one media entry. The second uses a
// path the loader does not know and has to give none.
TEST(LoadBuiltinPaper, StoresThePictureOnlyForItsOwnPath) {
    const std::string head = "---\ntitle: T\n---\n# THEME t\n## Q q1\nWhich?\n";
    const std::string text_ours =
        head + "![alt](media/triangle.svg)\n![alt](media/triangle.svg)\n- [x] a\n- [ ] b\n";
    const std::string text_other = head + "![alt](media/other.svg)\n- [x] a\n- [ ] b\n";
    const auto ours = kiv::demo::load_builtin_paper({"en", text_ours});
    ASSERT_EQ(ours.media.size(), 1u);
    EXPECT_EQ(ours.media.begin()->first, "media/triangle.svg");
    const std::string svg(ours.media.begin()->second.begin(), ours.media.begin()->second.end());
    EXPECT_EQ(svg, kiv::demo::DEMO_TRIANGLE_SVG);
    EXPECT_TRUE(kiv::demo::load_builtin_paper({"en", text_other}).media.empty());
}

// The size is in bytes and matches the one expected of the media entry in the teacher papers. The
// parts are only searched for, so their order is not checked.
TEST(DemoTriangle, IsTheDescribedPicture) {
    const std::string_view svg = kiv::demo::DEMO_TRIANGLE_SVG;
    EXPECT_EQ(svg.size(), 576u);
    for (const char* part : {"viewBox=\"0 0 240 190\"", "width=\"240\"", "height=\"190\"", "role=\"img\"",
                             ">4 cm<", ">3 cm<", ">?<", "font-weight=\"bold\""})
        EXPECT_NE(svg.find(part), std::string_view::npos) << part;
}

// Uses the first index past each end: 12 for twelve questions, and 3 for the three options of the
// first question. The same 3 is valid on the fourth question, which has four options, and gives an
// id ending in o4 because ids count from 1.
TEST(AnswerRef, RefusesIndexesOutOfRange) {
    const auto p = kiv::demo::load_builtin_paper(kiv::demo::DEMO_PAPER_EN).paper;
    EXPECT_EQ(kiv::demo::answer_ref(p.questions, 12, 0).error(), "question missing");
    EXPECT_EQ(kiv::demo::answer_ref(p.questions, 0, 3).error(), "option missing");
    EXPECT_EQ(*kiv::demo::answer_ref(p.questions, 3, 3),
              (kiv::demo::AnswerRef{"down-then-up", "down-then-up-o4"}));
    // An empty paper already fails on the first anchor, and the error of answer_ref comes through
    // unchanged.
    EXPECT_EQ(kiv::demo::demo_scenario(kiv::format::Paper{}).error(), "question missing");
}

// The French ids show that the anchors follow the positions in the paper. Option index 0 appears
// as o1 and index 1 as o2.
TEST(DemoScenario, AnchorsOfTheTeacherPaper) {
    const auto fr = kiv::demo::demo_scenario(kiv::demo::load_builtin_paper(kiv::demo::DEMO_PAPER_FR).paper);
    ASSERT_TRUE(fr.has_value());
    kiv::demo::DemoScenario expected;
    expected.key_question_id = "somme-fractions";
    expected.key_option_id = "somme-fractions-o1";
    expected.confusion_question_id = "baisse-hausse";
    expected.confusion_option_id = "baisse-hausse-o2";
    expected.identical_first = "Elena V.";
    expected.identical_second = "Milo Q.";
    expected.window_leaver = "Hugo F.";
    expected.late_candidate = "Rose C.";
    expected.last_theme_id = "code";
    EXPECT_EQ(*fr, expected);
}

TEST(DemoBundle, RefusesAPaperWithoutOneDifficultyPerQuestion) {
    const std::string text(kiv::demo::DEMO_PAPER_EN.text);
    // Cutting at the last question heading drops floor-division and leaves eleven questions.
    const std::string eleven = text.substr(0, text.rfind("## Q "));
    // The extra question is well formed, so the count is what gets this paper refused.
    const std::string thirteen =
        text + "\n## Q extra | level 1 | 10s\nOne more?\n- [x] yes\n> yes\n- [ ] no\n> no\n";
    for (const std::string& t : {eleven, thirteen}) {
        const auto out = kiv::demo::build_demo_bundle({"en", t});
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error(), "the teacher paper needs one difficulty per question");
    }
}

// The twelve questions are still there, so the paper passes the count check and fails in the
// sealing step. This shows that the publish error reaches the caller as text.
TEST(DemoBundle, ABrokenTeacherPaperGivesThePublishError) {
    std::string text(kiv::demo::DEMO_PAPER_EN.text);
    // The 7 is the length of "title: ". The first match is the key in the front matter, which is
    // the one to break.
    text.replace(text.find("title: "), 7, "titel: ");
    const auto out = kiv::demo::build_demo_bundle({"en", text});
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), "the paper has 1 error(s): fix them before publishing");
}

// Compares a fresh build with the shared one, so two separate runs have to agree on every byte of
// the package and the copies. A source of randomness outside the seeded generators would show up
// here.
TEST(DemoBundle, TwoBuildsAreByteIdenticalAndTheLanguagesDiffer) {
    for (const BuiltinPaper* p : {&kiv::demo::DEMO_PAPER_EN, &kiv::demo::DEMO_PAPER_FR}) {
        const auto again = kiv::demo::build_demo_bundle(*p);
        ASSERT_TRUE(again.has_value());
        const DemoBundle& first = bundle(std::string(p->lang));
        EXPECT_EQ(again->package, first.package);
        EXPECT_EQ(again->copies, first.copies);
        EXPECT_EQ(again->draft, first.draft);
        EXPECT_EQ(again->package_name, "teacher-demo-" + std::string(p->lang) + ".kivpack");
    }
    // Paper text and seed phrase both depend on the language, so equal bytes would mean that the
    // language had been lost on the way.
    EXPECT_NE(bundle("en").package, bundle("fr").package);
    EXPECT_NE(bundle("en").copies, bundle("fr").copies);
}

TEST(DemoBundle, PackageOpensWithTheDemoCodeAndTheDemoIdentity) {
    const DemoBundle& b = bundle("en");
    // Replays the generator of the package: same phrase, same language, and the code as its first
    // draw. The code opens the package only while sealing draws it first too.
    kiv::demo::DemoRng g = kiv::demo::demo_rng_from_text(std::string(kiv::demo::kDemoPackagePhrase) + "en");
    const std::string code = kiv::demo::demo_code(g);
    const auto opened = kiv::crypto::open_exam_package(b.package, code);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->header.opening, kiv::crypto::OpeningKind::Code);
    EXPECT_FALSE(opened->header.end_code);
    std::vector<std::string> entries;
    for (const auto& e : opened->entries) entries.push_back(e.path);
    // Comparing whole vectors fixes the order of the entries as well as their names.
    EXPECT_EQ(entries, (std::vector<std::string>{"media/triangle.svg", "code.tokens", "formulas.mathml"}));

    const kiv::crypto::TeacherIdentity demo = kiv::demo::public_demo_identity();
    // Shows that the package was signed by the identity that public_demo_identity derives again
    // from the label.
    EXPECT_EQ(opened->header.signing_public_key, demo.signing_public_key);
    // The answers are opened with the identity, whereas the exam above was opened with the code.
    const auto key =
        kiv::crypto::open_answer_paper(b.package, kiv::crypto::AnswerUnlock::with_identity(demo));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->questions.size(), 12u);
}

// Opens the copies as a teacher would and then runs the class analysis on them, so it covers the
// names, the sealing, the scenario and the report together.
TEST(DemoBundle, CopiesAreNamedByReceiptAndPlayTheScenario) {
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const DemoBundle& b = bundle(lang);
        const kiv::crypto::TeacherIdentity demo = kiv::demo::public_demo_identity();
        const auto header = kiv::crypto::read_package_header(b.package);
        ASSERT_TRUE(header.has_value());
        ASSERT_EQ(b.copies.size(), 32u);

        std::vector<kiv::crypto::OpenedCopy> opened;
        for (std::size_t i = 0; i < b.copies.size(); ++i) {
            // Position i in the bundle has to be student i of DEMO_STUDENTS, which the name check
            // below relies on.
            const auto& [name, bytes] = b.copies[i];
            // The receipt is computed again from the bytes, which ties the file name to the
            // content of the file.
            EXPECT_EQ(name, kiv::crypto::copy_receipt(bytes) + ".kivres");
            auto copy = kiv::crypto::open_copy(bytes, demo);
            ASSERT_TRUE(copy.has_value()) << name;
            EXPECT_EQ(copy->record.name, kiv::demo::DEMO_STUDENTS[i]);
            // Ties the copy to this package; the English and French classes are checked against
            // their own headers.
            EXPECT_EQ(copy->record.package_id, header->package_id);
            opened.push_back(std::move(*copy));
        }
        // Expects a name that is in the class, because the search result is dereferenced directly.
        auto by_name = [&](std::string_view n) -> const kiv::format::CopyRecord& {
            return std::find_if(opened.begin(), opened.end(),
                                [&](const auto& c) { return c.record.name == n; })
                ->record;
        };
        EXPECT_EQ(by_name("Milo Q.").answers, by_name("Elena V.").answers);
        EXPECT_EQ(by_name("Hugo F.").departures, 9u);
        EXPECT_EQ(by_name("Hugo F.").away, 240u);
        // The paper lasts 15 minutes, or 900 seconds, so 420 more makes 1320, seven minutes over.
        EXPECT_EQ(by_name("Rose C.").elapsed, 15u * 60 + 420);

        // What the report of the sample class is there to show.
        const kiv::format::Paper paper = b.draft.paper;
        std::vector<kiv::analysis::CopyView> views;
        // Each view holds a pointer to a record inside opened, so that vector must not grow or go
        // away until the analysis is done.
        for (const auto& c : opened) views.push_back({&c.record, c.receipt});
        const auto analysis = kiv::analysis::analyse_class(paper, header->package_id, views, {});
        // T appears only in the body, so it cannot be deduced from the argument. That is why the
        // calls below name it through the template operator().
        auto finding = [&]<class T>(const std::string& question) {
            return std::any_of(analysis.findings.begin(), analysis.findings.end(), [&](const auto& f) {
                const T* t = std::get_if<T>(&f);
                return t != nullptr && t->question_id == question;
            });
        };
        // Indexes 1 and 3 are the questions that demo_scenario anchors, so this closes the loop
        // from the planted answers to the findings.
        EXPECT_TRUE(finding.template operator()<kiv::analysis::KeyToCheck>(paper.questions[1].id));
        EXPECT_TRUE(finding.template operator()<kiv::analysis::SharedConfusion>(paper.questions[3].id));
        // Looks only at the kind of anomaly and not at the student concerned; the records of the
        // students in the scenario are checked above.
        auto anomaly = [&]<class T>() {
            return std::any_of(analysis.anomalies.begin(), analysis.anomalies.end(),
                               [](const auto& a) { return std::holds_alternative<T>(a); });
        };
        EXPECT_TRUE(anomaly.template operator()<kiv::analysis::IdenticalAnswers>());
        EXPECT_TRUE(anomaly.template operator()<kiv::analysis::WindowExits>());
        EXPECT_TRUE(anomaly.template operator()<kiv::analysis::Overtime>());
    }
}

}  // namespace
