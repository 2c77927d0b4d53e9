// The root drawn through a page stand-in, without a browser.
#include <glib.h>
#include <gtest/gtest.h>

#include "app.hpp"
#include "page_model.hpp"

namespace {

using namespace kiv::ui;

TEST(StudioApp, FirstDrawingShowsTheToolBar) {
    kiv::ui::testing::PageModel page;
    Runtime rt{&kiv::studio::StudioApp};
    rt.attach(&page);
    rt.page_ready();
    ASSERT_FALSE(page.patches.empty());
    EXPECT_NE(page.patches.front().dump().find("Kivalde Studio"), std::string::npos);
}

}  // namespace
