/*
 * Checks the import of question banks from end to end: recognising the kind, reaching its reader,
 * and answering bad input with notes. expect_sound holds the rules that an import result must
 * keep. It runs on four sample banks and on random mutations of them, so a rule added there must
 * hold for damaged input as well as for tidy banks. The last test feeds in large inputs on which
 * repeated scanning would take far too long.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "kiv/convert/html_to_markdown.hpp"
#include "kiv/convert/import.hpp"
#include "kiv/convert/imported_text.hpp"
#include "kiv/format/reader.hpp"
#include "kiv/format/text.hpp"
#include "kiv/format/writer.hpp"
#include "support.hpp"

namespace kiv::convert {
namespace {

using namespace test;

TEST(BankRecognition, ByContent) {
    struct Case {
        const char* text;
        std::optional<BankKind> kind;
    };
    // Several kinds can match one text, so the order of the checks matters. A table header wins
    // over the braces in "{3}", and an "ANSWER: A" line wins over GIFT braces. Both <quiz> and
    // ANSWER are matched with their case: "<QUIZ> {braces}" falls through to GIFT, and "answer: A"
    // makes no Aiken bank. Byte order marks and white space before the XML declaration are
    // skipped, even two marks in a row.
    const Case cases[] = {
        {"\xEF\xBB\xBF\xEF\xBB\xBF\n   <?xml version=\"1.0\"?><x/>", BankKind::MoodleXml},
        {"junk before <quiz>", BankKind::MoodleXml},
        {"<QUIZ></QUIZ>", std::nullopt},
        {"<QUIZ> {braces}", BankKind::Gift},
        {"question;A;B;C\n2+2;{3};4;5", BankKind::Table},
        {"Q {=a ~b}\n  ANSWER: A\n", BankKind::Aiken},
        {"Q\nA. a\nanswer: A\n", std::nullopt},
        {"", std::nullopt},
        {"just some text", std::nullopt},
        {"Q {=a ~b}", BankKind::Gift},
    };
    for (const Case& c : cases) EXPECT_EQ(detect_bank_kind(c.text), c.kind) << c.text;
}

// A known extension, in any case, settles the kind even when the content says otherwise. With
// .txt, .md, an empty extension or none, the content decides, and "plain" in a .md file matches
// nothing.
TEST(BankRecognition, ByFileName) {
    EXPECT_EQ(detect_bank_kind_for_file("bank.XML", "anything"), BankKind::MoodleXml);
    EXPECT_EQ(detect_bank_kind_for_file("bank.GiFt", ""), BankKind::Gift);
    EXPECT_EQ(detect_bank_kind_for_file("bank.tsv", "not a table"), BankKind::Table);
    EXPECT_EQ(detect_bank_kind_for_file("bank.csv", ""), BankKind::Table);
    EXPECT_EQ(detect_bank_kind_for_file("bank.txt", "Q {=a ~b}"), BankKind::Gift);
    EXPECT_EQ(detect_bank_kind_for_file("bank.", "Q\nA. a\nB. b\nANSWER: A"), BankKind::Aiken);
    EXPECT_EQ(detect_bank_kind_for_file("bank", "<quiz/>"), BankKind::MoodleXml);
    EXPECT_EQ(detect_bank_kind_for_file("bank.md", "plain"), std::nullopt);
}

TEST(ImportDispatch, EachKindReachesItsReader) {
    const ImportSource source{"S", "en"};
    EXPECT_EQ(import_bank(BankKind::Aiken, "Q\nA. a\nB. b\nANSWER: A", source).paper.questions.size(), 1u);
    EXPECT_EQ(import_bank(BankKind::Gift, "Q {=a ~b}", source).paper.questions.size(), 1u);
    EXPECT_EQ(import_bank(BankKind::Table, "question;a;b;answer\nQ;x;y;a", source).paper.questions.size(), 1u);
    // A value outside the enumerators must still end at a reader that understands GIFT text, not
    // fall out of the dispatch.
    EXPECT_EQ(import_bank(static_cast<BankKind>(255), "Q {=a ~b}", source).paper.questions.size(), 1u);
    ImportResult aiken = import_bank(BankKind::Aiken, "Q\nA. a\nB. b\nANSWER: B", source);
    // Copied first because take_draft receives the result as an rvalue, so the original may be
    // emptied by the time of the comparison.
    const format::Paper paper = aiken.paper;
    const edit::Draft draft = take_draft(std::move(aiken));
    EXPECT_EQ(draft.paper, paper);
    const ImportResult table = import_bank(BankKind::Table, "no header here", source);
    EXPECT_EQ(note_codes(table), (std::vector<std::string>{"IMPORT_UNREADABLE"}));
}

// Bad input of every kind ends in notes, never in a crash or a half paper.
TEST(ImportBadInput, EveryReaderAnswersWithNotes) {
    const ImportSource source{"Bad", "en"};
    struct Case {
        BankKind kind;
        std::string text;
        // Compared as a whole list, so the order of the notes and their repeats count.
        std::vector<std::string> codes;
    };
    // IMPORT_UNREADABLE stands alone when the input as a whole has the wrong form, such as XML cut
    // in the middle or a table without a usable header. Otherwise each unusable question or row
    // gives one IMPORT_SKIPPED, and IMPORT_EMPTY closes the list when nothing was left. The table
    // with rows Q, R and S shows it: three skips, then empty.
    const Case cases[] = {
        {BankKind::MoodleXml, "", {"IMPORT_UNREADABLE"}},
        {BankKind::Gift, "", {"IMPORT_EMPTY"}},
        {BankKind::Aiken, "", {"IMPORT_EMPTY"}},
        {BankKind::Table, "", {"IMPORT_UNREADABLE"}},
        {BankKind::MoodleXml, "Q {=a ~b}", {"IMPORT_UNREADABLE"}},
        {BankKind::Aiken, "<quiz><question type=\"multichoice\"/></quiz>", {"IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::Table, "Q\nA. a\nB. b\nANSWER: A", {"IMPORT_UNREADABLE"}},
        {BankKind::Gift, "question;a;b\nQ;x;y", {"IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::MoodleXml, "<?xml version=\"1.0\"?><quiz><question type=\"multichoice\"><name><text>cut", {"IMPORT_UNREADABLE"}},
        {BankKind::Gift, "Open { =a ~b\n\nNever closed {", {"IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::Gift, "Closed early } {=a ~b}", {"IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::Table, "a,b,c\nx,y,z", {"IMPORT_UNREADABLE"}},
        {BankKind::Table, "question,a,b,answer\nQ,x\nR,x,y,z,a,extra,cells\nS", {"IMPORT_SKIPPED", "IMPORT_SKIPPED", "IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::MoodleXml, "<quiz><question type=\"essay\"><name><text>E</text></name></question><question type=\"matching\"/></quiz>",
         {"IMPORT_SKIPPED", "IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::Gift, "Essay {}\n\nNum {#1}\n\nShort {=x}", {"IMPORT_SKIPPED", "IMPORT_SKIPPED", "IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::Table, "question;a;b;answer;type\nQ;x;y;a;essay", {"IMPORT_SKIPPED", "IMPORT_EMPTY"}},
        {BankKind::Aiken, "\xFF\xFE garbage \x01\x02\nA. x", {"IMPORT_SKIPPED", "IMPORT_EMPTY"}},
    };
    for (const Case& c : cases) {
        const ImportResult r = import_bank(c.kind, c.text, source);
        EXPECT_EQ(note_codes(r), c.codes) << c.text;
        EXPECT_TRUE(r.paper.questions.empty()) << c.text;
        EXPECT_TRUE(r.paper.themes.empty()) << c.text;
        EXPECT_TRUE(r.media.empty());
    }
}

// --- Invariants every import keeps, checked on small banks and their mutations ---

std::vector<std::string_view> split_code(std::string_view code) {
    // The last piece is kept even when empty, so "a\n" gives "a" and "", and an empty text gives
    // one empty piece. The views point into the caller's string, which must outlive them.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = code.find('\n', start);
        out.push_back(code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

// The reader records where a question stood in the text, which an imported paper has no use for.
// Only the copy that was read back is cleared, so the comparison also requires imports to leave
// source_line at 0.
format::Paper without_source_lines(format::Paper p) {
    for (auto& q : p.questions) q.source_line = 0;
    return p;
}

// Lines are trimmed before the test, so an indented fence counts too. kMoodle has such a line
// inside its pre element.
bool holds_fence_line(const format::Paper& p) {
    for (const auto& q : p.questions)
        for (const auto& b : q.blocks)
            if (const auto* c = std::get_if<format::CodeBlock>(&b))
                for (std::string_view line : split_code(c->code))
                    if (format::trim(line).starts_with("```")) return true;
    return false;
}

// The first rule is that an import has at least one note, even when it succeeds. A failed ASSERT
// leaves only this function, so a caller that wants to stop has to look at the test's state
// itself.
void expect_sound(const ImportResult& r, const std::string& bank) {
    ASSERT_FALSE(r.notes.empty()) << bank;
    std::set<std::string> ids;
    for (const auto& q : r.paper.questions) {
        EXPECT_TRUE(ids.insert(q.id).second) << "duplicate id " << q.id;
        // A question's theme_id must name a theme that exists in the same paper.
        EXPECT_NE(format::theme_by_id(r.paper, q.theme_id), nullptr) << q.id;
        EXPECT_GE(q.options.size(), 2u) << q.id;
        // Option ids follow from the question id and the position, counted from 1: the second
        // option of "q" is "q-o2".
        for (std::size_t i = 0; i < q.options.size(); ++i) EXPECT_EQ(q.options[i].id, q.id + "-o" + std::to_string(i + 1));
        for (const auto& b : q.blocks) {
            if (const auto* m = std::get_if<format::MediaBlock>(&b)) {
                // A media path in a block must have its bytes in the result, or the paper would
                // point at nothing.
                EXPECT_TRUE(r.media.contains(m->path)) << m->path;
            }
        }
    }
    for (const auto& [path, bytes] : r.media) EXPECT_TRUE(path.starts_with("media/")) << path;
    // Whatever came in reads back the same from the paper's own text, except
    // code holding a fence line, which that text cannot carry.
    if (holds_fence_line(r.paper)) return;
    // Two comparisons follow. Writing the read-back paper must give the same text again, and the
    // papers must also be equal as structures, which catches a loss that the text alone would not
    // show.
    const std::string text = format::serialize_paper(r.paper);
    const format::ParsedPaper back = format::parse_paper(text);
    EXPECT_EQ(format::serialize_paper(back.paper), text) << bank;
    EXPECT_EQ(without_source_lines(back.paper), r.paper) << bank << "\n----\n" << text;
}

// Three questions: a titled one with feedback and a negative weight, a true/false one under a
// category, and a Markdown one with a fence, where two answers of 50% make up the full credit.
// Many pieces look like headings, rules or options of the paper text and must come through as
// plain content.
const char* const kGift =
    "// [id:g1] [tag:kiv-level-2]\n::Title::Which *one* is RULE: right? {\n=Yes#Good ~No#- [x] not an option\n~%-50%# heading\n"
    "####REVIEW: general\n}\n\n$CATEGORY: $course$/top/Chapter\n\nTrue or false: > quote {TRUE#no#yes}\n\n"
    "[markdown]```py\ncode\n```\n- [ ] md {~%50%a ~%50%![b](c) ~%-100%c}\n";
// Options may be marked "A." or "B)", the first question spans three lines, and "ANSWER: A, B"
// gives two right answers.
const char* const kAiken = "What is\n# not heading\nRULE: x?\nA. - [x] one\nB) ![two](x)\nC. `three` $5\nANSWER: B\n\nNext?\nA. a\nB. b\nANSWER: A, B\n";
// The first cell is quoted and holds a newline, so that record covers two lines of the file. The
// last row gives its answer as a lower-case letter and leaves the later cells empty.
const char* const kTable =
    "Question;A;B;C;Answer;Theme;Explanation;Review;Level;Time\n"
    "\"- [x] line one\nCOURSE: two\";> x;## y;```;A;Th\u00E8me;RULE: r;REVOIR: v;2;30s\n2+2?;3;4;5;b;;;;;\n";
// The category element is no question of its own, so three question elements make two questions.
// Text arrives both as CDATA and as XML entities, and the image reference finds its bytes in the
// file element of the same name.
const char* const kMoodle =
    "<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"category\"><category><text>$course$/top/Sub/Part</text></category></question>\n"
    "<question type=\"multichoice\"><name><text>N1</text></name><questiontext format=\"html\"><text><![CDATA[<p>- [x] trap</p>"
    "<p>RULE: not a rule</p><pre class=\"language-c\">int a;\n```\n</pre><img src=\"@@PLUGINFILE@@/a.png\" alt=\"A\">]]></text>"
    "<file name=\"a.png\">iVBORw0KGgo=</file></questiontext><generalfeedback><text><![CDATA[# rule <p class=\"kiv-review\">> r</p>]]>"
    "</text></generalfeedback><answer fraction=\"100\"><text>&gt; one</text><feedback><text><![CDATA[<p>a</p><p>#b</p>]]></text></feedback></answer>"
    "<answer fraction=\"0\"><text><![CDATA[<b>two</b> ![x](y)]]></text></answer><single>true</single></question>\n"
    "<question type=\"truefalse\"><name><text>T</text></name><questiontext format=\"markdown\"><text>**md** ```\n```x\ny</text>"
    "</questiontext><answer fraction=\"100\"><text>true</text></answer><answer fraction=\"0\"><text>false</text></answer></question>\n"
    "</quiz>\n";

struct Sample {
    BankKind kind;
    const char* text;
    // How many questions the reader must find; a change to a sample above has to be matched here.
    std::size_t questions;
};
const Sample kSamples[] = {
    {BankKind::Gift, kGift, 3}, {BankKind::Aiken, kAiken, 2}, {BankKind::Table, kTable, 2}, {BankKind::MoodleXml, kMoodle, 2}};

TEST(ImportInvariants, SampleBanksSurviveThePaperText) {
    for (const Sample& s : kSamples) {
        const ImportResult r = import_bank(s.kind, s.text, {"Sample", "en"});
        EXPECT_EQ(r.paper.questions.size(), s.questions) << s.text << "\n" << english_notes(r)[0];
        expect_sound(r, s.text);
    }
}

// Applies one to four random edits and stops early once the text is empty. The generator is passed
// by reference so that successive calls continue one sequence. Plain remainders of rng() keep a
// run repeatable, since the output of mt19937 is fixed by the standard while that of the library
// distributions is not.
std::string mutate(std::string text, std::mt19937& rng) {
    // Syntax of the four bank formats and of the paper text, plus a byte order mark, bytes that
    // break UTF-8 and a lone carriage return.
    static const char* const kPieces[] = {"{", "}", "<", ">", "\n", "\n\n", "\"", ";", ",", "\t", "&", "&#x41;", "%", "#",
                                          "~", "=", "\\", "$", "$$", "`", "```", "- [x] ", "RULE:", "ANSWER:", "A. ", "::",
                                          "<![CDATA[", "]]>", "</quiz>", "<p>", "<pre>", "\xEF\xBB\xBF", "\xFF", "\xC3", "\r"};
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps && !text.empty(); ++i) {
        // The position may equal the size, which insert, erase, resize and substr accept.
        // Overwriting a byte does not, hence the check in case 3.
        const std::size_t at = rng() % (text.size() + 1);
        switch (rng() % 5) {
            case 0: text.insert(at, kPieces[rng() % std::size(kPieces)]); break;
            case 1: text.erase(at, 1 + rng() % 8); break;
            case 2: text.resize(at); break;
            case 3:
                if (at < text.size()) text[at] = static_cast<char>(rng() % 256);
                break;
            default: {
                // Repeats a stretch of 1 to 40 bytes, cut at the end of the text: with 10 bytes
                // and position 7, at most 3 are copied.
                const std::size_t len = std::min<std::size_t>(text.size() - std::min(at, text.size()), 1 + rng() % 40);
                text.insert(at, text.substr(at, len));
            }
        }
    }
    return text;
}

TEST(ImportInvariants, MutatedBanksNeverBreakAReader) {
    // A fixed seed gives the same banks on each run, so a failure can be repeated.
    std::mt19937 rng(20261221);
    constexpr int kMutationsPerSample = 400;
    for (const Sample& s : kSamples) {
        for (int i = 0; i < kMutationsPerSample; ++i) {
            const std::string bank = mutate(s.text, rng);
            // Each bank goes to its own reader first and then to all four, so a full run makes 4 *
            // 400 * 5 = 8000 imports.
            for (BankKind kind : {s.kind, BankKind::Gift, BankKind::MoodleXml, BankKind::Aiken, BankKind::Table}) {
                const ImportResult r = import_bank(kind, bank, {"Mutated", "fr"});
                expect_sound(r, bank);
                // Stops at the first failing bank, so that the log shows one culprit and not
                // thousands of repeats.
                if (::testing::Test::HasFailure()) return;
            }
            (void)detect_bank_kind(bank);
        }
    }
}

}  // namespace
}  // namespace kiv::convert

namespace kiv::convert {
namespace {

// Inputs shaped to make a careless reader quadratic (or its output explode)
// run in linear time: each of these would take minutes otherwise.
TEST(ImportAdversarial, LargeInputsStayLinear) {
    // Each "\(" looks for a closing "\)" that does not come, so searching to the end for each one
    // would be quadratic. The result grows by exactly one backslash per opener, and the lone &
    // stays as it is.
    std::string openers;
    for (int i = 0; i < 50000; ++i) openers += "\\( &";
    EXPECT_EQ(escape_inline_markdown(openers).size(), openers.size() + 50000);

    // Each & could search as far as the single ; at the end. None of them forms an entity, so the
    // text comes back unchanged.
    std::string ampersands(100000, '&');
    EXPECT_EQ(decode_entities(ampersands + ";"), ampersands + ";");

    // The break on each of 20000 lines closes and reopens the open marks. Writing out all 40000
    // opened tags on each line would explode the output; the bound allows 100 bytes a line on
    // average.
    std::string marks;
    for (int i = 0; i < 20000; ++i) marks += "<b><i>";
    for (int i = 0; i < 20000; ++i) marks += "x<br></strong>";
    const ConvertedText c = html_to_markdown(marks, false, null_resolver);
    ASSERT_EQ(c.blocks.size(), 1u);
    EXPECT_LT(std::get<format::TextBlock>(c.blocks[0]).text.size(), 20000u * 100);

    // Each row brings a new theme, so comparing it with all earlier ones would cost about 50
    // million steps.
    std::string table = "question;a;b;answer;theme\n";
    for (int i = 0; i < 10000; ++i) table += "Q" + std::to_string(i) + ";x;y;a;T" + std::to_string(i) + "\n";
    const ImportResult r = read_table(table, {"", "en"});
    EXPECT_EQ(r.paper.themes.size(), 10000u);

    // No brace is ever closed, so each opening one invites a search to the end of the file, and no
    // question comes out.
    std::string gift = "Never { closed\n";
    for (int i = 0; i < 10000; ++i) gift += "\nline " + std::to_string(i) + " {\n";
    EXPECT_EQ(read_gift(gift, {"", "en"}).paper.questions.size(), 0u);
}

}  // namespace
}  // namespace kiv::convert
