/*
 * Checks the editing operations on questions, themes and options, working directly on small papers
 * held in memory. The helpers build a paper from short ids, an operation changes it in place, and
 * the resulting id order is compared. Two rules run through the tests: a refused operation on a
 * paper leaves it equal to a copy taken before, and option ids follow the question id and
 * position. Many tests chain several operations on one paper, so later expectations depend on the
 * earlier steps.
 */
#include "kiv/edit/operations.hpp"

#include <gtest/gtest.h>

namespace {

using kiv::edit::Direction;
using kiv::edit::IdCheck;
using kiv::edit::QuestionKind;
using kiv::format::AnswerOption;
using kiv::format::Paper;
using kiv::format::Question;

// Options start out empty but properly numbered: q("a", "") has a-o1 and a-o2. Numbering runs last
// because it needs both the id and the final number of options.
Question q(std::string id, std::string theme, int options = 2) {
    Question out;
    out.id = std::move(id);
    out.theme_id = std::move(theme);
    out.options.resize(static_cast<std::size_t>(options));
    kiv::edit::renumber_options(out);
    return out;
}

Paper paper_with(std::vector<std::string> themes, std::vector<Question> questions) {
    Paper p;
    // The same string serves as theme id and title.
    for (auto& t : themes) p.themes.push_back({t, t, "", ""});
    p.questions = std::move(questions);
    return p;
}

std::vector<std::string> ids(const Paper& p) {
    std::vector<std::string> out;
    for (const auto& x : p.questions) out.push_back(x.id);
    return out;
}

std::vector<std::string> option_ids(const Question& x) {
    std::vector<std::string> out;
    for (const auto& o : x.options) out.push_back(o.id);
    return out;
}

using Ids = std::vector<std::string>;

TEST(InsertQuestion, KeepsThemesTogetherInThemeOrder) {
    Paper p = paper_with({"a", "b", "c"}, {q("a-1", "a"), q("a-2", "a"), q("b-1", "b")});
    // A new question goes after the last one of its theme, so a-3 lands between a-2 and b-1 and
    // not at the end of the paper.
    kiv::edit::insert_question(p, q("a-3", "a"));
    EXPECT_EQ(ids(p), (Ids{"a-1", "a-2", "a-3", "b-1"}));
    kiv::edit::insert_question(p, q("b-2", "b"));
    EXPECT_EQ(ids(p), (Ids{"a-1", "a-2", "a-3", "b-1", "b-2"}));
    // Questions with no theme, or with one the paper does not declare, have no place in the theme
    // order and go to the end.
    kiv::edit::insert_question(p, q("n", ""));
    EXPECT_EQ(ids(p).back(), "n");
    kiv::edit::insert_question(p, q("u", "undeclared"));
    EXPECT_EQ(ids(p).back(), "u");

    // A theme without questions: before the first question of a later theme.
    Paper e = paper_with({"x", "y", "z"}, {q("z-1", "z"), q("x-1", "x")});
    kiv::edit::insert_question(e, q("y-1", "y"));
    // Theme y has no questions, so the first question of a later theme, z-1 at index 0, marks the
    // spot. That x-1 stands after it does not matter.
    EXPECT_EQ(ids(e), (Ids{"y-1", "z-1", "x-1"}));
    Paper last = paper_with({"x", "y"}, {q("x-1", "x")});
    kiv::edit::insert_question(last, q("y-1", "y"));
    // With no later theme to stop at, the question goes to the end.
    EXPECT_EQ(ids(last), (Ids{"x-1", "y-1"}));
}

TEST(NextQuestionId, CountsOnlyNumberedIds) {
    // A "+" is accepted before the number, so "q-+7" counts as 7 and the next is 8, while "q-x" is
    // passed over.
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("q-1", ""), q("q-+7", ""), q("q-x", "")}), ""),
              "q-8");
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("t-1", "t"), q("t-2", "t")}), "t"), "t-3");
    EXPECT_EQ(kiv::edit::next_question_id(Paper{}, "loops"), "loops-1");
    // Leading zeros are read as a number but not reproduced: 007 leads to 8.
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("q-007", "")}), ""), "q-8");
    // The new number is one above the highest, not the first gap, so q-2 stays unused here.
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("q-1", ""), q("q-5", "")}), ""), "q-6");
    // Not numbers of the form: a sign other than "+", a space, too large, a longer prefix.
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("q--3", ""), q("q- 4", ""), q("q-4294967296", ""),
                                                          q("qq-9", ""), q("q-2x", "")}),
                                          ""),
              "q-1");
    // 4294967295 wraps to 0; a taken id is skipped.
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("q-4294967295", "")}), ""), "q-0");
    // The highest number plus one wraps to 0 in 32 bits, q-0 is taken, and the search steps on to
    // q-1.
    EXPECT_EQ(kiv::edit::next_question_id(paper_with({}, {q("q-4294967295", ""), q("q-0", "")}), ""), "q-1");
}

