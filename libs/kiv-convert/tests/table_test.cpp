/*
 * Checks the reader of delimited tables, first its steps alone and then whole files. A table goes
 * through separator detection, splitting into records, matching of header names to columns, and
 * finally row by row into questions, each bad row leaving a note with its line number. The
 * whole-file tests use one constant source and look at the questions, the notes in both languages
 * and the note codes.
 */
#include <gtest/gtest.h>

#include "kiv/convert/import.hpp"
#include "readers.hpp"
#include "support.hpp"

namespace kiv::convert {
namespace {

using namespace test;

// The title matters beyond the paper: a row without a theme falls into one made from it, with the
// id `table`.
const ImportSource kSource{"Table", "en"};

TEST(TableReader, SeparatorAndRecords) {
    EXPECT_EQ(detect_separator("Question;A;B;C;Answer\nx,y"), ';');
    EXPECT_EQ(detect_separator("question,option 1,option 2,correct answer"), ',');
    EXPECT_EQ(detect_separator("a\tb;c"), '\t');  // a tie goes to the later one
    // With no separator in sight the comma is assumed.
    EXPECT_EQ(detect_separator("plain"), ',');

    const auto records = split_csv_records("\n\nh1,h2\r\n\"a \"\"q\"\"\nline\",b\"c\n  \"x\"tail,  \n , \n", ',');
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].line, 3u);
    EXPECT_EQ(records[1].line, 4u);
    EXPECT_EQ(records[1].cells, (std::vector<std::string>{"a \"q\"\nline", "b\"c"}));
    EXPECT_EQ(records[2].line, 6u);
    EXPECT_EQ(records[2].cells, (std::vector<std::string>{"xtail", "  "}));
    // A quote left open takes everything up to the end of the text.
    EXPECT_EQ(split_csv_records("\"open, to the end", ',')[0].cells, (std::vector<std::string>{"open, to the end"}));
}

TEST(TableReader, HeaderKeys) {
    // Case, accents, blanks and underscores are dropped, so that many spellings of a header meet
    // in one key.
    EXPECT_EQ(normalize_header("R\u00E9ponse correcte"), "reponsecorrecte");
    EXPECT_EQ(normalize_header("Type de question"), "typedequestion");
    EXPECT_EQ(normalize_header("Time_limit"), "timelimit");
    // A lone letter, or a known word followed by a letter or number, names an option. `answers`
    // and `option 1a` fit no option pattern, and `Answer` is the correct column.
    const TableColumns c = classify_columns({"Option 1", "Énoncé", "Réponse B", "Choice 12", "C", "answers", "option 1a",
                                             "Answer", "Theme", "Topic", "Time limit (s)", "Niveau", "ID", "Type"});
    EXPECT_EQ(c.question, 1u);
    EXPECT_EQ(c.options, (std::vector<std::size_t>{0, 2, 3, 4}));
    EXPECT_EQ(c.correct, 7u);
    EXPECT_EQ(c.theme, 8u);
    EXPECT_EQ(c.time, 10u);
    EXPECT_EQ(c.level, 11u);
    EXPECT_EQ(c.id, 12u);
    EXPECT_EQ(c.type, 13u);
    // Parts are trimmed and empty ones dropped, so a run of separators adds nothing.
    EXPECT_EQ(split_correct_cell(" a, c;|/ "), (std::vector<std::string>{"a", "c"}));
}

struct CorrectCase {
    const char* correct;
    const char* marks;  // "" when the row is skipped for its correct cell
};

TEST(TableReader, CorrectAnswerCell) {
    // The options are Yes, No, `Paris, France` and Lyon. A cell may give letters, numbers from 1,
    // or an option's text in any case. `paris, france` matches as a whole before its comma can
    // split it. One unknown part, as in `A, zebra`, rejects the row, and naming an option twice
    // marks it once.
    const CorrectCase cases[] = {
        {"A, C", "x.x."}, {"1;3", "x.x."}, {"a|c", "x.x."}, {"4", "...x"}, {"+2", ".x.."}, {"0", ""},
        {"E", ""},        {"A, zebra", ""}, {"paris, france", "..x."}, {"YES", "x..."}, {"", ""}, {"b b", ".x.."},
    };
    for (const CorrectCase& c : cases) {
        // Tabs separate the cells, because one option holds a comma.
        const std::string bank = std::string("question\ta\tb\tc\td\tanswer\nQ\tYes\tNo\tParis, France\tLyon\t") + c.correct + "\n";
        const ImportResult r = read_table(bank, kSource);
        if (*c.marks) {
            ASSERT_EQ(r.paper.questions.size(), 1u) << c.correct;
            EXPECT_EQ(marks(r.paper.questions[0]), c.marks) << c.correct;
        } else {
            EXPECT_TRUE(r.paper.questions.empty()) << c.correct;
            EXPECT_EQ(r.notes[0].en, "Line 2, `Q`: the correct answer column names no option.") << c.correct;
        }
    }
}

