/*
 * Checks the player's two text tables, the reading of language tags, the choice of a paper's
 * language and the filling of templates. The tables are compared entry by entry through the
 * placeholders helper, so a translation cannot lose or rename a hole that fill_template is meant
 * to fill.
 */
#include "kiv/player/texts.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace kiv::player;

// Collects the placeholders with their braces. A multiset ignores their order, which may differ
// between languages, but still notices one used twice in one text and once in the other.
std::multiset<std::string> placeholders(std::string_view text) {
    std::multiset<std::string> out;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        // With no closing brace after this point, no later opening brace can be closed either.
        if (close == std::string_view::npos) break;
        out.insert(std::string(text.substr(open, close - open + 1)));
    }
    return out;
}

TEST(PlayerTexts, EveryEntryInBothLanguagesWithTheSamePlaceholders) {
    const PlayerTexts& en = player_texts(Lang::English);
    const PlayerTexts& fr = player_texts(Lang::French);
    std::size_t with_holes = 0;
    for (std::size_t i = 0; i < kPlayerTextCount; ++i) {
        EXPECT_FALSE(en[i].empty()) << i;
        EXPECT_FALSE(fr[i].empty()) << i;
        EXPECT_EQ(placeholders(en[i]), placeholders(fr[i])) << i;
        if (!placeholders(en[i]).empty()) ++with_holes;
    }
    // The comparison above would also pass if both languages lost the same placeholder; this count
    // catches that.
    EXPECT_EQ(with_holes, 7u);  // 90, 103, 144, 148, 165, 167, 176
    EXPECT_EQ(en[0], ".");
    EXPECT_EQ(fr[0], ",");
    EXPECT_EQ(en[12], fr[12]);
    EXPECT_EQ(en[75], "Français");
    EXPECT_EQ(fr[75], "English");
    EXPECT_EQ(en[169], "Your answers could not be saved on this device.");
    EXPECT_EQ(fr[169], "Vos réponses n'ont pas pu être enregistrées sur cet appareil.");
}

TEST(Language, TagTests) {
    for (const char* t : {"fr", " fr-CA ", "FR-be", "fra", "french"}) EXPECT_TRUE(tag_is_french(t)) << t;
    for (const char* t : {"en", "f", "", " "}) EXPECT_FALSE(tag_is_french(t)) << t;
    EXPECT_EQ(lang_of_tag("FR"), Lang::French);
    EXPECT_EQ(lang_of_tag("en-US"), Lang::English);
    EXPECT_EQ(lang_of_tag(" fr "), Lang::French);
    // This reading is stricter than tag_is_french: "fra" passes there but names no language here,
    // and neither does an underscore in place of the hyphen.
    for (const char* t : {"fr_FR", "fra", "de", ""}) EXPECT_EQ(lang_of_tag(t), std::nullopt) << t;
}

// The current language wins when the paper offers it, even over the paper's own: the first row
// stays English though its lang is "fr". Unknown tags are dropped and repeats merged, so "de",
// "en-GB", "EN" leave one English. With an empty list the paper's lang decides, and if that is
// unknown the current language stays.
TEST(Language, ChoiceForAPaper) {
    struct Case {
        const char* lang;
        std::vector<std::string> languages;
        Lang current;
        PaperLanguage want;
    } cases[] = {
        {"fr", {"en", "fr"}, Lang::English, {Lang::English, {Lang::English, Lang::French}}},
        {"fr", {"de", "fr"}, Lang::English, {Lang::French, {Lang::French}}},
        {"fr", {}, Lang::English, {Lang::French, {}}},
        {"de", {}, Lang::French, {Lang::French, {}}},
        {"it", {"de", "en-GB", "EN"}, Lang::French, {Lang::English, {Lang::English}}},
        {"en", {"fr", "en"}, Lang::French, {Lang::French, {Lang::French, Lang::English}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose_paper_language(c.lang, c.languages, c.current), c.want) << c.lang;
}

TEST(FillTemplate, ReplacesEveryOccurrenceInPairOrder) {
    EXPECT_EQ(fill_template("{title} and {title}", {{"title", "T"}}), "T and T");
    EXPECT_EQ(fill_template("Hello {name}", {}), "Hello {name}");
    // A value holding a later placeholder is filled by the later pair.
    EXPECT_EQ(fill_template("{a}", {{"a", "{b}"}, {"b", "x"}}), "x");
    // There is no pair for b, so both the original {b} and the inserted one remain.
    EXPECT_EQ(fill_template("{b}{a}", {{"a", "{b}"}}), "{b}{b}");
    EXPECT_EQ(fill_template(player_texts(Lang::French)[144], {{"spent", "45 s"}, {"expected", "1 min 00 s"}}),
              "45 s passées, 1 min 00 s prévues");
}

}  // namespace
