/*
 * Runs the publishing path on small drafts and checks what gets packed, drawn and reported.
 * Randomness comes from a predictable stream that logs the size of each draw, so the tests can
 * replay the codes and show that a refused paper consumed nothing. Two tests also open the sealed
 * bytes again, one reading the header and the other both the candidates' copy and the answer key.
 */
#include "kiv/publish/prepare.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/package.hpp"

namespace {

using kiv::crypto::KdfParams;
using kiv::crypto::RandomSource;
using kiv::edit::Draft;
using kiv::format::Paper;
using kiv::publish::EndCode;
using kiv::publish::PublishMode;

// Byte n of the stream is n * 37 + 11: deterministic, and it records the
// size of every draw so a test can tell what was drawn in which order.
class CountingRandom final : public RandomSource {
  public:
    void fill(std::span<std::uint8_t> out) override {
        // The position carries on across calls, so the bytes depend only on how many were drawn
        // before: 11, 48, 85 and so on, cut to 8 bits. Two fresh instances asked for the same
        // sizes give the same bytes.
        for (auto& b : out) b = static_cast<std::uint8_t>(next_++ * 37 + 11);
        sizes.push_back(out.size());
    }
    // One element per call of fill, in call order; empty means nothing was drawn.
    std::vector<std::size_t> sizes;

  private:
    std::size_t next_ = 0;
};

// Sealing accepts these settings, unlike the {1, 1, 1} of the last test.
constexpr KdfParams kCheap{8, 1, 1};

// Generated once, on first use, from a generator of its own, so its draws never appear in the
// sizes a test inspects.
const kiv::crypto::TeacherIdentity& teacher() {
    static const kiv::crypto::TeacherIdentity id = [] {
        CountingRandom r;
        return kiv::crypto::generate_identity(r);
    }();
    return id;
}

// A question that passes the validator as long as its statement does: two options, the first one
// correct. The theme id "t" has to match the theme that draft_of adds.
kiv::format::Question question(std::string id, std::vector<kiv::format::Block> blocks) {
    kiv::format::Question q;
    q.id = id;
    q.theme_id = "t";
    q.blocks = std::move(blocks);
    q.options = {{id + "-o1", "yes", "", true}, {id + "-o2", "no", "", false}};
    return q;
}

kiv::format::MediaBlock picture(std::string path) {
    return {std::move(path), "a picture", kiv::format::MediaKind::Image};
}

// Leaves the media map empty; a test whose questions show pictures has to add the files itself.
Draft draft_of(std::vector<kiv::format::Question> questions) {
    Draft d;
    d.paper.title = "Sample";
    d.paper.themes.push_back({"t", "Theme", "", ""});
    d.paper.questions = std::move(questions);
    return d;
}

std::vector<std::string> names(const std::vector<kiv::format::MediaEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.path);
    return out;
}

TEST(PreparePackage, ValidatorErrorsRefuseBeforeAnythingIsDrawn) {
    Draft d = draft_of({question("q1", {kiv::format::TextBlock{"Which?"}})});
    d.paper.title = "";                               // an error
    // This was the only correct option, so the question now has none.
    d.paper.questions[0].options[0].correct = false;  // another
    d.paper.questions.push_back(question("q2", {}));  // an empty statement: a warning at most
    CountingRandom r;
    const auto out = kiv::publish::prepare_and_seal_package(teacher(), d.paper, d, PublishMode::ExamWithCode,
                                                            EndCode::With, kCheap, r);
    ASSERT_FALSE(out.has_value());
    const auto* count = std::get_if<kiv::publish::ErrorCount>(&out.error());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->errors, kiv::publish::lint_errors(d.paper));
    for (const auto& e : count->errors) EXPECT_EQ(e.severity, kiv::format::Severity::Error);
    // An opening code and an end code were both asked for, so an empty log shows that the gate
    // comes before the codes.
    EXPECT_TRUE(r.sizes.empty());
}

TEST(PreparePackage, MediaTravelOnceAndAMissingFileIsNamed) {
    Draft d = draft_of({
        question("q1", {picture("media/a.png"), kiv::format::TextBlock{"Which $x^2$?"}}),
        question("q2", {picture("media/b.png"), picture("media/a.png"), kiv::format::TextBlock{"Same?"}}),
        question("q3", {kiv::format::TextBlock{"Prints?"}, kiv::format::CodeBlock{"python", {}, "print(1)"}}),
    });
    d.media["media/a.png"] = {1, 2, 3};
    d.media["media/b.png"] = {4};
    // No question shows this file, so it must not appear among the entries.
    d.media["media/unused.png"] = {5};
    const auto entries = kiv::publish::content_entries(d.paper, d);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(names(*entries),
              (std::vector<std::string>{"media/a.png", "media/b.png", "code.tokens", "formulas.mathml"}));
    EXPECT_EQ((*entries)[0].data, (std::vector<std::uint8_t>{1, 2, 3}));

    // The paper still refers to this file in q2, after a.png has already been gathered, so the
    // error must name b.png.
    d.media.erase("media/b.png");
    CountingRandom r;
    const auto out = kiv::publish::prepare_and_seal_package(teacher(), d.paper, d, PublishMode::Exam,
                                                            EndCode::Without, kCheap, r);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), (kiv::publish::PublishError{kiv::publish::Read{"media/b.png", "missing"}}));
    // No code is asked for here, but sealing would start by drawing the package id, so an empty
    // log means sealing never began.
    EXPECT_TRUE(r.sizes.empty());
}

