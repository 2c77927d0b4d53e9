// The publish screen's choices as the sealing takes them, the identity
// form's checks of a new phrase and the line of a failed unlock, the errors
// it counts and the line of a failed publication, the room sheet's facts and
// closing line, and the refusal of the sample class's identity.
#include <gtest/gtest.h>

#include <kiv/crypto/kdf.hpp>
#include <kiv/crypto/random.hpp>
#include <kiv/demo/rng.hpp>
#include <kiv/edit/paper.hpp>
#include <kiv/publish/publish.hpp>
#include <kiv/ui/node.hpp>

#include "publish/identity_tasks.hpp"
#include "publish/publish_task.hpp"
#include "publish/room_sheet.hpp"
#include "state/work_state.hpp"
#include "write/issue_text.hpp"

namespace kiv::studio {
namespace {

using publish::EndCode;
using publish::PublishMode;

TEST(PublishChoiceTest, PracticeWinsOverBothCodeBoxes) {
    struct Case {
        PublishChoice choice;
        PublishMode mode;
        EndCode end;
    };
    const Case cases[] = {
        {{false, false, false}, PublishMode::Exam, EndCode::Without},
        {{false, true, false}, PublishMode::ExamWithCode, EndCode::Without},
        {{false, false, true}, PublishMode::Exam, EndCode::With},
        {{false, true, true}, PublishMode::ExamWithCode, EndCode::With},
        {{true, true, true}, PublishMode::Practice, EndCode::Without},
        {{true, false, false}, PublishMode::Practice, EndCode::Without},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(publish_mode(c.choice), c.mode);
        EXPECT_EQ(end_code_request(c.choice), c.end);
    }
}

TEST(NewPhraseTest, ChecksBeforeAnyKeyIsDerived) {
    struct Case {
        std::string phrase, again;
        PhraseCheck want;
    };
    const Case cases[] = {
        {"correct horse battery", "", PhraseCheck::FocusSecond},
        {"", "", PhraseCheck::TooShort},
        {"correct horse battery", "correct horse battery ", PhraseCheck::Differ},
        {"short", "short", PhraseCheck::TooShort},
        // Twelve characters typed, five left once trimmed: refused with its text,
        // not left to the sealing to refuse silently.
        {"    abcde   ", "    abcde   ", PhraseCheck::TooShort},
        {"éééééééééééé", "éééééééééééé", PhraseCheck::Pass},  // twelve characters, 24 bytes
        {"ééééééééééé", "ééééééééééé", PhraseCheck::TooShort},
        {"correct horse battery", "correct horse battery", PhraseCheck::Pass},
    };
    for (const Case& c : cases) EXPECT_EQ(check_new_phrases(c.phrase, c.again), c.want) << c.phrase;
}

// A kept identity that does not read as an identity file is damaged, whatever
// the phrase; only WrongSecret is a wrong phrase. A chosen file keeps the line
// that says it may be no identity file at all.
TEST(UnlockFailureTest, ADamagedKeptIdentityIsNeverAWrongPhrase) {
    const std::string phrase = "correct horse battery staple";
    const auto sealed =
        crypto::seal_identity(crypto::generate_identity(crypto::os_random()), phrase, crypto::kSmallestKdf);
    ASSERT_TRUE(sealed);
    const Bytes good = *sealed;
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        std::string phrase;
        bool reads;
        crypto::CryptoErrorKind kind;
    };
    const Case cases[] = {
        {"cut short", Bytes(good.begin(), good.begin() + 200), phrase, false,
         crypto::CryptoErrorKind::Malformed},
        {"empty", Bytes{}, phrase, false, crypto::CryptoErrorKind::WrongKind},
        {"trailing byte", with([](Bytes& b) { b.push_back(0); }), phrase, false,
         crypto::CryptoErrorKind::Malformed},
        {"another kind", with([](Bytes& b) { b[3] = 'P'; }), phrase, false,
         crypto::CryptoErrorKind::WrongKind},
        {"a newer version", with([](Bytes& b) { b[4] = 9; }), phrase, false,
         crypto::CryptoErrorKind::UnsupportedVersion},
        {"wrong phrase", good, "not the phrase at all", true, crypto::CryptoErrorKind::WrongSecret},
        {"altered secret", with([](Bytes& b) { b.back() ^= 1; }), phrase, true,
         crypto::CryptoErrorKind::WrongSecret},
    };
    for (const Lang lang : {Lang::En, Lang::Fr}) {
        const Texts& texts = texts_for(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(reads_as_identity_file(c.file), c.reads);
            const auto opened = crypto::open_identity(c.file, c.phrase);
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error().kind, c.kind);
            const bool wrong_phrase = c.kind == crypto::CryptoErrorKind::WrongSecret;
            EXPECT_EQ(unlock_failure_text(opened.error(), IdentitySource::Kept, texts),
                      wrong_phrase ? texts[225] : texts[TEXT_KEPT_IDENTITY_DAMAGED]);
            EXPECT_EQ(unlock_failure_text(opened.error(), IdentitySource::Chosen, texts), texts[225]);
        }
    }
    EXPECT_TRUE(reads_as_identity_file(good));
    // Decrypted, yet not the identity its header claims: damaged too.
    EXPECT_EQ(unlock_failure_text(crypto::CryptoError::malformed("public keys do not match the secrets"),
                                  IdentitySource::Kept, texts_for(Lang::Fr)),
              texts_for(Lang::Fr)[TEXT_KEPT_IDENTITY_DAMAGED]);
}