TEST(TableReader, RowsAndExtras) {
    const ImportResult r = read_table(
        "\xEF\xBB\xBF\n  Question;A;B;C;D;Answer;Theme;Id;Explanation;Review;Level;Time;Type\n"
        "2+2?;3;4;5;;B;Arithmetic;q 1;Because *2*;Chapter 1;3;90 s;Multiple choice\n"
        "Blank B;x;;y;z;C;;;;;7;1 min;\n"
        "Short;a;b;;;A;;;;;high;90s;Short answer\n"
        "Lonely;a;;;;A\n"
        ";a;b;;;A\n",
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 2u);
    const auto& q = r.paper.questions[0];
    EXPECT_EQ(q.id, "q-1");
    EXPECT_EQ(q.theme_id, "arithmetic");
    EXPECT_EQ(first_text(q), "2+2?");
    EXPECT_EQ(marks(q), ".x.");
    // Cells are plain text, so stars are escaped rather than read as emphasis.
    EXPECT_EQ(q.rule, "Because \\*2\\*");
    EXPECT_EQ(q.review, "Chapter 1");
    EXPECT_EQ(q.level, 3);
    EXPECT_EQ(q.seconds, 90u);
    const auto& blank = r.paper.questions[1];
    EXPECT_EQ(blank.theme_id, "table");
    EXPECT_EQ(blank.options[2].text, "z");  // letters count the non-empty options
    EXPECT_EQ(marks(blank), "..x");
    // A level of 7 and a time of `1 min` are not understood; they become 0 and the row is kept,
    // without a note.
    EXPECT_EQ(blank.level, 0);
    EXPECT_EQ(blank.seconds, 0u);
    ASSERT_EQ(r.notes.size(), 4u);
    EXPECT_EQ(r.notes[0].en, "Line 5, `Short`: the type `shortanswer` is not imported.");
    EXPECT_EQ(r.notes[0].fr, "Ligne 5, `Short` : le type `shortanswer` n'est pas import\u00E9.");
    EXPECT_EQ(line_of(r.notes[0]), 5u);
    EXPECT_EQ(r.notes[1].en, "Line 6: a question and at least two options are needed.");
    EXPECT_EQ(r.notes[1].fr, "Ligne 6 : il faut une question et au moins deux r\u00E9ponses.");
    EXPECT_EQ(r.notes[2].en, "Line 7: a question and at least two options are needed.");
    EXPECT_EQ(r.notes[3].en, "2 questions imported in 2 themes.");
}

TEST(TableReader, TimeAndLevelCells) {
    // Surrounding blanks, a unit of seconds and a leading plus do not prevent a number from being
    // read.
    const ImportResult r = read_table("question,option a,option b,answer,time,level\nQ,a,b,a,90s,5\nR,a,b,a,  12 ss ,+2\n", kSource);
    ASSERT_EQ(r.paper.questions.size(), 2u);
    EXPECT_EQ(r.paper.questions[0].seconds, 90u);
    EXPECT_EQ(r.paper.questions[0].level, 5);
    EXPECT_EQ(r.paper.questions[1].seconds, 12u);
    EXPECT_EQ(r.paper.questions[1].level, 2);
}

TEST(TableReader, FileNotes) {
    struct Case {
        const char* bank;
        const char* en;
        const char* fr;
    };
    // Each of these stops the import before any row is read, with one error. Separators and blanks
    // alone count as an empty file.
    const Case cases[] = {
        {"", "The file is empty.", "Le fichier est vide."},
        {" \n\n ;; \n", "The file is empty.", "Le fichier est vide."},
        {"a,b,c\n1,2,3", "No `question` column: the first row must name the columns (see the import guide).",
         "Pas de colonne `question` : la premi\u00E8re ligne doit nommer les colonnes (voir le guide d'import)."},
        {"question,option 1,answer\nQ,a,a", "Fewer than two option columns: name them `option 1`, `option 2`... or `A`, `B`...",
         "Moins de deux colonnes de r\u00E9ponses : nommez-les `option 1`, `option 2`... ou `A`, `B`..."},
    };
    for (const Case& c : cases) {
        const ImportResult r = read_table(c.bank, kSource);
        ASSERT_EQ(r.notes.size(), 1u) << c.bank;
        EXPECT_EQ(r.notes[0].code, "IMPORT_UNREADABLE");
        EXPECT_EQ(r.notes[0].severity, format::Severity::Error);
        EXPECT_EQ(r.notes[0].en, c.en);
        EXPECT_EQ(r.notes[0].fr, c.fr);
    }
    // A usable header is no error in itself: without rows the paper is just empty. Without a
    // correct column, every row is skipped first.
    const ImportResult header_only = read_table("question;a;b\n", kSource);
    EXPECT_EQ(note_codes(header_only), (std::vector<std::string>{"IMPORT_EMPTY"}));
    const ImportResult no_correct = read_table("question;a;b\nQ;x;y\n", kSource);
    EXPECT_EQ(note_codes(no_correct), (std::vector<std::string>{"IMPORT_SKIPPED", "IMPORT_EMPTY"}));
}

// Recognition asks of the header what read_table needs, a question column and two option columns.
// Unknown columns do no harm.
TEST(TableReader, Recognition) {
    EXPECT_TRUE(looks_like_table("\xEF\xBB\xBF  question\toption 1\toption 2\n"));
    EXPECT_TRUE(looks_like_table("Question;A;B;{braces}\n"));
    EXPECT_FALSE(looks_like_table("question;A\n"));
    EXPECT_FALSE(looks_like_table("A;B;C\n"));
    EXPECT_FALSE(looks_like_table(""));
}

}  // namespace
}  // namespace kiv::convert
