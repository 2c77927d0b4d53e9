/*
 * Runs GIFT banks through `read_gift` and checks which questions come in, what they become and
 * what the notes say of the rest. A bank is cut into questions, the kind of each is told from its
 * answer block, and the answers are then turned into options with weights, feedback and text
 * formats. A few tests call the smaller steps directly: `parse_gift_answer`, `gift_text_format`
 * and the pair that protects and restores escapes. The last tests cover questions that run into
 * each other and braces that do not match. Note texts are compared word for word, so a change of
 * wording shows up here.
 */
#include <gtest/gtest.h>

#include "kiv/convert/import.hpp"
#include "readers.hpp"
#include "support.hpp"

namespace kiv::convert {
namespace {

using namespace test;

// "Gift" gives the default theme its id, `gift`, for questions outside a named category.
const ImportSource kSource{"Gift", "en"};

// One bank with one question at most. When the question comes in unchanged, the first note is
// already the closing count.
struct KindCase {
    const char* bank;
    const char* marks;  // "" when the question is skipped
    const char* note;   // English text of the first note
};

TEST(GiftReader, KindsTakenAndRefused) {
    // The answer block decides the kind: empty is an essay, a leading `#` numerical, `->`
    // matching, `=` answers without `~` short answer. True and false are known only in capitals,
    // so `{true}` is a short answer. An empty answer, as in `{=one ~}`, does not count towards the
    // two needed. A question without a title is named in the note by its own text.
    const KindCase cases[] = {
        {"Essay {}", "",
         "`Essay {}` is an essay: only single, multiple and true or false questions come in."},
        {"Pi {#3.14:0.01}", "",
         "`Pi {#3.14:0.01}` is a numerical question: only single, multiple and true or false questions come "
         "in."},
        {"Pick {=a ~b}", "x.", "1 question imported in 1 theme."},
        {"Two {~%50%a ~%50%b ~%-100%c}", "xx.",
         "`Two {~%50%a ~%50%b ~%-100%c}`: the points it gave each answer are replaced by an equal share for "
         "each right answer."},
        {"Match {=a -> 1 =b -> 2}", "",
         "`Match {=a -> 1 =b -> 2}` is a matching question: only single, multiple and true or false "
         "questions come in."},
        {"Match {a -> 1 b -> 2}", "",
         "`Match {a -> 1 b -> 2}` is a matching question: only single, multiple and true or false questions "
         "come in."},
        {"Capital {=Paris =paris}", "",
         "`Capital {=Paris =paris}` is a short answer question: only single, multiple and true or false "
         "questions come in."},
        {"Sky is blue {T}", "x.", "1 question imported in 1 theme."},
        {"Sky is blue {TRUE}", "x.", "1 question imported in 1 theme."},
        {"Sky is green {F}", ".x", "1 question imported in 1 theme."},
        {"Sky is green {FALSE#no}", ".x", "1 question imported in 1 theme."},
        {"Lower {true}", "",
         "`Lower {true}` is a short answer question: only single, multiple and true or false questions come "
         "in."},
        {"Only {=one ~}", "", "`Only {=one ~}` has fewer than two answers."},
        {"Just text", "", "`Just text` has no answers: a description, not a question."},
        {"Bad } order {", "", "`Bad } order {`: the answer braces `{ }` do not match."},
        {"// only a comment", "", "`` has no answers: a description, not a question."},
    };
    for (const KindCase& c : cases) {
        const ImportResult r = read_gift(c.bank, kSource);
        ASSERT_FALSE(r.notes.empty()) << c.bank;
        EXPECT_EQ(r.notes[0].en, c.note) << c.bank;
        if (*c.marks) {
            ASSERT_EQ(r.paper.questions.size(), 1u) << c.bank;
            EXPECT_EQ(marks(r.paper.questions[0]), c.marks) << c.bank;
        } else {
            EXPECT_TRUE(r.paper.questions.empty()) << c.bank;
            EXPECT_EQ(r.notes[0].code, "IMPORT_SKIPPED");
            EXPECT_EQ(line_of(r.notes[0]), 1u);
            // The bank's one question was refused, so the import ends up empty and says so last.
            EXPECT_EQ(r.notes.back().code, "IMPORT_EMPTY");
        }
    }
}

TEST(GiftReader, RefusedKindsInFrench) {
    const ImportResult r = read_gift("Essay {}\n\nShort {=a}\n\n::T::x\n\nx } {\n\nFew {~a}", kSource);
    ASSERT_EQ(r.notes.size(), 6u);
    EXPECT_EQ(r.notes[0].fr,
              "`Essay {}` est une question ouverte : seules les questions \u00E0 choix unique, \u00E0 choix "
              "multiples et vrai ou faux sont import\u00E9es.");
    EXPECT_EQ(r.notes[1].fr,
              "`Short {=a}` est une question \u00E0 r\u00E9ponse courte : seules les questions \u00E0 choix "
              "unique, \u00E0 choix multiples et vrai ou faux sont import\u00E9es.");
    // A title, where there is one, names the question in the note in place of its text.
    EXPECT_EQ(r.notes[2].fr, "`T` n'a pas de r\u00E9ponses : une description, pas une question.");
    EXPECT_EQ(r.notes[3].fr, "`x } {` : les accolades de r\u00E9ponses `{ }` ne correspondent pas.");
    EXPECT_EQ(r.notes[4].fr, "`Few {~a}` a moins de deux r\u00E9ponses.");
    EXPECT_EQ(line_of(r.notes[2]), 5u);
    EXPECT_EQ(line_of(r.notes[4]), 9u);
}

TEST(GiftReader, TrueFalseFeedback) {
    // The first feedback is for a wrong answer and the second for a right one, whichever of the
    // two is true. With `TRUE`, "Right." goes to the option True and "Wrong." to False.
    const ImportResult t = read_gift("S {TRUE#Wrong.#Right.}", kSource);
    ASSERT_EQ(t.paper.questions.size(), 1u);
    const auto& tq = t.paper.questions[0];
    EXPECT_EQ(tq.options[0].text, "True");
    EXPECT_EQ(tq.options[0].explanation, "Right.");
    EXPECT_EQ(tq.options[1].explanation, "Wrong.");
    const ImportResult f = read_gift("S {FALSE#Wrong.#Right.}", {"", "fr"});
    const auto& fq = f.paper.questions[0];
    EXPECT_EQ(fq.options[0].text, "Vrai");
    // The options stay in the order true, false even when false is the right one; only the mark
    // and the feedbacks change places.
    EXPECT_EQ(fq.options[1].text, "Faux");
    EXPECT_EQ(marks(fq), ".x");
    EXPECT_EQ(fq.options[1].explanation, "Right.");
    EXPECT_EQ(fq.options[0].explanation, "Wrong.");
}

TEST(GiftReader, StatementTitleFeedbackAndComments) {
    // Settings are read from comment lines before the question. `\]` puts a bracket inside the id,
    // `+90` is read as 90, and the last tag has no closing bracket, so it does not replace level
    // 3.
    const ImportResult r = read_gift(
        "// [id:q\\]1] [tag:kiv-level-3] [tag:kiv-time-+90]\n// [tag:kiv-level-7\n::My Title::Capital of "
        "France {\n"
        "=Paris#Yes ~Lyon#No ####General #one ####the **rule**\n} is nice.",
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    const auto& q = r.paper.questions[0];
    EXPECT_EQ(q.id, "q]1");
    EXPECT_EQ(q.level, 3);
    EXPECT_EQ(q.seconds, 90u);
    // An answer block with text after it leaves a blank of five underscores in the statement.
    EXPECT_EQ(first_text(q), "Capital of France _____ is nice.");
    // The general feedback becomes the rule. Its asterisks are escaped because, without a format
    // mark, they are not read as Markdown.
    EXPECT_EQ(q.rule, "the \\*\\*rule\\*\\*");
    EXPECT_EQ(q.options[0].text, "Paris");
    EXPECT_EQ(q.options[0].explanation, "Yes");
    EXPECT_EQ(q.options[1].explanation, "No ####General #one");  // only the last "####" starts the feedback

    const ImportResult titled = read_gift("// [tag:kiv-level-7]\n::Named question::Q {=a ~b}", kSource);
    // With no `[id:]` in the comments, the id is made from the title.
    EXPECT_EQ(titled.paper.questions[0].id, "named-question");
    // This tag is closed, yet its level 7 is not taken, and the level stays 0.
    EXPECT_EQ(titled.paper.questions[0].level, 0);

    const ImportResult head = read_gift("{=a ~b} tail", kSource);
    EXPECT_EQ(first_text(head.paper.questions[0]), "_____ tail");
}

TEST(GiftReader, AnswersAndWeights) {
    std::vector<BilingualText> reasons;
    const ImportedAnswer kept = parse_gift_answer("=%50%a", "moodle", reasons);
    // The `=` already means 100, so a weight written after it is not read and stays in the text.
    EXPECT_EQ(kept.weight, 100);
    EXPECT_EQ(kept.text, "%50%a");
    const ImportedAnswer bad = parse_gift_answer("%abc%a", "moodle", reasons);
    // What stands between the percent signs is no number, so the answer is worth 0 and keeps its
    // text whole.
    EXPECT_EQ(bad.weight, 0);
    EXPECT_EQ(bad.text, "%abc%a");
    const ImportedAnswer fb = parse_gift_answer("a#Good", "moodle", reasons);
    EXPECT_EQ(fb.text, "a");
    EXPECT_EQ(fb.feedback, "Good");
    const ImportedAnswer weighted = parse_gift_answer("% 33.3 %third", "moodle", reasons);
    EXPECT_DOUBLE_EQ(weighted.weight, 33.3);
    EXPECT_EQ(weighted.text, "third");
    EXPECT_TRUE(reasons.empty());

    // The `=` makes this a single choice, where only the best weight counts, so the 50 for `b` is
    // dropped with a note.
    const ImportResult simplified = read_gift("::Q1::Q {=a ~%50%b ~c}", kSource);
    ASSERT_EQ(simplified.notes.size(), 2u);
    EXPECT_EQ(simplified.notes[0].en,
              "`Q1`: partial credit on some answers is dropped: only the best answer counts.");
    EXPECT_EQ(line_of(simplified.notes[0]), 1u);
}

TEST(GiftReader, EscapesAndFormats) {
    // Backslashes are doubled for C++, so the bank itself holds `\{`, `\=` and `C\:\\d\#`. Each
    // answer can name its own format: the HTML bold becomes Markdown bold, and the escaped line
    // break in the plain answer ends up as a space.
    const ImportResult r = read_gift(
        "Brace \\{ here {\n=[markdown]**md** ~[plain]a\\nb ~[html]<b>x</b> ~\\=sign\\~ ~C\\:\\\\d\\#\n}",
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u) << english_notes(r)[0];
    const auto& q = r.paper.questions[0];
    EXPECT_EQ(first_text(q), "Brace { here");
    ASSERT_EQ(q.options.size(), 5u);
    EXPECT_EQ(q.options[0].text, "**md**");
    EXPECT_EQ(q.options[1].text, "a b");
    EXPECT_EQ(q.options[2].text, "**x**");
    // The GIFT escape is gone; the backslash here is a new one, which keeps Markdown from reading
    // the `~`.
    EXPECT_EQ(q.options[3].text, "=sign\\~");
    EXPECT_EQ(q.options[4].text, "C:\\d#");
    // Escapes are taken from left to right: the two backslashes make one escaped backslash, and
    // the brace after them stays a real one.
    EXPECT_EQ(protect_gift_escapes("\\\\{"), "\uE000{");
    // Restoring gives the bare characters without their backslashes, and `\n` gives a real line
    // break.
    EXPECT_EQ(restore_gift_escapes(protect_gift_escapes("\\:\\#\\=\\{\\}\\~\\n")), ":#={}~\n");
    // A format mark counts only at the very start and in lower case. A space before it or `[HTML]`
    // leaves the format that was passed in.
    EXPECT_EQ(gift_text_format(" [html]x", "moodle").format, "moodle");
    EXPECT_EQ(gift_text_format("[HTML]x", "plain").format, "plain");
    EXPECT_EQ(gift_text_format("[html]x", "plain").rest, "x");
}

TEST(GiftReader, BlocksCategoriesAndUnbalancedBraces) {
    // `$course$` alone names no category, so B and C go back to the default theme. The blank line
    // inside B's braces does not end the question.
    const ImportResult r = read_gift(
        "$CATEGORY: $course$/top/Algebra\n\nA {=x ~y}\n\n$CATEGORY: $course$\n\nB {\n=x\n\n~y}\n\nC {=x ~y}",
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 3u);
    EXPECT_EQ(r.paper.questions[0].theme_id, "algebra");
    EXPECT_EQ(r.paper.themes[0].title, "Algebra");
    EXPECT_EQ(r.paper.questions[1].theme_id, "gift");
    EXPECT_EQ(marks(r.paper.questions[1]), "x.");

    // A's brace is not closed before B opens its own, so blank lines no longer separate and all
    // three become one question. Its three options are the marks before the first closing brace;
    // with C's there would be five.
    const ImportResult absorbed = read_gift("A {=x\n\nB {=y ~z}\n\nC {=p ~q}", kSource);
    ASSERT_EQ(absorbed.paper.questions.size(), 1u);
    EXPECT_EQ(absorbed.paper.questions[0].options.size(), 3u);
}

// Shapes of real banks: questions without blank lines between them, a
// category line glued to the question after it. What the reader can cut
// (a category line ends at its line end, a title after a whole question
// starts the next one) it cuts; what it cannot, it names in a note.
TEST(GiftReader, QuestionsRunTogetherAreCutOrNoted) {
    const ImportResult glued = read_gift(
        "$CATEGORY: $course$/top/Algebra\n::Q1::One {=a ~b}\n\n"
        "$CATEGORY: $course$/top/Geometry\n// [id:g1]\n::Q2::Two {=c ~d}\n::Q3::Three {T}",
        kSource);
    ASSERT_EQ(glued.paper.questions.size(), 3u);
    ASSERT_EQ(glued.paper.themes.size(), 2u);
    EXPECT_EQ(glued.paper.themes[0].title, "Algebra");
    EXPECT_EQ(glued.paper.themes[1].title, "Geometry");
    // Q2's id comes from the comment between the category line and its title, which beats the
    // title; the other two are named by their titles.
    const std::vector<std::pair<std::string, std::string>> where = {
        {"q1", "algebra"}, {"g1", "geometry"}, {"q3", "geometry"}};
    for (std::size_t i = 0; i < where.size(); ++i) {
        EXPECT_EQ(glued.paper.questions[i].id, where[i].first);
        EXPECT_EQ(glued.paper.questions[i].theme_id, where[i].second);
    }
    EXPECT_EQ(note_codes(glued), (std::vector<std::string>{"IMPORT_SUMMARY"}));

    // Comments after a whole question open the next one with it; before a
    // blank line they stay with their question, and after a category line
    // they go with the category.
    const ImportResult tags = read_gift(
        "::A::x {=a ~b}\n// [tag:kiv-time-30]\n::B::y {=c ~d}\n// [tag:kiv-time-40]\n\n"
        "$CATEGORY: C\n// about C\n\n::D::z {=e ~f}",
        kSource);
    ASSERT_EQ(tags.paper.questions.size(), 3u);
    EXPECT_EQ(tags.paper.questions[0].seconds, 0u);
    // Expects 40. The tag of 30 follows A directly and so opens B, while the tag of 40 stands
    // before the blank line and also belongs to B, where the later one holds.
    EXPECT_EQ(tags.paper.questions[1].seconds, 70u - 30u);
    EXPECT_EQ(tags.paper.questions[2].theme_id, "c");
    EXPECT_EQ(note_codes(tags), (std::vector<std::string>{"IMPORT_SUMMARY"}));

    // Without titles the reader cannot tell where the first question ends
    // (a statement may go on after its answers), nor whether a second answer
    // block in a statement was meant as one.
    struct Noted {
        const char* bank;
        const char* label;
        std::uint32_t line;
    };
    const Noted noted[] = {
        {"First {=a ~b}\nSecond {=c ~d}", "First {=a ~b} Second {=c ~d}", 1},
        {"\n\nFill {=a ~b} and {=c ~d}.", "Fill {=a ~b} and {=c ~d}.", 3},
        {"Never {=a\n\nclosed {=c ~d}", "Never {=a closed {=c ~d}", 1},
    };
    for (const Noted& c : noted) {
        SCOPED_TRACE(c.bank);
        const ImportResult r = read_gift(c.bank, kSource);
        ASSERT_EQ(r.paper.questions.size(), 1u);
        ASSERT_FALSE(r.notes.empty());
        // The question was taken: a simplification, not a skip.
        EXPECT_EQ(r.notes[0].code, "IMPORT_SIMPLIFIED");
        EXPECT_EQ(line_of(r.notes[0]), c.line);
        const std::string label = c.label;
        EXPECT_EQ(r.notes[0].en,
                  "`" + label +
                      "`: a second answer block `{ }` is kept as text: leave a blank line between two questions.");
        EXPECT_EQ(r.notes[0].fr,
                  "`" + label +
                      "` : un second bloc de réponses `{ }` est gardé comme texte : laissez une ligne vide entre "
                      "deux questions.");
    }
    // Braces of code left unescaped: the question is left out for them, not
    // for what its first block happened to look like.
    const char* unescaped[] = {
        "::Loop:: What does `while (x) { f(); }` do? {=loops ~nothing}",
        "::Block:: Which is a block? {=`{ a; }` ~`( a; )`}",
        "::Empty:: Is `{}` an object? {TRUE}",
    };
    // The braces of code stand in the statement, inside an answer, or as an empty pair. `{}` on
    // its own would read as an essay, so the note must be checked for its reason and not only for
    // its code.
    for (const char* bank : unescaped) {
        SCOPED_TRACE(bank);
        const ImportResult r = read_gift(bank, kSource);
        EXPECT_TRUE(r.paper.questions.empty());
        ASSERT_EQ(note_codes(r), (std::vector<std::string>{"IMPORT_SKIPPED", "IMPORT_EMPTY"}));
        EXPECT_NE(r.notes[0].en.find("holds braces `{ }` that are not escaped"), std::string::npos) << r.notes[0].en;
        EXPECT_NE(r.notes[0].fr.find("accolades `{ }` non échappées"), std::string::npos) << r.notes[0].fr;
    }
    // Escaped, the same question comes in.
    EXPECT_EQ(read_gift("::Loop:: What does `while (x) \\{ f(); \\}` do? {=loops ~nothing}", kSource)
                  .paper.questions.size(),
              1u);
    // The first block leaves the blank; the second stays as written, with its `~` escaped for
    // Markdown.
    EXPECT_EQ(first_text(read_gift("Fill {=a ~b} and {=c ~d}.", kSource).paper.questions[0]),
              "Fill _____ and {=c \\~d}.");
}

}  // namespace
}  // namespace kiv::convert
