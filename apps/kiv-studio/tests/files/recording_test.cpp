// The microphone recording through a page stand-in: the page's answer to the
// recording script decides what the question gets.
#include <glib.h>
#include <gtest/gtest.h>

#include <kiv/edit/paper.hpp>
#include <kiv/ui/runtime.hpp>

#include "files/media.hpp"
#include "page_model.hpp"

namespace {

using namespace kiv;
using namespace kiv::ui;

// The runtime needs a view to draw; an empty one suffices because these tests look at signals and
// scripts.
Node blank() {
    return ui::div({}, {});
}

// The runtime holds a pointer to the page, so page is declared first and is destroyed last.
// Attaching comes before page_ready, so that the runtime has its page when it is told to start.
struct Page {
    ui::testing::PageModel page;
    Runtime rt{&blank};
    Page() {
        rt.attach(&page);
        rt.page_ready();
    }
    // Answers the last script evaluated with this value.
    void answer(const Json& value) {
        // The walk goes backwards to reach the latest script and passes over those with id 0. The
        // reply carries the script's own id, which ties it to the call that waits, and the loop
        // ends after one reply.
        for (auto it = page.messages.rbegin(); it != page.messages.rend(); ++it) {
            if ((*it)["t"] == "eval" && (*it)["id"] != 0) {
                Json done = Json::object();
                done["t"] = "done";
                done["id"] = (*it)["id"];
                done["ok"] = true;
                done["value"] = value;
                rt.page_message(done.dump());
                break;
            }
        }
        // Runs what is pending on the main loop without blocking, so the work resumed by the
        // answer is done before the test checks its signals.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
};

TEST(Recording, TheSoundGoesToTheQuestionItStartedOn) {
    Page p;
    auto work = make_signal(studio::new_work_state(edit::new_paper("P", "en"), {}));
    auto notice = make_signal(studio::Notice{});
    auto recording = make_signal(false);
    // The id is copied out of the state, so it remains valid when the draft changes later.
    const std::string id = work.peek().draft.paper.questions.front().id;
    studio::start_recording(id, work, recording, notice, studio::Lang::En);
    // The flag is up as soon as recording starts, before the page has answered.
    EXPECT_TRUE(recording.peek());
    // The answer is a pair, the format and then the encoded sound. The format "ogg" gives both the
    // file's extension and its type, audio/ogg.
    p.answer(Json::array({"ogg", "T2dnUw=="}));
    EXPECT_FALSE(recording.peek());
    EXPECT_FALSE(notice.peek());
    EXPECT_TRUE(work.peek().draft.media.contains("media/recording.ogg"));
    // The stored file also gets an address under which the page can load it, so both the draft and
    // media_urls must be updated.
    const auto shown = kiv::ui::find_media(work.peek().media_urls.at("media/recording.ogg").address());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->mime, "audio/ogg");
}

TEST(Recording, ARefusedMicrophoneOrABadAnswerGivesTheNotice) {
    // The three answers are a pair of empty strings, a known format with data that cannot be
    // decoded, and a value that is no pair. They all end in the same notice.
    for (const Json& answer : {Json::array({"", ""}), Json::array({"ogg", "%%%"}), Json("nonsense")}) {
        // A new page and new signals for each answer keep the notice of one case from satisfying
        // the next.
        Page p;
        auto work = make_signal(studio::new_work_state(edit::new_paper("P", "fr"), {}));
        auto notice = make_signal(studio::Notice{});
        auto recording = make_signal(false);
        studio::start_recording(work.peek().draft.paper.questions.front().id, work, recording, notice,
                                studio::Lang::Fr);
        p.answer(answer);
        EXPECT_FALSE(recording.peek()) << answer.dump();
        EXPECT_EQ(notice.peek(), "Le micro n'est pas disponible (refusé ou absent).") << answer.dump();
        EXPECT_TRUE(work.peek().draft.media.empty());
    }
}

TEST(Recording, AQuestionDeletedMeanwhileGetsNothing) {
    Page p;
    auto work = make_signal(studio::new_work_state(edit::new_paper("P", "en"), {}));
    auto notice = make_signal(studio::Notice{});
    auto recording = make_signal(false);
    const std::string id = work.peek().draft.paper.questions.front().id;
    studio::start_recording(id, work, recording, notice, studio::Lang::En);
    // The question goes while the recording is still waiting, so the id must be looked up again
    // when the answer arrives.
    work.update([&](studio::WorkState& w) { w.delete_question(id); });
    p.answer(Json::array({"weba", "GkXfow=="}));
    // The answer itself is well formed, so the notice is the one for media that could not be
    // added, not the one for the microphone. The draft must keep no orphan file.
    EXPECT_EQ(notice.peek(), "Only images, sounds and videos can be added to a statement.");
    EXPECT_TRUE(work.peek().draft.media.empty());
}

}  // namespace
