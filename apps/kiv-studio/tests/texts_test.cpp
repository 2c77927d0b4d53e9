// The interface tables and their formatter.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <set>
#include <string>

#include "texts/texts.hpp"

namespace {

using namespace kiv::studio;

// Names of the placeholders and plural forms of a text.
std::set<std::string> names_in(std::string_view text) {
    // Captures the name before a closing brace or a colon, so "{n} {n:question added|questions
    // added}" gives n twice and the set keeps it once. The pattern is static so that it is
    // compiled once.
    static const std::regex mark(R"(\{([A-Za-z_]+)[}:])");
    std::set<std::string> out;
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), mark); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    // As a set, the result ignores order and repetition: a translation may move a placeholder or
    // use it twice, but may not drop or add a name.
    return out;
}

// A template because the three tables have different types; it needs only their entries and their
// index operator.
template <class Table>
void expect_same_shape(const Table& en, const Table& fr, const char* table) {
    // Guards the loop, which uses the English size to index both tables. A fatal failure here
    // leaves this helper only, so the calling test still goes on to the next table.
    ASSERT_EQ(en.entries.size(), fr.entries.size());
    for (std::size_t i = 0; i < en.entries.size(); ++i) {
        SCOPED_TRACE(std::string(table) + " " + std::to_string(i));
        EXPECT_FALSE(en[i].empty());
        EXPECT_FALSE(fr[i].empty());
        EXPECT_EQ(names_in(en[i]), names_in(fr[i])) << en[i] << "\n" << fr[i];
    }
}

TEST(Texts, EveryEntryHasBothLanguagesWithTheSamePlaceholders) {
    const Texts& en = texts_for(Lang::En);
    const Texts& fr = texts_for(Lang::Fr);
    EXPECT_EQ(en.lang, Lang::En);
    EXPECT_EQ(fr.lang, Lang::Fr);
    expect_same_shape(en, fr, "Texts");
    expect_same_shape(en.correct(), fr.correct(), "CorrectTexts");
    expect_same_shape(en.tour(), fr.tour(), "TourTexts");
}

// Entries are addressed by number, so one inserted in the middle would shift the later ones
// without a compile error. These fixed samples catch such a shift, which the comparison of the two
// languages would miss if both tables moved together.
TEST(Texts, KnownEntriesReadAsTheTablesSay) {
    const Texts& en = texts_for(Lang::En);
    const Texts& fr = texts_for(Lang::Fr);
    EXPECT_EQ(en[0], "Kivalde Studio");
    EXPECT_EQ(fr[0], "Kivalde Studio");
    EXPECT_EQ(en[52], "Saved on this computer");
    EXPECT_EQ(fr[52], "Enregistré sur cet ordinateur");
    EXPECT_EQ(fr[1], "Écrire");
    EXPECT_EQ(en[254], "Correct");
    // LEVEL_NAMES is the index of the first level's name; a level is added to it to find its own.
    EXPECT_EQ(en[LEVEL_NAMES + 0], "Not set");
    EXPECT_EQ(en[LEVEL_NAMES + 3], "3 Apply");
    EXPECT_EQ(en.correct()[8], "Not taken");
    EXPECT_EQ(fr.correct()[13], "Recommencer");
    EXPECT_EQ(fr.tour()[22],
              "Ouvrir la classe d'exemple ? Votre brouillon est mis de côté et revient quand vous quittez la "
              "visite.");
    // Entries that read alike in both languages are still entries of both.
    EXPECT_EQ(en[89], fr[89]);
    // Compares addresses, since the texts themselves are equal.
    EXPECT_NE(&en.entries[89], &fr.entries[89]);
}

// The last case changes one entry of the nested correction table while the copy's own entries stay
// equal to the English ones, so a comparison that stopped at the outer table would wrongly report
// equality.
TEST(Texts, EqualityComparesEveryEntry) {
    const Texts& en = texts_for(Lang::En);
    const Texts& fr = texts_for(Lang::Fr);
    EXPECT_TRUE(texts_equal(en, en));
    EXPECT_FALSE(texts_equal(en, fr));
    Texts changed = en;
    CorrectTexts other_correct = en.correct();
    other_correct.entries[113] = "Shut";
    // The copy holds a pointer to a local table, which must outlive the comparison below.
    changed.correct_texts = &other_correct;
    EXPECT_FALSE(texts_equal(en, changed));
}

// The site address depends on the build, so the test accepts both situations: with no address the
// texts may not show a link or the player's path, and with one the text must contain it.
TEST(Texts, TheHostedPlayerIsNamedOnlyWhenItHasAnAddress) {
    const Texts& en = texts_for(Lang::En);
    if (site_address().empty()) {
        EXPECT_EQ(en[222].find("://"), std::string_view::npos);
        EXPECT_EQ(en[247].find("/kivalde/player/"), std::string_view::npos);
    } else {
        EXPECT_NE(en[222].find(site_address()), std::string_view::npos);
    }
}