// A picture the paper names but the draft lacks is an error of the full check,
// which Write shows, not of the paper alone: Publish counts it all the same.
TEST(PublishCountsTest, TheErrorsWriteShowsBlockPublishing) {
    edit::Draft draft = edit::new_paper("P", "en");
    (void)edit::parse_into_paper(draft.paper,
                                 "---\ntitle: Fixture\nlang: en\n---\n\n# THEME t | T\nCOURSE: Chapter\n\n"
                                 "## Q q1 | level 2\nWhich one?\n\n![A picture](media/missing.png)\n\n"
                                 "- [x] one\n  > Yes.\n- [ ] two\n  > No.\n\nRULE: Count.\n");
    const WorkState work = new_work_state(draft, {});
    ASSERT_TRUE(publish::lint_errors(work.draft.paper).empty());
    const FindingCounts counts = count_findings(work.collect_issues());
    EXPECT_EQ(counts.errors, 1u);
    EXPECT_EQ(issue_counts_text(work.collect_issues(), Wording::English).substr(0, 7), "1 error");
}

// Every failure is named by the interface's own texts; the library's English
// text comes only after them.
TEST(PublishFailureTest, EveryFailureIsNamedInTheInterfaceLanguage) {
    const publish::PublishError failures[] = {
        publish::ErrorCount{{format::Diagnostic{}, format::Diagnostic{}}},
        publish::Read{"media/missing.png", "missing"},
        publish::Crypto{crypto::CryptoError::bad_kdf_params()},
    };
    for (const Lang lang : {Lang::En, Lang::Fr}) {
        const Texts& texts = texts_for(lang);
        const std::string expected[] = {
            std::string(texts[200]) + " (2)",
            fill_text(texts[TEXT_PUBLISH_MEDIA_MISSING], {{"path", "media/missing.png"}}),
            std::string(texts[TEXT_PUBLISH_NOT_SEALED]) + " " + publish::fmt_publish_error(failures[2]),
        };
        for (std::size_t i = 0; i < std::size(failures); ++i) {
            const std::string line = publish_failure_text(failures[i], texts);
            EXPECT_EQ(line, expected[i]);
            EXPECT_FALSE(line.starts_with(publish::fmt_publish_error(failures[i]))) << line;
        }
        EXPECT_NE(publish_failure_text(failures[1], texts).find("media/missing.png"), std::string::npos);
    }
}

TEST(DemoIdentityTest, OnlyThePublicDemoIdentityIsRefused) {
    EXPECT_TRUE(is_demo_identity(demo::public_demo_identity()));
    EXPECT_FALSE(is_demo_identity(crypto::generate_identity(crypto::os_random())));
}

std::size_t count(const std::string& html, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
}

TEST(RoomSheetTest, FactsStepsAndClosingLineFollowThePackage) {
    const Texts& en = texts_for(Lang::En);
    publish::PublishSummary exam{"Optics", "ABCD-EFGH-JKLM-NPQR", "K7PQ-2M9X-4TZR", 12, 45, false, true};
    std::string html = ui::to_html(room_sheet(exam, en));
    EXPECT_EQ(count(html, "<dt"), 4u);
    EXPECT_NE(html.find("K7PQ-2M9X-4TZR"), std::string::npos);
    EXPECT_NE(html.find("45 min"), std::string::npos);
    EXPECT_NE(html.find(std::string(en[249])), std::string::npos);
    EXPECT_NE(html.find(std::string(en[252])), std::string::npos);
    EXPECT_NE(html.find("printable"), std::string::npos);

    publish::PublishSummary practice{"Optics", "ABCD-EFGH-JKLM-NPQR", std::nullopt, 12, 0, true, false};
    html = ui::to_html(room_sheet(practice, en));
    EXPECT_EQ(count(html, "<dt"), 3u);
    EXPECT_NE(html.find(std::string(en[246])), std::string::npos);  // no limit
    EXPECT_NE(html.find(std::string(en[251])), std::string::npos);
    EXPECT_EQ(html.find(std::string(en[249])), std::string::npos);
    EXPECT_NE(html.find(std::string(en[253])), std::string::npos);

    publish::PublishSummary plain{"Optics", "ABCD-EFGH-JKLM-NPQR", std::nullopt, 3, 60, false, false};
    html = ui::to_html(room_sheet(plain, en));
    EXPECT_EQ(html.find(std::string(en[252])), std::string::npos);
    EXPECT_EQ(html.find(std::string(en[253])), std::string::npos);
}

TEST(RoomSheetTest, ATitleFromThePaperIsText) {
    publish::PublishSummary s{"<img src=x onerror=alert(1)>", "F", std::nullopt, 1, 0, false, false};
    const std::string html = ui::to_html(room_sheet(s, texts_for(Lang::Fr)));
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("&lt;img"), std::string::npos);
}

}  // namespace
}  // namespace kiv::studio