TEST(NewQuestionInTheme, FourEmptyOptions) {
    Paper p;
    // The theme need not be declared in the paper; its id serves only as a prefix. With an empty
    // theme id the prefix is "q", as the last check shows.
    EXPECT_EQ(kiv::edit::new_question_in_theme(p, "theme-1"), "theme-1-1");
    ASSERT_EQ(p.questions.size(), 1u);
    EXPECT_EQ(option_ids(p.questions[0]),
              (Ids{"theme-1-1-o1", "theme-1-1-o2", "theme-1-1-o3", "theme-1-1-o4"}));
    for (const auto& o : p.questions[0].options) EXPECT_FALSE(o.correct);
    EXPECT_TRUE(p.questions[0].blocks.empty());
    EXPECT_EQ(kiv::edit::new_question_in_theme(p, ""), "q-1");
}

TEST(CopyQuestion, RightAfterWithFreshId) {
    Paper p = paper_with({"t", "u"}, {q("t-2", "t"), q("t-5", "t"), q("u-1", "u")});
    p.questions[0].source_line = 40;
    p.questions[0].options[1].correct = true;
    p.questions[0].level = 3;
    const auto id = kiv::edit::copy_question(p, "t-2");
    // The number comes from the highest t- id in the paper, 5, and not from the copied question's
    // own 2.
    ASSERT_EQ(id, "t-6");
    // The copy stands directly behind its original, not at the end of the theme as an inserted
    // question would.
    EXPECT_EQ(ids(p), (Ids{"t-2", "t-6", "t-5", "u-1"}));
    // The copy did not come from a line of the source text, so its line number is reset, while
    // level and correct options are kept.
    EXPECT_EQ(p.questions[1].source_line, 0u);
    EXPECT_EQ(p.questions[1].level, 3);
    EXPECT_TRUE(p.questions[1].options[1].correct);
    EXPECT_EQ(option_ids(p.questions[1]), (Ids{"t-6-o1", "t-6-o2"}));

    const Paper before = p;
    EXPECT_EQ(kiv::edit::copy_question(p, "nope"), std::nullopt);
    EXPECT_EQ(p, before);
}

TEST(RemoveQuestion, EveryHolderOfTheId) {
    // Two questions share the id "a" here. Removal takes both in one call and returns false when
    // nothing matched.
    Paper p = paper_with({}, {q("a", ""), q("b", ""), q("a", "")});
    EXPECT_TRUE(kiv::edit::remove_question(p, "a"));
    EXPECT_EQ(ids(p), (Ids{"b"}));
    EXPECT_FALSE(kiv::edit::remove_question(p, "a"));
    EXPECT_FALSE(kiv::edit::remove_question(p, ""));
    EXPECT_EQ(ids(p), (Ids{"b"}));
}

TEST(CheckId, Codes) {
    EXPECT_EQ(kiv::edit::check_id(""), IdCheck::Empty);
    // The last three are the no-break space, the ideographic space and the line separator in
    // UTF-8: white space beyond ASCII is refused just like a blank, a tab or "|".
    for (const char* bad : {"a b", "a|b", "a\tb", "x\xc2\xa0", "\xe3\x80\x80", "\xe2\x80\xa8"})
        EXPECT_EQ(kiv::edit::check_id(bad), IdCheck::BadCharacter) << bad;
    // The zero-width space does not count as white space and passes, and so does a byte that is
    // not UTF-8. The literal is split so that "b" is not read as part of the hex escape.
    for (const char* good : {"x", "Q-1", "\xc3\xa9t\xc3\xa9",
                             "a\xe2\x80\x8b"
                             "b",
                             "\xff"})
        EXPECT_EQ(kiv::edit::check_id(good), IdCheck::Accepted) << good;
}

