// The root drawn through a page stand-in, without a browser: what shows
// before the start-up task has put the draft in place.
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

TEST(StudioApp, NoClassAnalysisWithoutAPackageAndACopy) {
    kiv::studio::CorrectionSet set;
    EXPECT_FALSE(kiv::studio::compute_class_analysis(set));
    set.package = kiv::studio::CorrectionPackage{};
    EXPECT_FALSE(kiv::studio::compute_class_analysis(set));  // a package, no copy
}

}  // namespace
