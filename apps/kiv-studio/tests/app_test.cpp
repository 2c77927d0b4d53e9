// The root drawn through a page stand-in, without a browser: what shows
// before the start-up task has put the draft in place.
#include <glib.h>
#include <gtest/gtest.h>

#include "app.hpp"
#include "page_model.hpp"

namespace {

using namespace kiv::ui;

TEST(StudioApp, BeforeTheDraftIsInPlaceTheFileActionsWaitAndNoViewIsDrawn) {
    kiv::ui::testing::PageModel page;
    Runtime rt{&kiv::studio::StudioApp};
    rt.attach(&page);
    rt.page_ready();  // no eval is answered: the start-up task waits on its first one
    ASSERT_FALSE(page.patches.empty());
    const auto app = page.find("class", "app studio");
    ASSERT_NE(app, 0u);
    const std::string html = page.html_of_id(app);
    EXPECT_NE(html.find("Kivalde Studio"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"muted\"> · </span>"), std::string::npos);  // the empty title
    EXPECT_EQ(page.find("class", "studio-main"), 0u);
    EXPECT_EQ(page.find("class", "card welcome-studio"), 0u);
    // New, Import, Paste and Export are drawn disabled, and Import without its
    // file input; Help and the theme are not.
    std::size_t disabled = 0;
    for (auto at = html.find("disabled=\"\""); at != std::string::npos;
         at = html.find("disabled=\"\"", at + 1))
        ++disabled;
    EXPECT_EQ(disabled, 4u);
    EXPECT_EQ(html.find("type=\"file\""), std::string::npos);
}

// Answers the script the page was last asked to evaluate that reads `part`.
void answer_eval(Runtime& rt, const kiv::ui::testing::PageModel& page, std::string_view part, const Json& value) {
    for (auto it = page.messages.rbegin(); it != page.messages.rend(); ++it) {
        if ((*it)["t"] == "eval" && (*it)["id"] != 0 &&
            (*it)["src"].get<std::string>().find(part) != std::string::npos) {
            Json done = {{"t", "done"}, {"id", (*it)["id"]}, {"ok", true}, {"value", value}};
            rt.page_message(done.dump());
            return;
        }
    }
    ADD_FAILURE() << "no script reads " << part;
}

TEST(StudioApp, AViewPickedWhileTheDraftIsReadStaysShown) {
    kiv::ui::testing::PageModel page;
    Runtime rt{&kiv::studio::StudioApp};
    rt.attach(&page);
    rt.page_ready();
    const auto spaces = page.find("class", "spaces segmented");
    ASSERT_NE(spaces, 0u);
    ASSERT_EQ(page.at(spaces)->kids.size(), 4u);
    // Correct, clicked while the start-up still waits for the page's language.
    rt.page_message(page.event(page.id_of(page.at(spaces)->kids[3]), "click"));
    rt.flush();
    answer_eval(rt, page, "get('lang')", "en");
    // The stored draft is read on the store's thread.
    for (int i = 0; i < 10000 && page.find("class", "studio-main") == 0; ++i) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
        rt.flush();
    }
    ASSERT_NE(page.find("class", "studio-main"), 0u) << "the draft is in place";
    EXPECT_NE(page.find("class", "correct"), 0u);
    EXPECT_EQ(page.at(spaces)->kids[3]->attrs.at("aria-pressed"), "true");
}

TEST(StudioApp, NoClassAnalysisWithoutAPackageAndACopy) {
    kiv::studio::CorrectionSet set;
    EXPECT_FALSE(kiv::studio::compute_class_analysis(set));
    set.package = kiv::studio::CorrectionPackage{};
    EXPECT_FALSE(kiv::studio::compute_class_analysis(set));  // a package, no copy
}

}  // namespace