TEST(ChangeQuestionId, CodesAndRenumbering) {
    Paper p = paper_with({}, {q("a", "", 3), q("b", "")});
    const Paper before = p;
    EXPECT_EQ(kiv::edit::change_question_id(p, "a", ""), IdCheck::Empty);
    EXPECT_EQ(kiv::edit::change_question_id(p, "a", "a b"), IdCheck::BadCharacter);
    EXPECT_EQ(kiv::edit::change_question_id(p, "a", "a|b"), IdCheck::BadCharacter);
    EXPECT_EQ(kiv::edit::change_question_id(p, "a", "b"), IdCheck::Taken);
    // An unknown question with a valid new id also reports Accepted although nothing changes, so
    // the code judges the id and does not prove that a question was renamed.
    EXPECT_EQ(kiv::edit::change_question_id(p, "zz", "new"), IdCheck::Accepted);
    EXPECT_EQ(p, before);
    EXPECT_EQ(kiv::edit::change_question_id(p, "a", "x"), IdCheck::Accepted);
    EXPECT_EQ(ids(p), (Ids{"x", "b"}));
    // Option ids are rebuilt from the new question id, which keeps a-o1 from outliving question a.
    EXPECT_EQ(option_ids(p.questions[0]), (Ids{"x-o1", "x-o2", "x-o3"}));
    // Its own id: only renumbers.
    p.questions[1].options[0].id = "stale";
    EXPECT_EQ(kiv::edit::change_question_id(p, "b", "b"), IdCheck::Accepted);
    EXPECT_EQ(option_ids(p.questions[1]), (Ids{"b-o1", "b-o2"}));
}

TEST(MoveQuestion, SameThemeNeighbours) {
    // The themes are interleaved on purpose, so that the nearest question of the same theme is not
    // the adjacent one.
    Paper p = paper_with({"a", "b"}, {q("a-1", "a"), q("b-1", "b"), q("a-2", "a"), q("b-2", "b")});
    const Paper before = p;
    EXPECT_FALSE(kiv::edit::move_question(p, "b-1", Direction::Up));  // a-1 before it is of another theme
    EXPECT_FALSE(kiv::edit::move_question(p, "b-2", Direction::Down));
    EXPECT_FALSE(kiv::edit::move_question(p, "nope", Direction::Up));
    EXPECT_EQ(p, before);
    EXPECT_TRUE(kiv::edit::move_question(p, "a-1", Direction::Down));
    // a-1 trades places with a-2, the next question of theme a, two positions on; b-1 between them
    // stays where it is.
    EXPECT_EQ(ids(p), (Ids{"a-2", "b-1", "a-1", "b-2"}));
    EXPECT_TRUE(kiv::edit::move_question(p, "b-2", Direction::Up));
    EXPECT_EQ(ids(p), (Ids{"a-2", "b-2", "a-1", "b-1"}));
}

TEST(MoveQuestionToTheme, EndOfTargetTheme) {
    Paper p = paper_with({"a", "b"}, {q("a-1", "a"), q("a-2", "a"), q("b-1", "b")});
    const Paper before = p;
    EXPECT_FALSE(kiv::edit::move_question_to_theme(p, "a-1", "nope"));
    EXPECT_FALSE(kiv::edit::move_question_to_theme(p, "nope", "b"));
    EXPECT_EQ(p, before);
    // Moving to the theme it already has is allowed and sends the question to the end of that
    // theme.
    EXPECT_TRUE(kiv::edit::move_question_to_theme(p, "a-1", "a"));
    EXPECT_EQ(ids(p), (Ids{"a-2", "a-1", "b-1"}));
    EXPECT_TRUE(kiv::edit::move_question_to_theme(p, "a-2", "b"));
    // The order and the theme id change together: a-2 now stands after b-1 and belongs to b,
    // although its id keeps the old prefix.
    EXPECT_EQ(ids(p), (Ids{"a-1", "b-1", "a-2"}));
    EXPECT_EQ(p.questions[2].theme_id, "b");
}

