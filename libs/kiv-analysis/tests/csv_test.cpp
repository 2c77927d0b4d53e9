/*
 * Checks the CSV output from single cells up to whole exports: quoting, the apostrophe put before
 * text that a spreadsheet would run as a formula, decimals, shortened text and the label tables.
 * Most tests feed literal cases to one helper at a time; the last analyses two copies with awkward
 * names and searches the exported bytes, to see that the exports apply the helpers themselves. One
 * test changes the numeric locale of the whole process and must put it back before another runs.
 */
#include "kiv/analysis/csv.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "fixtures.hpp"

namespace {

using namespace kiv::analysis;

// The semicolon is the separator, so a comma alone needs no quotes. Quotes inside a quoted cell
// are doubled, and an empty cell stays empty instead of becoming a pair of quotes.
TEST(CsvCell, Quoting) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Dupont; Marie", "\"Dupont; Marie\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a, b", "a, b"},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(quote_csv_cell(c.in), c.out);
    std::string row;
    write_csv_row(row, {"a;b", "", "c"});
    EXPECT_EQ(row, "\"a;b\";;c\n");
}

// Only the first character decides, so " =x" passes unchanged. Quoting is a separate step: the
// inner quotes of the first case are not doubled here.
TEST(CsvCell, FormulaInjection) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"+33 6", "'+33 6"},
        {"-1", "'-1"},
        {"@SUM", "'@SUM"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"Ann", "Ann"},
        {" =x", " =x"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(csv_safe_text(c.in), c.out);
}

// Rounding works on the exact binary value, and only a true tie goes to the even digit. 12.25 is
// such a tie and gives 12.2, while 12.35f widens to slightly more than 12.35 and gives 12.4.
TEST(CsvDecimal, RoundingAndSeparators) {
    struct Case {
        double v;
        int decimals;
        char sep;
        const char* out;
    } cases[] = {
        {12.25, 1, ',', "12,2"},  // exact tie: to even
        {12.25, 1, '.', "12.2"},
        {static_cast<double>(12.35f), 1, '.', "12.4"},  // single precision lies above
        {12.35, 1, ',', "12,3"},                        // the double lies below
        {-0.125, 2, '.', "-0.12"},
        {-0.125, 2, ',', "-0,12"},
        {0.0, 1, ',', "0,0"},
        {100.0, 1, '.', "100.0"},
        {0.135, 2, '.', "0.14"},  // 0.135 is slightly above
        {std::nan(""), 1, '.', "0.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_csv_decimal(c.v, c.decimals, c.sep), c.out) << c.v;
}

// A desktop program takes its locale from the user's settings; a French one
// must not turn the point of an English table into a comma.
TEST(CsvDecimal, IndependentOfTheProcessLocale) {
    const char* found = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            found = name;
            break;
        }
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The destructor resets the locale even when the ASSERT below leaves the test early. The skip
    // above returns before any locale has been set.
    struct Restore {
        ~Restore() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    EXPECT_EQ(format_csv_decimal(12.25, 1, '.'), "12.2") << found;
    EXPECT_EQ(format_csv_decimal(-0.125, 2, '.'), "-0.12") << found;
    // Also shows that no thousands separator is inserted.
    EXPECT_EQ(format_csv_decimal(1234.5, 1, ','), "1234,5") << found;
}

// The limit of 90 does not include the ellipsis: 120 letters become 90 plus the mark, and exactly
// 90 stay whole. The no-break space collapses like other white space.
TEST(CsvText, NormalisedAndCut) {
    const std::string s120(120, 'a');
    EXPECT_EQ(csv_text_cell(s120), std::string(90, 'a') + "\u2026");
    const std::string s90(90, 'b');
    EXPECT_EQ(csv_text_cell(s90), s90);
    EXPECT_EQ(csv_text_cell("  one\n\n two\t\u00A0three  "), "one two three");
    // Characters, not bytes: 91 accented letters are cut after 90 of them.
    std::string accents;
    for (int i = 0; i < 91; ++i) accents += "é";
    std::string cut;
    for (int i = 0; i < 90; ++i) cut += "é";
    EXPECT_EQ(csv_text_cell(accents), cut + "\u2026");
    EXPECT_EQ(csv_text_cell(""), "");
}

// Indices 0, 18 and 29 are the first heading of the notes table and the last of the themes and
// questions tables, so a heading added or dropped in between shows up as a shift.
TEST(CsvLabelsTable, HeadersAndWords) {
    EXPECT_EQ(CSV_LABELS_EN.texts[0], "Name");
    EXPECT_EQ(CSV_LABELS_EN.texts[18], "Where to revise");
    EXPECT_EQ(CSV_LABELS_EN.texts[29], "Text");
    EXPECT_EQ(CSV_LABELS_EN.texts[CsvLabels::unlimited_extra_time], "extra time without limit");
    EXPECT_EQ(CSV_LABELS_FR.texts[CsvLabels::right_option], "  BONNE");
    EXPECT_EQ(CSV_LABELS_FR.texts[CsvLabels::another_paper], "autre sujet");
    EXPECT_EQ(CSV_LABELS_FR.decimal_separator, ',');
    for (const auto& t : CSV_LABELS_EN.texts) EXPECT_FALSE(t.empty());
    for (const auto& t : CSV_LABELS_FR.texts) EXPECT_FALSE(t.empty());
}

// Theme names reach the notes headings as well as the themes table, and theme ids reach the
// questions table, so each path is searched separately.
TEST(CsvExports, NamesAreQuotedAndDefused) {
    using namespace kiv::analysis::testing;
    kiv::format::Paper p;
    p.themes = {{"=T", "=Evil", "-course", ""}};
    p.questions = {make_question("q1", "=T", "x.", "stmt")};
    Class c;
    c.records = {make_copy("=cmd|' /C calc'!A0", {pick("q1", "1")}),
                 make_copy("Doe; \"J\"", {pick("q1", "2")})};
    c.receipts = {"R1", "R2"};
    const auto v = c.views();
    const ClassAnalysis a = analyse_class(p, package(7), v, {});
    const auto notes = export_notes_csv(p, a, CSV_LABELS_EN);
    const std::string n(notes.begin(), notes.end());
    EXPECT_NE(n.find(";'=Evil %\n"), std::string::npos);
    EXPECT_NE(n.find("\n'=cmd|' /C calc'!A0;20.0;"), std::string::npos);
    EXPECT_NE(n.find("\n\"Doe; \"\"J\"\"\";0.0;"), std::string::npos);
    const auto themes = export_themes_csv(a, CSV_LABELS_EN);
    EXPECT_NE(std::string(themes.begin(), themes.end()).find("\n'=Evil;1;2;50.0;1;0;1;50.0;;'-course\n"),
              std::string::npos);
    const auto questions = export_questions_csv(p, a, CSV_LABELS_EN);
    EXPECT_NE(std::string(questions.begin(), questions.end()).find("\nQUESTION;q1;'=T;0;"),
              std::string::npos);
}

}  // namespace
