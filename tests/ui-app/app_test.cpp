// The test application without any page: its drawing, handlers and scripts
// through a page stand-in.
#include <glib.h>
#include <gtest/gtest.h>

#include "app.hpp"
#include "page_model.hpp"

namespace kiv::ui::testing {
// Runs whatever the default GLib context has ready and returns without blocking. Work that becomes
// ready later is missed, so a caller waiting for it has to poll.
void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}
}  // namespace kiv::ui::testing

namespace {

using namespace kiv::ui;
using kiv::ui::testing::drain;
using kiv::ui::testing::PageModel;

// The page is declared before the runtime, so it is destroyed after it and the attached pointer
// stays valid throughout the runtime's life.
struct App {
    PageModel page;
    Runtime rt{&kiv::ui_app::test_app};
    App() {
        rt.attach(&page);
        rt.page_ready();
    }
    std::uint64_t id(const std::string& v) { return page.find("id", v); }
    std::string text(const std::string& v) { return page.html_of_id(id(v)); }
    // Looks the target up afresh on each call, then flushes so that the assertions that follow see
    // the redrawn page.
    void event(const std::string& target, const std::string& type, Json extra = Json::object()) {
        rt.page_message(page.event(id(target), type, std::move(extra)));
        rt.flush();
    }
    // Answers every eval sent since the last call with the given result.
    void answer_evals(const std::string& result) {
        // The position survives between calls, so no message is answered twice. The size is read
        // again on each pass, so an eval sent while answering is covered too; one sent by the
        // final flush waits for the next call.
        for (; answered_ < page.messages.size(); ++answered_) {
            const Json& m = page.messages[answered_];
            // Evals with id 0 get no answer. The result is pasted in as raw JSON, so a string
            // would need its own quotes.
            if (m["t"] == "eval" && m["id"] != 0)
                rt.page_message(R"({"t":"done","id":)" + m["id"].dump() + ",\"ok\":true,\"value\":" + result + "}");
        }
        rt.flush();
    }
    std::size_t answered_ = 0;
};

TEST(TestApp, FirstDrawingIsOnePatchWithTheWholePage) {
    App app;
    // The constructor does not flush, so this patch comes from attaching and page_ready alone.
    ASSERT_EQ(app.page.patches.size(), 1u);
    for (const char* want : {"click", "typed", "refuse", "items", "logo", "swatch", "raw", "dlg", "child"})
        EXPECT_NE(app.id(want), 0u) << want;
    EXPECT_EQ(app.text("clicks"), "<span id=\"clicks\">0</span>");
    // The raw node carries our markup; text stays text.
    EXPECT_EQ(app.page.at(app.id("raw"))->html, "<em id=\"raw-em\">raw</em> &amp; safe");
    EXPECT_EQ(app.text("escaped"), "<div id=\"escaped\"><b>not bold</b></div>");  // a text node, not markup
}

TEST(TestApp, ClicksRedrawTheRootButNotTheSteadyChild) {
    App app;
    // The count is not tied to one App, so compare against a baseline taken after the first
    // drawing.
    const int draws = kiv::ui_app::child_draws();
    for (int i = 0; i < 3; ++i) app.event("click", "click");
    EXPECT_EQ(app.text("clicks"), "<span id=\"clicks\">3</span>");
    EXPECT_EQ(kiv::ui_app::child_draws(), draws);
    app.rt.flush();  // the effect's own writes
    EXPECT_NE(app.text("effect").find("seen 3"), std::string::npos);
}

TEST(TestApp, RefusedInputsAreSetBack) {
    App app;
    app.event("refuse", "click", {{"checked", true}});
    EXPECT_EQ(app.page.at(app.id("refuse"))->props["checked"], "false");
    EXPECT_EQ(app.text("refusals"), "<span id=\"refusals\">1</span>");
    app.event("nodigits", "input", {{"value", "ab1"}});
    // Props are held as JSON text: a string keeps its quotes, a boolean has none.
    EXPECT_EQ(app.page.at(app.id("nodigits"))->props["value"], "\"ab\"");
    app.event("color-blue", "change", {{"checked", true}});
    EXPECT_EQ(app.page.at(app.id("color-red"))->props["checked"], "true");
    EXPECT_EQ(app.page.at(app.id("color-blue"))->props["checked"], "false");
}

TEST(TestApp, DropMovesTheKeyedItemAndKeepsItsNode) {
    App app;
    const auto c = app.id("item-c");
    // Dropping c on a puts it in front: c, a, b, d.
    app.event("item-a", "drop", {{"data", "c"}});
    std::string order;
    for (auto* n : app.page.at(app.id("items"))->kids) order += n->attrs["data-key"];
    EXPECT_EQ(order, "cabd");
    // An unchanged id shows that the node was moved, not created again.
    EXPECT_EQ(app.id("item-c"), c);
    app.event("item-a", "drop", {{"data", "nonexistent"}});
    order.clear();
    for (auto* n : app.page.at(app.id("items"))->kids) order += n->attrs["data-key"];
    EXPECT_EQ(order, "cabd");
}

TEST(TestApp, ScriptAnswersReachTheTree) {
    App app;
    // Answer the startup scripts first, or the later call would give them 42 as well.
    app.answer_evals("null");  // the language effect's script
    app.event("ask", "click");
    app.answer_evals("42");
    EXPECT_EQ(app.text("script-out"), "<span id=\"script-out\">answer:42</span>");
}

TEST(TestApp, ChildTaskFinishesAfterTheChildIsGone) {
    App app;
    app.event("show-child", "click");
    EXPECT_NE(app.id("late-child"), 0u);
    app.event("hide-child", "click");
    EXPECT_EQ(app.id("late-child"), 0u);
    // Polls for at least a second before giving up: sleep lets time pass, drain runs ready
    // callbacks, and flush brings their state changes into the page.
    for (int i = 0; i < 100 && app.text("late").find("done") == std::string::npos; ++i) {
        g_usleep(10000);
        drain();
        app.rt.flush();
    }
    EXPECT_EQ(app.text("late"), "<span id=\"late\">done</span>");
}

}  // namespace