TEST(PlaceQuestion, DropsAndRefusals) {
    Paper p = paper_with({"a", "b"}, {q("a-1", "a"), q("a-2", "a"), q("b-1", "b"), q("b-2", "b")});
    const Paper before = p;
    EXPECT_FALSE(kiv::edit::place_question(p, "a-1", "nope", std::nullopt));
    // A question cannot be placed before itself.
    EXPECT_FALSE(kiv::edit::place_question(p, "a-1", "a", "a-1"));
    EXPECT_FALSE(kiv::edit::place_question(p, "nope", "a", std::nullopt));
    // Right back where it was.
    EXPECT_FALSE(kiv::edit::place_question(p, "a-1", "a", "a-2"));
    // a-2 is already the last of theme a, so "at the end" changes nothing and returns false. True
    // therefore means that the paper really changed.
    EXPECT_FALSE(kiv::edit::place_question(p, "a-2", "a", std::nullopt));
    EXPECT_EQ(p, before);

    EXPECT_TRUE(kiv::edit::place_question(p, "a-1", "b", "b-2"));
    // The question is taken out first and then put directly before b-2, taking over theme b on the
    // way.
    EXPECT_EQ(ids(p), (Ids{"a-2", "b-1", "a-1", "b-2"}));
    EXPECT_EQ(p.questions[2].theme_id, "b");
    // A "before" question of another theme: placed as insert_question does.
    EXPECT_TRUE(kiv::edit::place_question(p, "b-2", "a", "b-1"));
    // b-1 belongs to theme b, not to the target a, so it is ignored as a mark. b-2 goes after a-2,
    // the last question of theme a, since a-1 was moved to b above.
    EXPECT_EQ(ids(p), (Ids{"a-2", "b-2", "b-1", "a-1"}));
    EXPECT_EQ(p.questions[1].theme_id, "a");
}

TEST(AddTheme, SlugIdsAndTrimmedTitle) {
    Paper p = paper_with({"loops", "loops-2"}, {});
    // The slug "loops" and its first numbered form are both taken, so counting goes on to 3. The
    // stored title is trimmed but keeps its capital.
    EXPECT_EQ(kiv::edit::add_theme(p, "  Loops "), "loops-3");
    EXPECT_EQ(p.themes.back().title, "Loops");
    EXPECT_EQ(kiv::edit::add_theme(p, ""), "theme");
    // A title without usable characters falls back to "theme", which the line above has already
    // used.
    EXPECT_EQ(kiv::edit::add_theme(p, "!!"), "theme-2");
}

TEST(MoveAndRemoveTheme, Refusals) {
    Paper p = paper_with({"a", "b", "c"}, {q("b-1", "b")});
    const Paper before = p;
    EXPECT_FALSE(kiv::edit::move_theme(p, "a", Direction::Up));
    EXPECT_FALSE(kiv::edit::move_theme(p, "c", Direction::Down));
    EXPECT_FALSE(kiv::edit::move_theme(p, "nope", Direction::Down));
    // Theme b still has a question, and removing it would leave that question pointing to an
    // undeclared theme.
    EXPECT_FALSE(kiv::edit::remove_theme(p, "b"));
    EXPECT_FALSE(kiv::edit::remove_theme(p, "nope"));
    EXPECT_EQ(p, before);
    EXPECT_TRUE(kiv::edit::move_theme(p, "a", Direction::Down));
    EXPECT_EQ(p.themes[0].id, "b");
    // Reordering themes leaves the list of questions untouched, so the two orders can differ
    // afterwards.
    EXPECT_EQ(p.questions, before.questions);
    EXPECT_TRUE(kiv::edit::remove_theme(p, "c"));
    EXPECT_EQ(p.themes.size(), 2u);
}