TEST(PreparePackage, PlainPaperCarriesOnlyItsMedia) {
    Draft d = draft_of(
        {question("q1", {kiv::format::TextBlock{"Which one costs 5 $ or 6 $?"}, picture("media/a.png")})});
    d.media["media/a.png"] = {9};
    const auto entries = kiv::publish::content_entries(d.paper, d);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(names(*entries), std::vector<std::string>{"media/a.png"});
}

TEST(PreparePackage, CodesFollowTheModeAndTheOpeningCodeIsDrawnFirst) {
    struct Case {
        PublishMode mode;
        EndCode end;
        bool opening;
        bool end_code;
    };
    const Case cases[] = {
        {PublishMode::Exam, EndCode::Without, false, false},
        {PublishMode::Exam, EndCode::With, false, true},
        {PublishMode::ExamWithCode, EndCode::Without, true, false},
        {PublishMode::ExamWithCode, EndCode::With, true, true},
        {PublishMode::Practice, EndCode::With, false, false},
        {PublishMode::Practice, EndCode::Without, false, false},
    };
    const Draft d = draft_of({question("q1", {kiv::format::TextBlock{"Which?"}})});
    for (const Case& c : cases) {
        // Gives each case its own number from 0 to 5: ExamWithCode with an end code is 1 * 2 + 1 =
        // 3.
        SCOPED_TRACE(static_cast<int>(c.mode) * 2 + static_cast<int>(c.end));
        CountingRandom r;
        const auto out =
            kiv::publish::prepare_and_seal_package(teacher(), d.paper, d, c.mode, c.end, kCheap, r);
        ASSERT_TRUE(out.has_value()) << kiv::publish::fmt_publish_error(out.error());
        EXPECT_EQ(out->opening_code.has_value(), c.opening);
        EXPECT_EQ(out->end_code.has_value(), c.end_code);
        EXPECT_EQ(out->practice, c.mode == PublishMode::Practice);

        // Replaying the stream: the codes are its first draws, opening first.
        CountingRandom replay;
        // The replay draws only when the case has that code. An extra draw would advance the
        // stream and spoil the comparison of the end code that follows.
        if (c.opening) {
            EXPECT_EQ(out->opening_code, kiv::crypto::new_code(replay));
        }
        if (c.end_code) {
            EXPECT_EQ(out->end_code, kiv::crypto::new_code(replay));
        }
        const std::size_t codes = (c.opening ? 1 : 0) + (c.end_code ? 1 : 0);
        for (std::size_t i = 0; i < codes; ++i) EXPECT_EQ(r.sizes[i], 8u);
        // The code count is also the index of the first draw after the codes: with both codes the
        // log starts 8, 8, 16, with none it starts at 16.
        EXPECT_EQ(r.sizes[codes], 16u);  // then sealing: the package id

        const auto header = kiv::crypto::read_package_header(out->bytes);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(out->package_id, header->package_id);
        EXPECT_EQ(header->practice, out->practice);
        EXPECT_EQ(header->end_code, c.end_code);
        EXPECT_EQ(header->kdf_params, kCheap);
        EXPECT_EQ(out->fingerprint, kiv::crypto::teacher_fingerprint(teacher()));
        // The fingerprint computed from the sealed header must equal the one computed from the
        // identity, so the package can be matched to its teacher.
        EXPECT_EQ(out->fingerprint, kiv::crypto::teacher_fingerprint(*header));
    }
}

TEST(PreparePackage, SealedPackageOpensWithItsCodeAndHoldsItsEntries) {
    Draft d = draft_of({question("q1", {picture("media/a.png"), kiv::format::TextBlock{"Which $y$?"}})});
    // $$z$$ occurs only in this explanation and $y$ only in the statement, so each copy has a
    // reason to carry its own formula table.
    d.paper.questions[0].options[0].explanation = "because $$z$$";
    d.media["media/a.png"] = {7, 7};
    CountingRandom r;
    const auto out = kiv::publish::prepare_and_seal_package(teacher(), d.paper, d, PublishMode::ExamWithCode,
                                                            EndCode::Without, kCheap, r);
    ASSERT_TRUE(out.has_value()) << kiv::publish::fmt_publish_error(out.error());
    // The random stream is fixed, so the real opening code is the same on every run and cannot
    // match this one by chance.
    EXPECT_FALSE(kiv::crypto::open_exam_package(out->bytes, "0000-0000-0000").has_value());
    const auto opened = kiv::crypto::open_exam_package(out->bytes, *out->opening_code);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(names(opened->entries), (std::vector<std::string>{"media/a.png", "formulas.mathml"}));
    EXPECT_EQ(opened->paper.questions[0].options[0].explanation, "");  // the candidates' copy

    // The teacher's identity alone unlocks the answer key; the opening code is not passed.
    const auto key =
        kiv::crypto::open_answer_key(out->bytes, kiv::crypto::AnswerUnlock::with_identity(teacher()));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->paper.questions[0].options[0].explanation, "because $$z$$");
    // The picture belongs to the candidates' copy and is not repeated in the answer key.
    EXPECT_EQ(names(key->entries), std::vector<std::string>{"formulas.mathml"});
}

TEST(PreparePackage, SealingErrorIsReported) {
    const Draft d = draft_of({question("q1", {kiv::format::TextBlock{"Which?"}})});
    CountingRandom r;
    // The paper itself is valid, so the refusal comes from the key derivation settings during
    // sealing and must arrive wrapped as a Crypto error.
    const auto out = kiv::publish::prepare_and_seal_package(teacher(), d.paper, d, PublishMode::Exam,
                                                            EndCode::Without, KdfParams{1, 1, 1}, r);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(),
              kiv::publish::PublishError{kiv::publish::Crypto{kiv::crypto::CryptoError::bad_kdf_params()}});
}

}  // namespace
