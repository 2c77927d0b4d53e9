/*
 * Checks that an opened exam view does not depend on the caller's package buffer. Each test seals
 * a small practice package, opens it, gives up the buffer and then looks the media up in the
 * registry by the addresses the view holds. One test passes the bytes by reference; the other
 * hands over a shared pointer and afterwards opens the correction from the part the view kept.
 */
#include "kiv/player/exam_view.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/ui/media.hpp"

namespace kiv::player {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Seals a one-question paper under a fresh teacher identity. The text refers to media/a.png alone,
// so further entries such as media/b.ogg are packed without being mentioned in the paper.
Bytes practice_package(const std::vector<format::MediaEntry>& entries) {
    const format::Paper paper = format::parse_paper(
                                    "---\ntitle: Media\nlang: en\nduration: 10\n---\n\n"
                                    "## Q q1\nWhich?\n\n![a](media/a.png)\n\n- [x] one\n- [ ] two\n")
                                    .paper;
    const crypto::TeacherIdentity id = crypto::generate_identity(crypto::os_random());
    crypto::PackageOptions options;
    options.practice = true;
    return crypto::seal_package(id, paper, entries, {}, options, crypto::os_random()).value();
}

// The media a view shows are served with their own bytes, also once the
// package file is gone; they go when the view goes.
TEST(ExamView, MediaOutliveThePackageFile) {
    const std::vector<format::MediaEntry> entries = {{"media/a.png", Bytes(4096, 0x89)},
                                                     {"media/b.ogg", Bytes{1, 2, 3}},
                                                     {"media/empty.mp4", {}}};
    // The checks are relative to this count, so registrations made elsewhere in the same run don't
    // disturb them. The empty file counts too: three entries must add three.
    const std::size_t before = ui::registered_media_count();
    auto file = std::make_unique<Bytes>(practice_package(entries));
    auto view = std::make_unique<ExamView>(open_exam_view(*file, "").value());
    // Freed memory can keep its old contents for a while. Zeroing it first makes a view that still
    // points into the buffer fail the byte comparison.
    std::fill(file->begin(), file->end(), 0);
    file.reset();
    EXPECT_EQ(ui::registered_media_count(), before + entries.size());
    for (const format::MediaEntry& e : entries) {
        SCOPED_TRACE(e.path);
        const auto address = view->media.find(e.path);
        ASSERT_NE(address, view->media.end());
        const auto served = ui::find_media(address->second.view());
        ASSERT_TRUE(served);
        EXPECT_EQ(Bytes(served->data.begin(), served->data.end()), e.data);
    }
    view.reset();
    EXPECT_EQ(ui::registered_media_count(), before);
}

// Opened inside its own file, the view shows the same media, and the
// correction still opens from the part the view kept, once the file is gone.
TEST(ExamView, OpenedInItsFileTheCorrectionStillOpens) {
    const std::vector<format::MediaEntry> entries = {{"media/a.png", Bytes(4096, 0x89)}};
    const Bytes original = practice_package(entries);
    // Opened from the whole package, as the reference for the answers read later from the view's
    // part.
    const auto expected = crypto::open_answer_key(original, crypto::AnswerUnlock::clear()).value();
    auto file = std::make_shared<Bytes>(original);
    const ExamView view = open_exam_view(file, "").value();
    // Drops the test's own reference; original is a separate copy and stays usable below.
    file.reset();
    ASSERT_TRUE(view.answer_key);
    const auto answers = crypto::open_answer_key(*view.answer_key, crypto::AnswerUnlock::clear());
    ASSERT_TRUE(answers.has_value()) << crypto::crypto_error_name(answers.error());
    EXPECT_EQ(answers->paper, expected.paper);
    EXPECT_EQ(view.paper, open_exam_view(original, "").value().paper);
    const auto served = ui::find_media(view.media.at("media/a.png").view());
    ASSERT_TRUE(served);
    EXPECT_EQ(Bytes(served->data.begin(), served->data.end()), entries[0].data);
}

}  // namespace
}  // namespace kiv::player