TEST(Options, AddRemoveMove) {
    Question x = q("x", "", 3);
    x.options[0].text = "A";
    x.options[1].text = "B";
    x.options[2].text = "C";
    EXPECT_FALSE(kiv::edit::move_option(x, 0, Direction::Up));
    EXPECT_FALSE(kiv::edit::move_option(x, 2, Direction::Down));
    // Index 3 is one past the last of three options. Out-of-range indexes are refused for both
    // directions.
    EXPECT_FALSE(kiv::edit::move_option(x, 3, Direction::Up));
    x.options[0].id = "stale";
    EXPECT_FALSE(kiv::edit::move_option(x, 9, Direction::Down));
    EXPECT_EQ(x.options[0].id, "x-o1");  // renumbered even when refused
    EXPECT_TRUE(kiv::edit::move_option(x, 1, Direction::Down));
    EXPECT_EQ(x.options[1].text, "C");
    EXPECT_EQ(x.options[2].text, "B");
    EXPECT_EQ(x.options[2].id, "x-o3");

    const Question before = x;
    // Removing at an index past the end is silently ignored.
    kiv::edit::remove_option(x, 3);
    EXPECT_EQ(x, before);
    kiv::edit::remove_option(x, 0);
    // The remaining options move up and are renumbered, so x-o1 now names the former second
    // option. Option ids mark positions and must not be kept as lasting references.
    EXPECT_EQ(option_ids(x), (Ids{"x-o1", "x-o2"}));
    EXPECT_EQ(x.options[0].text, "C");
    kiv::edit::add_option(x);
    EXPECT_EQ(option_ids(x), (Ids{"x-o1", "x-o2", "x-o3"}));
    EXPECT_FALSE(x.options[2].correct);
    EXPECT_TRUE(x.options[2].text.empty());
}

TEST(QuestionKinds, ReadAndChange) {
    Question x = q("x", "", 3);
    x.options[0].correct = true;
    x.options[2].correct = true;
    x.answers = 2;
    EXPECT_EQ(kiv::edit::question_kind(x), QuestionKind::Multiple);
    // Going to Single keeps the first correct option, clears the later ones and resets answers to
    // 0.
    kiv::edit::change_question_kind(x, QuestionKind::Single, "en");
    EXPECT_TRUE(x.options[0].correct);
    EXPECT_FALSE(x.options[2].correct);
    EXPECT_EQ(x.answers, 0u);
    EXPECT_EQ(kiv::edit::question_kind(x), QuestionKind::Single);

    struct Case {
        const char* lang;
        const char* yes;
        const char* no;
    };
    // The language counts as French when it starts with lower-case "fr": "fr-CA" matches, "FR" and
    // the shorter "f" do not and get the English words.
    for (const Case c : {Case{"fr-CA", "Vrai", "Faux"}, Case{"en", "True", "False"},
                         Case{"FR", "True", "False"}, Case{"f", "True", "False"}}) {
        Question y = q("y", "", 4);
        y.options[1].correct = true;
        kiv::edit::change_question_kind(y, QuestionKind::TrueFalse, c.lang);
        ASSERT_EQ(y.options.size(), 2u);
        EXPECT_EQ(y.options[0].text, c.yes);
        EXPECT_EQ(y.options[1].text, c.no);
        // The four old options are replaced, and the earlier correct mark is dropped with them and
        // not carried over to True or False.
        EXPECT_FALSE(y.options[0].correct || y.options[1].correct);
        EXPECT_EQ(option_ids(y), (Ids{"y-o1", "y-o2"}));
        EXPECT_EQ(kiv::edit::question_kind(y), QuestionKind::TrueFalse);
    }

    Question tf = q("t", "", 2);
    tf.options[0].text = " true";
    tf.options[1].text = "false";
    tf.options[1].correct = true;
    tf.answers = 1;
    // The options already read as a true/false pair once trimmed, so texts and correct mark
    // survive even though the language asks for French words. Only answers is reset.
    kiv::edit::change_question_kind(tf, QuestionKind::TrueFalse, "fr");
    EXPECT_EQ(tf.options[0].text, " true");
    EXPECT_TRUE(tf.options[1].correct);
    EXPECT_EQ(tf.answers, 0u);

    Question none = q("n", "", 2);
    kiv::edit::change_question_kind(none, QuestionKind::Single, "en");
    // Without a correct option, Single does not pick one by itself.
    EXPECT_FALSE(none.options[0].correct || none.options[1].correct);
    none.answers = 3;
    kiv::edit::change_question_kind(none, QuestionKind::Multiple, "en");
    // Changing to Multiple resets answers as well, so a count set earlier does not carry over.
    EXPECT_EQ(none.answers, 0u);
}

}  // namespace