// The pairs are a vector and not a map because their order changes the result when an inserted
// value holds a placeholder itself.
struct FillCase {
    const char* tmpl;
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* want;
};

// Failures show the template; test names are the cases' numbers.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << '"' << c.tmpl << '"';
}

class FillText : public ::testing::TestWithParam<FillCase> {};

// An initializer list cannot be built from a vector at run time, so each size is written out. A
// case with three pairs would need a branch of its own, as the default passes on the first two.
std::string fill(const FillCase& c) {
    // fill_text takes an initializer list; the cases hold at most two pairs.
    switch (c.pairs.size()) {
        case 0:
            return fill_text(c.tmpl, {});
        case 1:
            return fill_text(c.tmpl, {{c.pairs[0].first, c.pairs[0].second}});
        default:
            return fill_text(c.tmpl,
                             {{c.pairs[0].first, c.pairs[0].second}, {c.pairs[1].first, c.pairs[1].second}});
    }
}

TEST_P(FillText, FillsPlaceholdersAndPluralForms) {
    EXPECT_EQ(fill(GetParam()), GetParam().want);
}

// The singular is chosen when the value reads as the whole number 1, so "+1", "01" and " 1 "
// qualify while "1.0" and "-1" do not. 18446744073709551617 is 2^64 + 1, which would wrap round to
// 1 if overflow went unnoticed. Pairs are applied in order: with a first, "{a}" becomes "<{b}>"
// and then "<x>"; with b first, nothing matches b yet and "<{b}>" remains. Tests are named by
// index because templates hold characters that test names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillText,
    ::testing::Values(
        FillCase{"{n} {n:question added|questions added}.", {{"n", "1"}}, "1 question added."},
        FillCase{"{n} {n:question added|questions added}.", {{"n", "3"}}, "3 questions added."},
        FillCase{"{n:one|many}", {{"n", "+1"}}, "one"}, FillCase{"{n:one|many}", {{"n", "01"}}, "one"},
        FillCase{"{n:one|many}", {{"n", " 1 "}}, "one"}, FillCase{"{n:one|many}", {{"n", "1.0"}}, "many"},
        FillCase{"{n:one|many}", {{"n", "1,5"}}, "many"}, FillCase{"{n:one|many}", {{"n", "-1"}}, "many"},
        FillCase{"{n:one|many}", {{"n", "0"}}, "many"}, FillCase{"{n:one|many}", {{"n", ""}}, "many"},
        FillCase{"{n:one|many}", {{"n", "+"}}, "many"}, FillCase{"{n:one|many}", {{"n", "one"}}, "many"},
        FillCase{"{n:one|many}", {{"n", "18446744073709551617"}}, "many"},  // past 64 bits
        FillCase{"{n:same}", {{"n", "2"}}, "same"},                         // no bar: both forms
        FillCase{"{n:a|b|c}", {{"n", "2"}}, "b|c"},                         // the plural keeps later bars
        // A form of n left open stays as it is; other names still resolve.
        FillCase{"{m:x|y} {n:a|b", {{"n", "1"}, {"m", "1"}}, "x {n:a|b"},
        // The form ends at the first closing brace after its prefix.
        FillCase{"{n:a|b {m:x|y} {n:c|d}", {{"n", "2"}}, "b {m:x|y d"},
        FillCase{"{k} {k:a|b}", {{"n", "1"}}, "{k} {k:a|b}"},  // no pair: untouched
        FillCase{"{a}", {{"a", "<{b}>"}, {"b", "x"}}, "<x>"},  // a later pair fills an inserted value
        FillCase{"{a}", {{"b", "x"}, {"a", "<{b}>"}}, "<{b}>"},
        FillCase{"{n} and {n}", {{"n", "7"}}, "7 and 7"},
        FillCase{"{count:Theme|Themes}: {themes}.", {{"count", "2"}, {"themes", "A, B"}}, "Themes: A, B."}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::to_string(info.index); });

// Runs the formatter on real entries. The second holds two separate counts, and each name must
// choose its own form: mine is 1, so "question" is singular beside the 4 of theirs.
TEST(FillText, TablesFillWithTheirOwnNames) {
    const Texts& fr = texts_for(Lang::Fr);
    EXPECT_EQ(fill_text(fr[23], {{"n", "1"}}), "1 question ajoutée à la fin de votre sujet.");
    EXPECT_EQ(fill_text(texts_for(Lang::En)[18], {{"mine", "1"}, {"theirs", "4"}}),
              "Your paper has 1 question; the file brings 4. Add them after yours, or replace your paper?");
}

}  // namespace
