/*
 * Feeds short Aiken banks, written as string literals, to `read_aiken` and checks the paper and
 * the notes that come back. On the paper side it looks at statements, options, right answers and
 * ids; on the note side at codes, lines and the wording in both languages. `marks` gives one
 * character per option in order, `x` for right and `.` for wrong, so `.x.` means that the second
 * of three is right. The tests share only the constant `kSource`, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "kiv/convert/import.hpp"
#include "readers.hpp"
#include "support.hpp"

namespace kiv::convert {
namespace {

using namespace test;

// The expected ids are built from this title: "Aiken bank" becomes the theme `aiken-bank` and the
// question `aiken-bank-1`.
const ImportSource kSource{"Aiken bank", "en"};

// The bank opens with a UTF-8 byte order mark, which must not reach the statement, and mixes `A)`
// with `A.` and a lower-case answer letter.
TEST(AikenReader, ReadsQuestionsIntoTheDefaultTheme) {
    const ImportResult r = read_aiken(
        "\xEF\xBB\xBFWhich is *prime*?\nPick one.\nA) 4\nB) 7\nC) 9\nANSWER: b\n\nOrder?\nC. first\nA. second\nB. third\n"
        "ANSWER: A\n",
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 2u);
    const auto& q = r.paper.questions[0];
    EXPECT_EQ(q.id, "aiken-bank-1");
    EXPECT_EQ(q.theme_id, "aiken-bank");
    EXPECT_EQ(first_text(q), "Which is \\*prime\\*?\nPick one.");
    EXPECT_EQ(marks(q), ".x.");
    EXPECT_EQ(q.options[1].text, "7");
    EXPECT_EQ(marks(r.paper.questions[1]), "x..");
    // Answer letters go by place, not by the letter written: the option marked `C.` stands first,
    // so `ANSWER: A` makes it the right one.
    EXPECT_EQ(r.paper.questions[1].options[0].text, "first");
    EXPECT_EQ(note_codes(r), (std::vector<std::string>{"IMPORT_SUMMARY"}));
    EXPECT_EQ(r.notes[0].en, "2 questions imported in 1 theme.");
    EXPECT_FALSE(r.paper.partial);
}

TEST(AikenReader, SeveralLettersMakeAMultipleAnswerQuestion) {
    const ImportResult r = read_aiken("Q\nA. a\nB. b\nC. c\nD. d\nANSWER: B, D\n", kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    EXPECT_EQ(marks(r.paper.questions[0]), ".x.x");
    EXPECT_TRUE(r.paper.partial);
    EXPECT_EQ(note_codes(r), (std::vector<std::string>{"IMPORT_SUMMARY", "IMPORT_SUMMARY"}));
    // Letters become indexes counted from A = 0, and those of the word "and" count too: B, a, n,
    // d, D give 1, 0, 13, 3, 3.
    EXPECT_EQ(parse_answer_letters("B and D"), (std::vector<std::size_t>{1, 0, 13, 3, 3}));
}

struct NoteCase {
    const char* bank;
    std::uint32_t line;
    const char* en;
    const char* fr;
};

TEST(AikenReader, EveryNote) {
    // Lower-case `a.` opens no option, so the first bank reaches its answer line with none. `E` is
    // index 4 where four options end at index 3, and `1` is no letter at all.
    const NoteCase cases[] = {
        {"Q\na. lower\nb. case\nANSWER: A\n", 4, "The question of line 1 has fewer than two options.",
         "La question de la ligne 1 a moins de deux r\u00E9ponses."},
        {"ANSWER: A\n", 1, "The question of line 0 has fewer than two options.",
         "La question de la ligne 0 a moins de deux r\u00E9ponses."},
        {"Q\nA. a\nB. b\nANSWER: A\nC. stray\n", 5, "Line 5: an option before any question.",
         "Ligne 5 : une r\u00E9ponse avant toute question."},
        {"\n\nQ\nA. a\nB. b\n", 3, "The question of line 3 has no `ANSWER:` line.",
         "La question de la ligne 3 n'a pas de ligne `ANSWER:`."},
        {"Q\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n", 6, "The question of line 1: `ANSWER: E` names no option of the question.",
         "La question de la ligne 1 : `ANSWER: E` ne d\u00E9signe aucune de ses r\u00E9ponses."},
        {"Q\nA. a\nB. b\nANSWER: 1\n", 4, "The question of line 1: `ANSWER: 1` names no option of the question.",
         "La question de la ligne 1 : `ANSWER: 1` ne d\u00E9signe aucune de ses r\u00E9ponses."},
    };
    for (const NoteCase& c : cases) {
        const ImportResult r = read_aiken(c.bank, kSource);
        // Two notes exactly: the one under test, then the closing note on the whole import.
        ASSERT_EQ(r.notes.size(), 2u) << c.bank;
        EXPECT_EQ(r.notes[0].code, "IMPORT_SKIPPED");
        EXPECT_EQ(r.notes[0].severity, format::Severity::Warning);
        EXPECT_EQ(line_of(r.notes[0]), c.line) << c.bank;
        EXPECT_EQ(r.notes[0].en, c.en);
        EXPECT_EQ(r.notes[0].fr, c.fr);
        EXPECT_NE(r.notes[1].code, "IMPORT_SKIPPED");
    }
}

TEST(AikenReader, StatementAfterOptionsStartsANewQuestion) {
    const ImportResult r = read_aiken("First\nA. a\nB. b\nSecond\nA. x\nB. y\nANSWER: B\n", kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    EXPECT_EQ(first_text(r.paper.questions[0]), "Second");
    EXPECT_EQ(r.notes[0].en, "The question of line 1 has no `ANSWER:` line.");
    EXPECT_EQ(line_of(r.notes[0]), 1u);
}

// A lettering line between the options and the answer line is not a new
// statement: the question comes in, with no note that its answer line is missing.
TEST(AikenReader, NumberingLineBeforeTheAnswer) {
    const ImportResult r = read_aiken("Q\nA. a\nB. b\nNUMBERING: abc\nANSWER: B\n\nR\nA. c\nB. d\nANSWER: A\n", kSource);
    ASSERT_EQ(r.paper.questions.size(), 2u);
    EXPECT_EQ(first_text(r.paper.questions[0]), "Q");
    EXPECT_EQ(marks(r.paper.questions[0]), ".x");
    EXPECT_EQ(note_codes(r), (std::vector<std::string>{"IMPORT_SUMMARY"}));
}

TEST(AikenReader, CarriageReturnsKeepLineNumbers) {
    const char* lf = "Q\nA. a\n\nANSWER: A\n";
    const char* crlf = "Q\r\nA. a\r\n\r\nANSWER: A\r\n";
    const char* cr = "Q\rA. a\r\rANSWER: A\r";
    // The first note falls on the answer line. A CR LF pair must count as one break: counted as
    // two, the three breaks before that line would make it 7 instead of 4.
    for (const char* bank : {lf, crlf, cr}) {
        const ImportResult r = read_aiken(bank, kSource);
        ASSERT_FALSE(r.notes.empty());
        EXPECT_EQ(line_of(r.notes[0]), 4u) << bank;
    }
}

}  // namespace
}  // namespace kiv::convert
