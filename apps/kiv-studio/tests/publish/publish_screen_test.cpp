// The publish screen's choices as the sealing takes them, the identity
// form's checks of a new phrase, the room sheet's facts and closing line,
// and the refusal of the sample class's identity.
#include <gtest/gtest.h>

#include <kiv/crypto/random.hpp>
#include <kiv/demo/rng.hpp>
#include <kiv/ui/node.hpp>

#include "publish/identity_tasks.hpp"
#include "publish/publish_task.hpp"
#include "publish/room_sheet.hpp"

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
