/*
 * Checks the icon controls, the theme switch and editor_link. Markup is compared as rendered HTML
 * text, by prefix or fragment, so a change in attribute order breaks these tests. Behaviour runs
 * on a TestPage: it draws a component, takes clicks and events aimed at a node found by attribute,
 * and its tree or store is then read back.
 */
#include "kiv/player/icon.hpp"

#include <gtest/gtest.h>

#include <set>

#include "kiv/player/theme_switch.hpp"
#include "test_page.hpp"

namespace {

using namespace kiv::player;
using kiv::player::testing::TestPage;
using kiv::ui::to_html;

// Needs the Icon values to run from 0 to kIconCount - 1. The set drops duplicates, so two icons
// sharing a path leave it smaller than kIconCount. SVG path data has to begin with a moveto, hence
// the M.
TEST(Icons, EveryIconHasItsOwnPath) {
    std::set<std::string_view> paths;
    for (std::size_t i = 0; i < kIconCount; ++i) {
        const std::string_view p = icon_path(static_cast<Icon>(i));
        EXPECT_TRUE(p.starts_with("M")) << i;
        paths.insert(p);
    }
    EXPECT_EQ(paths.size(), kIconCount);
    EXPECT_EQ(icon_path(Icon::ArrowLeft), "M19 12H5M11 6l-6 6 6 6");
    EXPECT_EQ(to_html(Glyph({Icon::Sigma})),
              "<svg class=\"glyph\" viewBox=\"0 0 24 24\" aria-hidden=\"true\"><path d=\"M18 4H6l6 8-6 "
              "8h12\"></path></svg>");
}

// Without a tip, the label fills both the aria-label and the tip span. With one, the tip becomes
// the aria-label while the visible text stays "Next", and show_label turns data-icon from "tip" to
// "shown". Extra attributes follow in the order given.
TEST(IconButton, LabelTipAndExtraAttributesInOrder) {
    const std::string plain = to_html(IconButton({.label = "Next", .icon = Icon::ArrowRight}));
    EXPECT_TRUE(plain.starts_with("<button data-icon=\"tip\" aria-label=\"Next\">")) << plain;
    EXPECT_NE(
        plain.find("<span class=\"label\">Next</span><span class=\"tip\" aria-hidden=\"true\">Next</span>"),
        std::string::npos);
    const std::string tipped =
        to_html(IconButton({.label = "Next",
                            .icon = Icon::ArrowRight,
                            .tip = "Go to the next question",
                            .show_label = true,
                            .attributes = {{"class", "theme-switch"}, {"aria-pressed", "true"}}}));
    EXPECT_TRUE(
        tipped.starts_with("<button data-icon=\"shown\" aria-label=\"Go to the next question\" "
                           "class=\"theme-switch\" aria-pressed=\"true\">"))
        << tipped;
    EXPECT_NE(tipped.find(">Next</span><span class=\"tip\" aria-hidden=\"true\">Go to the next question<"),
              std::string::npos);
}

// At namespace scope, so the handlers can count without capturing anything.
int clicks = 0;

// Callbacks compare by handler object, not by what they do: the copy in b equals a until it gets a
// second lambda with the same body. A component that should compare equal between draws must
// therefore be given a kept callback, as the page here does with same.
TEST(IconButton, EqualPropsAreNotDrawnAgainAndTheHandlerRuns) {
    kiv::ui::Callback<> same = [] { ++clicks; };
    IconButtonProps a{.label = "A", .icon = Icon::Plus, .onclick = same};
    IconButtonProps b = a;
    EXPECT_EQ(a, b);
    b.onclick = [] { ++clicks; };
    EXPECT_FALSE(a == b);  // a new handler object
    TestPage p([same] { return IconButton({.label = "A", .icon = Icon::Plus, .onclick = same}); });
    clicks = 0;
    p.click("aria-label", "A");
    EXPECT_EQ(clicks, 1);
}

// The counters are captured by reference and declared before the page, so they outlive the
// handler. Counting calls apart from files shows that one change event runs the handler once.
TEST(IconFile, TipFallsBackToLabelAndHandsTheEventOn) {
    int changes = 0;
    std::size_t files = 0;
    TestPage p([&] {
        return IconFile({.label = "Import",
                         .accept = ".zuvz",
                         .onchange = [&](const kiv::ui::Event& e) { ++changes, files = e.files.size(); },
                         .multiple = true});
    });
    const std::string html = p.page.html();
    EXPECT_NE(html.find("aria-label=\"Import\""), std::string::npos) << html;
    EXPECT_NE(html.find("multiple=\"\""), std::string::npos) << html;
    EXPECT_NE(html.find("data-icon=\"tip\""), std::string::npos) << html;
    p.event(p.page.find("type", "file"), "change",
            {{"files", kiv::ui::Json::array({{{"name", "a.zuvz"}, {"type", ""}, {"data", "AA=="}}})}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(files, 1u);
}

// A closed menu leaves its children out of the tree instead of hiding them: find gives 0 for the
// item until the menu opens.
TEST(IconMenu, OpensClosesAndEscapes) {
    TestPage p([] {
        return IconMenu({.children = kiv::ui::button({kiv::ui::id("item")}, {"Item"}), .label = "Export"});
    });
    // Looks the button up afresh on each call, so it reads the state after the latest redraw.
    const auto expanded = [&] {
        return p.page.at(p.page.find("aria-label", "Export"))->attrs.at("aria-expanded");
    };
    EXPECT_EQ(expanded(), "false");
    EXPECT_EQ(p.page.find("id", "item"), 0u);
    p.click("aria-label", "Export");
    EXPECT_EQ(expanded(), "true");
    EXPECT_NE(p.page.find("id", "item"), 0u);
    p.click("aria-label", "Export");
    EXPECT_EQ(expanded(), "false");
    p.click("aria-label", "Export");
    // The counter-check for Escape: another key must leave the menu open.
    p.event(p.page.find("class", "icon-menu"), "keydown", {{"key", "Enter"}});
    EXPECT_EQ(expanded(), "true");
    p.event(p.page.find("class", "icon-menu"), "keydown", {{"key", "Escape"}});
    EXPECT_EQ(expanded(), "false");
    p.click("aria-label", "Export");
    // A click inside the list closes the menu as well, not just one on its button.
    p.click("class", "menu-list");
    EXPECT_EQ(expanded(), "false");
}

TEST(ThemeSwitch, ShowsTheOtherThemeAndStoresTheChoice) {
    auto draw = [](bool dark, kiv::ui::Callback<bool> cb) {
        return to_html(ThemeSwitch(
            {dark, "Dark", "Light", "Switch to the dark theme", "Switch to the light theme", cb}));
    };
    // The empty callback is enough here, as this markup is rendered but never clicked.
    const std::string dark = draw(true, {});
    EXPECT_NE(dark.find("aria-label=\"Switch to the light theme\" class=\"theme-switch\""), std::string::npos)
        << dark;
    EXPECT_NE(dark.find(std::string(icon_path(Icon::Sun))), std::string::npos);
    EXPECT_NE(dark.find(">Light</span>"), std::string::npos);
    const std::string light = draw(false, {});
    EXPECT_NE(light.find(std::string(icon_path(Icon::Moon))), std::string::npos);
    EXPECT_NE(light.find(">Dark</span>"), std::string::npos);
    EXPECT_TRUE(dark_from_stored(nullptr));
    // The comparison is exact and case-sensitive, so unknown text falls back to dark.
    for (const char* v : {"Light", "dark", ""}) {
        const std::string s = v;
        EXPECT_TRUE(dark_from_stored(&s)) << v;
    }
    const std::string l = "light";
    EXPECT_FALSE(dark_from_stored(&l));

    // The signal is made during the first draw and reused by later ones; making it anew each time
    // would reset the theme to true after a click.
    std::optional<kiv::ui::Signal<bool>> theme;
    TestPage p([&] {
        if (!theme) theme = kiv::ui::make_signal(true);
        const kiv::ui::Signal<bool> t = *theme;
        return ThemeSwitch({t.get(), "Dark", "Light", "to dark", "to light",
                            kiv::ui::Callback<bool>([t](bool v) { set_theme(t, v); })});
    });
    // Starting from true, this click sends false and stores "light". The redraw then passes false,
    // so the second click sends true and stores "dark".
    p.click("class", "theme-switch");
    EXPECT_FALSE(theme->peek());
    EXPECT_EQ(p.page.store()->get_text("kiv-theme"), "light");
    p.click("class", "theme-switch");
    EXPECT_TRUE(theme->peek());
    EXPECT_EQ(p.page.store()->get_text("kiv-theme"), "dark");
    EXPECT_TRUE(p.scripts().empty());  // nothing of it goes through the page
}

// An accepted path is appended unchanged after "?open=". Refused are the empty string, relative
// paths, "..", spaces, queries, quotes and non-ASCII letters, and also "//host/a", which a browser
// would read as an address on another host.
TEST(EditorLink, SameOriginPathsOnly) {
    EXPECT_EQ(editor_link("/papers/quiz-1.zuv.md"), "../studio/?open=/papers/quiz-1.zuv.md");
    EXPECT_EQ(editor_link("/"), "../studio/?open=/");
    for (const char* bad : {"", "papers/a", "//host/a", "/a/../b", "/a b", "/a?x=1", "/a\"b", "/é"})
        EXPECT_EQ(editor_link(bad), std::nullopt) << bad;
}

}  // namespace
