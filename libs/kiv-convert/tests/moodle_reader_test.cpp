/*
 * Feeds Moodle XML banks, built as strings, to read_moodle_xml and checks the paper, media and
 * notes it returns. Small builders write one fragment each and a wrapper adds the root, so a test
 * spells out just the part it is about. Notes are mostly compared by index and exact wording, so
 * their order and text are part of the contract checked here. A few tests go beneath the reader
 * and call base64, number parsing and text conversion directly. The tests share nothing but a
 * constant source descriptor and can run in any order.
 */
#include <gtest/gtest.h>

#include "kiv/convert/import.hpp"
#include "kiv/format/writer.hpp"
#include "readers.hpp"
#include "support.hpp"
#include "util.hpp"

namespace kiv::convert {
namespace {

using namespace test;

// The name comes back in results: slugged to "moodle-bank" it is the theme of questions outside
// any category, and as it stands it is the title when the categories supply none.
const ImportSource kSource{"Moodle bank", "en"};

// The body goes in unescaped, so callers must pass well-formed XML and write markup as &lt; or
// inside CDATA. The declaration has to open the document, so nothing may be put before it except a
// byte order mark.
std::string quiz(std::string_view body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + std::string(body) + "</quiz>\n"; }

// A category travels as a question of type "category" and governs the questions that follow it, so
// its place in the body matters. The info and idnumber elements are written even when empty, which
// lets the tests check that an empty idnumber acts as none.
std::string category(std::string_view path, std::string_view info = "", std::string_view idnumber = "") {
    return "<question type=\"category\"><category><text>" + std::string(path) + "</text></category><info format=\"html\"><text>" +
           std::string(info) + "</text></info><idnumber>" + std::string(idnumber) + "</idnumber></question>\n";
}

// The statement is derived from the name, so a test can expect "Statement of Capital" for
// "Capital". No <single>, <shuffleanswers> or <defaultgrade> is written unless extra brings it, so
// a plain call also exercises the defaults.
std::string multichoice(std::string_view name, std::string_view answers, std::string_view extra = "") {
    return "<question type=\"multichoice\"><name><text>" + std::string(name) +
           "</text></name><questiontext format=\"html\"><text><![CDATA[<p>Statement of " + std::string(name) +
           "</p>]]></text></questiontext>" + std::string(extra) + std::string(answers) + "</question>\n";
}

// The fraction is a string rather than a number so that tests can pass text that does not parse.
// Text and feedback are marked as HTML and inserted raw, so tags in them must be escaped or
// wrapped in CDATA to stay text for the XML parser.
std::string answer(std::string_view fraction, std::string_view text, std::string_view feedback = "") {
    return "<answer fraction=\"" + std::string(fraction) + "\" format=\"html\"><text>" + std::string(text) +
           "</text><feedback format=\"html\"><text>" + std::string(feedback) + "</text></feedback></answer>";
}

// The answers may be an empty string, which gives a question with no <answer> at all.
std::string truefalse(std::string_view name, std::string_view answers) {
    return "<question type=\"truefalse\"><name><text>" + std::string(name) + "</text></name><questiontext format=\"html\"><text>S</text></questiontext>" +
           std::string(answers) + "</question>\n";
}

TEST(MoodleReader, ReadsAMultipleChoiceQuestion) {
    // The third answer has the fraction "x", which is no number: the answer is kept and counts as
    // wrong, hence the marks "x..", with x for a right option and a dot for a wrong one.
    const std::string bank = quiz(multichoice(
        "Capital", answer("100", "Paris", "Yes") + answer("0", "&lt;b&gt;Lyon&lt;/b&gt;") + answer("x", "Nice"),
        "<generalfeedback format=\"html\"><text><![CDATA[<p>Remember <b>this</b>.</p><p class=\"kiv-review\">Chapter <i>2</i></p><p>tail</p>]]></text></generalfeedback>"
        "<idnumber>cap-1</idnumber><single>true</single><shuffleanswers>1</shuffleanswers>"
        "<tags><tag><text>kiv-level-3</text></tag><tag><text>kiv-time-45</text></tag><tag><text>other</text></tag></tags>"));
    // The three bytes are the UTF-8 byte order mark. The same bank is read without it at the end
    // of the test, and both readings must agree in paper and notes.
    const ImportResult r = read_moodle_xml("\xEF\xBB\xBF" + bank, kSource);
    // The streamed expression runs only when the assertion fails, so indexing the first note costs
    // nothing on success.
    ASSERT_EQ(r.paper.questions.size(), 1u) << english_notes(r)[0];
    const auto& q = r.paper.questions[0];
    // The idnumber wins over the name: without it the id would be made from "Capital".
    EXPECT_EQ(q.id, "cap-1");
    EXPECT_EQ(q.theme_id, "moodle-bank");
    EXPECT_EQ(first_text(q), "Statement of Capital");
    EXPECT_EQ(marks(q), "x..");
    EXPECT_EQ(q.options[0].explanation, "Yes");
    EXPECT_EQ(q.options[1].text, "**Lyon**");
    // The review paragraph stood between two others. Once it is cut, what was before and after is
    // joined by a single space.
    EXPECT_EQ(q.rule, "Remember **this**. tail");
    EXPECT_EQ(q.review, "Chapter *2*");
    EXPECT_EQ(q.level, 3);
    EXPECT_EQ(q.seconds, 45u);
    EXPECT_TRUE(r.paper.shuffle_options);
    // The tag "other" and the fraction "x" were passed over silently: the summary is the only
    // note.
    EXPECT_EQ(note_codes(r), (std::vector<std::string>{"IMPORT_SUMMARY"}));
    const ImportResult plain = read_moodle_xml(bank, kSource);
    EXPECT_EQ(plain.paper, r.paper);
    EXPECT_EQ(plain.notes, r.notes);
}

// The review paragraph is cut out of the general feedback wherever it stands
// and the rule is what is around it; a paragraph that is almost the review,
// or a '<' just before it, leaves the rest as it is.
TEST(MoodleReader, TheReviewIsCutFromTheRule) {
    struct Case {
        const char* feedback;
        const char* rule;
        const char* review;
    };
    // Some edge cases: a review paragraph that is never closed runs to the end of the feedback;
    // with two review paragraphs just the first is taken and the second stays in the rule, giving
    // "x S"; an empty one leaves both fields empty. The class must match in full, so "kiv-revie"
    // stays in the rule.
    const Case cases[] = {
        {"<p>Rule.</p><p class=\"kiv-review\">Book 1</p>", "Rule.", "Book 1"},
        {"<p class=\"kiv-review\">Book 1</p><p>Rule after.</p>", "Rule after.", "Book 1"},
        {"<p>Rule <b>x</b></p><p class=\"kiv-review\">Book <em>2</em>", "Rule **x**", "Book *2*"},
        {"<p>Just a rule</p>", "Just a rule", ""},
        {"<p>a &lt; b</p><p class=\"kiv-revie\">not a review</p>", "a \\< b not a review", ""},
        {"<<p class=\"kiv-review\">R</p>", "\\<", "R"},
        {"<p>x</p><p class=\"kiv-review\">R</p </p>tail", "x tail", "R"},
        {"<p>x</p><p class=\"kiv-review\">R</p><p class=\"kiv-review\">S</p>", "x S", "R"},
        {"<p class=\"kiv-review\"></p>", "", ""},
    };
    for (const Case& c : cases) {
        // CDATA hands the feedback to the reader character for character, so malformed HTML such
        // as "<<p" or "</p </p>" can be tested without making the XML itself malformed.
        const ImportResult r = read_moodle_xml(
            quiz(multichoice("Q", answer("100", "a") + answer("0", "b"),
                             "<generalfeedback format=\"html\"><text><![CDATA[" + std::string(c.feedback) +
                                 "]]></text></generalfeedback>")),
            kSource);
        ASSERT_EQ(r.paper.questions.size(), 1u) << c.feedback;
        EXPECT_EQ(r.paper.questions[0].rule, c.rule) << c.feedback;
        EXPECT_EQ(r.paper.questions[0].review, c.review) << c.feedback;
    }
}

TEST(MoodleReader, BankLevelNotes) {
    struct Case {
        std::string bank;
        std::vector<std::string> codes;
        // Null means that the note carries the XML parser's own message, so just the fixed words
        // before it are checked.
        const char* first_en;
    };
    // Two outcomes are kept apart: UNREADABLE when the XML does not parse or its root is not quiz,
    // EMPTY when the root is right but no question comes out. The root x:quiz counts as quiz, so
    // that case is EMPTY. An empty string is unreadable, not empty.
    const Case cases[] = {
        {"<other/>", {"IMPORT_UNREADABLE"}, "This XML file is not a Moodle question bank: no <quiz> root."},
        {"<?xml version=\"1.0\"?><x:quiz xmlns:x=\"urn:x\"></x:quiz>", {"IMPORT_EMPTY"}, "No question could be imported from this file."},
        {quiz(""), {"IMPORT_EMPTY"}, "No question could be imported from this file."},
        {"", {"IMPORT_UNREADABLE"}, nullptr},
        {"<quiz><question type=\"essay\">", {"IMPORT_UNREADABLE"}, nullptr},
        {"not xml at all {", {"IMPORT_UNREADABLE"}, nullptr},
    };
    for (const Case& c : cases) {
        const ImportResult r = read_moodle_xml(c.bank, kSource);
        EXPECT_EQ(note_codes(r), c.codes) << c.bank;
        // The braces can be left out because the gtest macros are written to be complete
        // statements, so the else belongs to this if.
        if (c.first_en) EXPECT_EQ(r.notes[0].en, c.first_en);
        else EXPECT_TRUE(r.notes[0].en.starts_with("This is not a readable XML file: ")) << r.notes[0].en;
        EXPECT_TRUE(r.paper.questions.empty());
    }
    const ImportResult unclosed = read_moodle_xml("<quiz><question type=\"essay\">", kSource);
    EXPECT_TRUE(unclosed.notes[0].fr.starts_with("Ce fichier XML est illisible : "));
    const ImportResult other = read_moodle_xml("<other/>", kSource);
    EXPECT_EQ(other.notes[0].fr, "Ce fichier XML n'est pas une banque de questions Moodle : pas de racine <quiz>.");
}

TEST(MoodleReader, SkippedKinds) {
    // Ten questions, none of which can be imported, plus a <comment> element that must leave no
    // trace. Each question yields one note in file order and a last one says that nothing came in,
    // hence eleven.
    const ImportResult r = read_moodle_xml(
        quiz("<question type=\"essay\"><name><text>E1</text></name></question>"
             "<question type=\"gapselect\"><name><text>G</text></name></question>"
             "<question type=\"matching\"><name><text>M</text></name></question>"
             "<question type=\"numerical\"><name><text>N</text></name></question>"
             "<question type=\"calculatedsimple\"><name><text>C</text></name></question>"
             "<question type=\"shortanswer\"><name><text>S</text></name></question>"
             "<question type=\"Essay\"><name><text>U</text></name></question>"
             "<question><name><text>None</text></name></question>"
             "<question type=\"description\"><name><text>D</text></name></question>"
             "<comment>ignored</comment>" +
             multichoice("One", answer("100", "a"))),
        kSource);
    const std::vector<std::string> en = english_notes(r);
    ASSERT_EQ(en.size(), 11u);
    const std::string tail = ": only single, multiple and true or false questions come in.";
    EXPECT_EQ(en[0], "`E1` is an essay question" + tail);
    EXPECT_EQ(en[1], "`G` is a fill-in question" + tail);
    EXPECT_EQ(en[2], "`M` is a matching question" + tail);
    EXPECT_EQ(en[3], "`N` is a numerical answer question" + tail);
    EXPECT_EQ(en[4], "`C` is a calculated question" + tail);
    EXPECT_EQ(en[5], "`S` is a short answer question" + tail);
    // The type is compared with case, so "Essay" is not the essay kind. It gets the same catch-all
    // wording as the question with no type attribute just after it.
    EXPECT_EQ(en[6], "`U` is another kind of question" + tail);
    EXPECT_EQ(en[7], "`None` is another kind of question" + tail);
    // A description gets its own sentence without the common tail, since it asks nothing.
    EXPECT_EQ(en[8], "`D` is a description, not a question.");
    // A supported kind can still be refused: multichoice needs at least two answers.
    EXPECT_EQ(en[9], "`One` has fewer than two answers.");
    EXPECT_EQ(en[10], "No question could be imported from this file.");
    EXPECT_EQ(r.notes[0].fr, "`E1` est une question \u00E0 d\u00E9veloppement : seules les questions \u00E0 choix unique, "
                             "\u00E0 choix multiples et vrai ou faux sont import\u00E9es.");
    EXPECT_EQ(r.notes[8].fr, "`D` est une description, pas une question.");
    EXPECT_EQ(r.notes[9].fr, "`One` a moins de deux r\u00E9ponses.");
    // The location holds the question's name as written in the file, not an id in the imported
    // paper, because a skipped question has none.
    EXPECT_EQ(r.notes[0].location, format::DiagnosticLocation(format::AtQuestion{"E1"}));
}

TEST(MoodleReader, TrueFalse) {
    struct Case {
        std::string answers;
        const char* marks;
    };
    // Options come out as true then false whatever their order in the file, so "false" at 100
    // gives ".x" whether it is listed first or second. The words are matched in English or French,
    // ignoring case and surrounding spaces. With no answers the false option is marked; two
    // answers that are neither word, both at 0, give "x.".
    const Case cases[] = {
        {answer("100", "Vrai") + answer("0", "Faux"), "x."},
        {answer("100", "false") + answer("0", "true"), ".x"},
        {answer("0", "true") + answer("100", "false"), ".x"},
        {answer("100", " TRUE ") + answer("0", "False"), "x."},
        {"", ".x"},
        {answer("0", "yes") + answer("0", "no"), "x."},
    };
    for (const Case& c : cases) {
        // The language "fr-FR" decides the labels: they read "Vrai" and "Faux" even when the file
        // says "true" and "false", and the region part does not get in the way.
        const ImportResult r = read_moodle_xml(quiz(truefalse("TF", c.answers)), {"", "fr-FR"});
        ASSERT_EQ(r.paper.questions.size(), 1u) << c.answers;
        EXPECT_EQ(marks(r.paper.questions[0]), c.marks) << c.answers;
        EXPECT_EQ(r.paper.questions[0].options[0].text, "Vrai");
        EXPECT_EQ(r.paper.questions[0].options[1].text, "Faux");
    }
    // Each feedback must follow its answer to the option it becomes.
    const ImportResult fb = read_moodle_xml(quiz(truefalse("TF", answer("100", "true", "right") + answer("0", "false", "wrong"))), kSource);
    EXPECT_EQ(fb.paper.questions[0].options[0].explanation, "right");
    EXPECT_EQ(fb.paper.questions[0].options[1].explanation, "wrong");
}

TEST(MoodleReader, AnswerModeShuffleAndGrade) {
    // Two answers at 100 make both answer modes visible: each ends with the marks "xx.", but for a
    // different reason, which only the first note tells.
    const std::string two = answer("100", "a") + answer("100", "b") + answer("0", "c");
    struct Case {
        const char* extra;
        const char* marks;
        std::vector<std::string> codes;
    };
    // An empty <single> is read as false, so multiple answers. A missing one, or one holding an
    // unknown word such as "yes", is read as single.
    const Case cases[] = {
        {"<single>false</single>", "xx.", {"IMPORT_SIMPLIFIED", "IMPORT_SUMMARY", "IMPORT_SUMMARY"}},
        {"<single></single>", "xx.", {"IMPORT_SIMPLIFIED", "IMPORT_SUMMARY", "IMPORT_SUMMARY"}},
        {"", "xx.", {"IMPORT_SIMPLIFIED", "IMPORT_SUMMARY", "IMPORT_SUMMARY"}},
        {"<single>yes</single>", "xx.", {"IMPORT_SIMPLIFIED", "IMPORT_SUMMARY", "IMPORT_SUMMARY"}},
    };
    for (const Case& c : cases) {
        const ImportResult r = read_moodle_xml(quiz(multichoice("Q", two, c.extra)), kSource);
        ASSERT_EQ(r.paper.questions.size(), 1u);
        EXPECT_EQ(marks(r.paper.questions[0]), c.marks) << c.extra;
        EXPECT_EQ(note_codes(r), c.codes) << c.extra;
        // Multiple-answer mode turns 100/100 into equal shares; single mode asks for both ticks.
        const bool multiple = std::string_view(c.extra).find("<single>") != std::string_view::npos &&
                              std::string_view(c.extra) != "<single>yes</single>";
        EXPECT_EQ(r.notes[0].en, multiple ? "`Q`: the points it gave each answer are replaced by an equal share for each right answer."
                                          : "`Q`: the source accepts any one of its best answers; here they must all be ticked.");
    }

    const std::string ab = answer("100", "a") + answer("0", "b");
    // Shuffling is one setting for the whole paper, while Moodle states it by question. Q1 says
    // no, and Q2 and the true or false question say nothing, so the one explicit no decides.
    const ImportResult off = read_moodle_xml(
        quiz(multichoice("Q1", ab, "<shuffleanswers>0</shuffleanswers>") + multichoice("Q2", ab) + truefalse("T", ab)), kSource);
    EXPECT_FALSE(off.paper.shuffle_options);
    // With one no and one yes, the yes prevails.
    const ImportResult on = read_moodle_xml(
        quiz(multichoice("Q1", ab, "<shuffleanswers>0</shuffleanswers>") + multichoice("Q2", ab, "<shuffleanswers>true</shuffleanswers>")),
        kSource);
    EXPECT_TRUE(on.paper.shuffle_options);
    // When no question states a preference, shuffling stays on.
    EXPECT_TRUE(read_moodle_xml(quiz(truefalse("T", ab)), kSource).paper.shuffle_options);

    // Only a grade other than 1 is reported. "1.0000000" is compared as a number, so Plain adds no
    // note and the second note is not about a grade.
    const ImportResult graded = read_moodle_xml(
        quiz(multichoice("Heavy", ab, "<defaultgrade>2.5</defaultgrade>") + multichoice("Plain", ab, "<defaultgrade>1.0000000</defaultgrade>")),
        kSource);
    ASSERT_EQ(graded.notes.size(), 2u);
    EXPECT_EQ(graded.notes[0].en, "`Heavy`: it is worth 2.5 points in Moodle, 1 here.");
    // The French note writes the same 2.5 with a decimal comma.
    EXPECT_EQ(graded.notes[0].fr, "`Heavy` : elle vaut 2,5 points dans Moodle, 1 ici.");
    EXPECT_EQ(graded.notes[0].location, format::DiagnosticLocation(format::AtQuestion{"Heavy"}));

    // A question that is skipped must not also be reported for its grade: the 3 leaves no trace
    // among the codes.
    const ImportResult one = read_moodle_xml(quiz(multichoice("One", answer("100", "a"), "<defaultgrade>3</defaultgrade>")), kSource);
    EXPECT_EQ(note_codes(one), (std::vector<std::string>{"IMPORT_SKIPPED", "IMPORT_EMPTY"}));
}

TEST(MoodleReader, Tags) {
    struct Case {
        const char* tags;
        int level;
        unsigned seconds;
    };
    // The two kinds of tag treat a bad later value differently: level 3 followed by level 6 ends
    // at 0, while time 90 followed by "abc" stays at 90. 4294967296 is 2 to the power 32, one more
    // than a 32-bit unsigned number can hold, and gives 0 seconds.
    const Case cases[] = {
        {"<tag><text>kiv-level-4</text></tag>", 4, 0},
        {"<tag><text>kiv-level-3</text></tag><tag><text>kiv-level-6</text></tag>", 0, 0},
        {"<tag><text>kiv-time-90</text></tag><tag><text>kiv-time-abc</text></tag>", 0, 90},
        {"<tag><text> kiv-time-4294967296 </text></tag>", 0, 0},
    };
    for (const Case& c : cases) {
        // The first literal is made a std::string because two character pointers cannot be added.
        const ImportResult r = read_moodle_xml(
            quiz(multichoice("Q", answer("100", "a") + answer("0", "b"), std::string("<tags>") + c.tags + "</tags>")), kSource);
        ASSERT_EQ(r.paper.questions.size(), 1u);
        EXPECT_EQ(r.paper.questions[0].level, c.level) << c.tags;
        EXPECT_EQ(r.paper.questions[0].seconds, c.seconds) << c.tags;
    }
}

TEST(MoodleReader, CategoriesMakeThemesAndTitle) {
    const std::string ab = answer("100", "a") + answer("0", "b");
    // Loose comes before any category and so falls in the theme named after the source. Maths
    // holds no question itself but is the parent of both chapters, so it becomes the title and its
    // info the description. Algebra is opened twice, the second time with empty info and idnumber,
    // which must neither create a second theme nor erase "alg" and "Letters".
    const ImportResult r = read_moodle_xml(
        quiz(multichoice("Loose", ab) + category("$course$/top/Maths", "&lt;p&gt;All of &lt;b&gt;maths&lt;/b&gt;&lt;/p&gt;") +
             category("$course$/top/Maths/Algebra", "Letters", "alg") + multichoice("A1", ab) +
             category("$course$/top/Maths/Geometry") + multichoice("G1", ab) + category("$course$/top/Maths/Algebra", "", "") +
             multichoice("A2", ab)),
        kSource);
    EXPECT_EQ(r.paper.title, "Maths");
    EXPECT_EQ(r.paper.description, "All of **maths**");
    ASSERT_EQ(r.paper.themes.size(), 3u);
    EXPECT_EQ(r.paper.themes[0].id, "moodle-bank");
    EXPECT_EQ(r.paper.themes[1].id, "alg");
    EXPECT_EQ(r.paper.themes[1].title, "Algebra");
    EXPECT_EQ(r.paper.themes[1].course, "Letters");
    EXPECT_EQ(r.paper.themes[2].id, "geometry");
    ASSERT_EQ(r.paper.questions.size(), 4u);
    EXPECT_EQ(r.paper.questions[1].id, "a1");
    // Questions are grouped by theme, not kept in file order: a2 comes straight after a1 although
    // G1 stands between them in the file.
    EXPECT_EQ(r.paper.questions[2].id, "a2");
    EXPECT_EQ(r.paper.questions[2].theme_id, "alg");

    // A lone category that holds the question is a theme, not a course title, so the title falls
    // back to the source name.
    const ImportResult single = read_moodle_xml(quiz(category("$course$/top/Only") + multichoice("Q", ab)), kSource);
    EXPECT_EQ(single.paper.title, "Moodle bank");
    // "Default for X" is the common parent here, yet it is not taken as the title. Its two
    // children still make themes.
    const ImportResult defaults = read_moodle_xml(
        quiz(category("$course$/top/Default for X/A") + multichoice("Q", ab) + category("$course$/top/Default for X/B") +
             multichoice("R", ab)),
        kSource);
    EXPECT_EQ(defaults.paper.title, "Moodle bank");
    EXPECT_EQ(defaults.paper.themes.size(), 2u);
}

TEST(MoodleReader, EmbeddedMedia) {
    const std::string png = "iVBORw0KGgo=";  // the eight bytes of the PNG signature
    // The file "my cat.png" is listed twice with different data, and "bad.png" holds no valid
    // base64. The reference to the cat has %20 for the space and a directory that the file entry
    // lacks, and must still find it. The picture in <image> and <image_base64> is not mentioned in
    // the text at all.
    const std::string body =
        "<question type=\"multichoice\"><name><text>Pic</text></name><questiontext format=\"html\">"
        "<text><![CDATA[<p>Look <img src=\"@@PLUGINFILE@@/dir/my%20cat.png\" alt=\"Cat\"> and "
        "<img src=\"@@PLUGINFILE@@/missing.png\" alt=\"Gone\"> and <img src=\"http://x/cat.png\"></p>]]></text>"
        "<file name=\"my cat.png\" path=\"/\" encoding=\"base64\">AAAA</file>"
        "<file name=\"my cat.png\" path=\"/\" encoding=\"base64\">" + png + "</file>"
        "<file name=\"bad.png\">!!!</file></questiontext>"
        "<image>old/pic.gif</image><image_base64>R0lG</image_base64>" +
        answer("100", "<![CDATA[<img src=\"@@PLUGINFILE@@/my%20cat.png\" alt=\"in answer\">]]>") + answer("0", "b") + "</question>";
    const ImportResult r = read_moodle_xml(quiz(body), kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    const auto& blocks = r.paper.questions[0].blocks;
    // A found image splits the text around it into separate blocks, and the <image> picture is
    // added after them: text, cat, text, pic.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(std::get<format::TextBlock>(blocks[0]).text, "Look");
    // Media are stored under media/ with a name made fit for a path: the space becomes a hyphen,
    // and "old/pic.gif" below loses its directory.
    EXPECT_EQ(std::get<format::MediaBlock>(blocks[1]), (format::MediaBlock{"media/my-cat.png", "Cat", format::MediaKind::Image}));
    // An image that cannot be found is replaced by its alternative in brackets. The third image
    // has no alternative, so it leaves nothing behind.
    EXPECT_EQ(std::get<format::TextBlock>(blocks[2]).text, "and [Gone] and");
    EXPECT_EQ(std::get<format::MediaBlock>(blocks[3]), (format::MediaBlock{"media/pic.gif", "", format::MediaKind::Image}));
    ASSERT_EQ(r.media.size(), 2u);
    // These bytes show that the second of the two entries was kept: AAAA would have decoded to
    // three zero bytes. bad.png adds nothing, so the map has two entries.
    EXPECT_EQ(r.media.at("media/my-cat.png"), (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(r.media.at("media/pic.gif"), (std::vector<std::uint8_t>{'G', 'I', 'F'}));
    // The file element sits under the question text, not under this answer. The option keeps the
    // bracketed alternative, and the third note reports the reference as not inside the file.
    EXPECT_EQ(r.paper.questions[0].options[0].text, "[in answer]");
    const auto en = english_notes(r);
    ASSERT_EQ(en.size(), 4u);
    EXPECT_EQ(en[0], "`Pic`: the image `@@PLUGINFILE@@/missing.png` is not inside the file: its text alternative is kept.");
    EXPECT_EQ(en[1], "`Pic`: the image `http://x/cat.png` is not inside the file: its text alternative is kept.");
    EXPECT_EQ(en[2], "`Pic`: the image `@@PLUGINFILE@@/my%20cat.png` is not inside the file: its text alternative is kept.");
}

// Explanations hold no media: an image embedded in a feedback is in the file,
// and its note says why it was left out; one that is nowhere in the file is
// still said to be missing.
TEST(MoodleReader, MediaOfAFeedbackAreLeftOutForTheTrueReason) {
    const std::string png = "iVBORw0KGgo=";
    // The file element is placed inside the feedback, beside the text that refers to it, so the
    // reader can tell "present but not allowed here" from "missing".
    const std::string embedded = "<answer fraction=\"100\" format=\"html\"><text>a</text><feedback format=\"html\">"
                                 "<text><![CDATA[<p>See <img src=\"@@PLUGINFILE@@/why%20so.png\" alt=\"Why\"></p>]]>"
                                 "</text><file name=\"why so.png\" path=\"/\" encoding=\"base64\">" +
                                 png + "</file></feedback></answer>";
    const std::string missing = answer("0", "b", "<![CDATA[<img src=\"@@PLUGINFILE@@/gone.png\" alt=\"Gone\">]]>");
    const ImportResult r = read_moodle_xml(quiz(multichoice("Pic", embedded + missing)), kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    EXPECT_EQ(r.paper.questions[0].options[0].explanation, "See [Why]");
    EXPECT_EQ(r.paper.questions[0].options[1].explanation, "[Gone]");
    // The data embedded in the feedback must not be exported, since nothing in the paper would
    // refer to it.
    EXPECT_TRUE(r.media.empty());
    ASSERT_EQ(r.notes.size(), 3u);
    EXPECT_EQ(r.notes[0].en,
              "`Pic`: the image `@@PLUGINFILE@@/why%20so.png` is in the file, but explanations hold no media: its text "
              "alternative is kept.");
    EXPECT_EQ(r.notes[0].fr,
              "`Pic` : l'image `@@PLUGINFILE@@/why%20so.png` est dans le fichier, mais les explications ne contiennent "
              "pas de média : son texte alternatif est conservé.");
    EXPECT_EQ(r.notes[1].en,
              "`Pic`: the image `@@PLUGINFILE@@/gone.png` is not inside the file: its text alternative is kept.");

    // A video takes the same path, but the notes must say "media" and "le média" where an image
    // has its own word.
    const std::string film = "<answer fraction=\"100\" format=\"html\"><text>a</text><feedback format=\"html\">"
                             "<text><![CDATA[<video src=\"@@PLUGINFILE@@/f.mp4\"></video>]]></text>"
                             "<file name=\"f.mp4\" encoding=\"base64\">AAAA</file></feedback></answer>";
    const ImportResult video = read_moodle_xml(quiz(multichoice("Film", film + answer("0", "b"))), kSource);
    ASSERT_FALSE(video.notes.empty());
    EXPECT_EQ(video.notes[0].en,
              "`Film`: the media `@@PLUGINFILE@@/f.mp4` is in the file, but explanations hold no media: its text "
              "alternative is kept.");
    EXPECT_EQ(video.notes[0].fr,
              "`Film` : le média `@@PLUGINFILE@@/f.mp4` est dans le fichier, mais les explications ne contiennent pas "
              "de média : son texte alternatif est conservé.");
}

TEST(MoodleReader, Base64) {
    using B = std::vector<std::uint8_t>;
    // Four characters carry three bytes. Padding is optional: three characters left over give two
    // bytes and two give one, but a single one holds just six bits, too few for a byte, so the
    // whole input is refused.
    EXPECT_EQ(decode_base64("TWFu"), (B{'M', 'a', 'n'}));
    EXPECT_EQ(decode_base64("TWF"), (B{'M', 'a'}));
    EXPECT_EQ(decode_base64("TW"), (B{'M'}));
    EXPECT_EQ(decode_base64("TWFuT"), std::nullopt);
    // Space, line feed, tab, carriage return and form feed are skipped wherever they stand. The
    // vertical tab is not among them and makes the input invalid two lines further on.
    EXPECT_EQ(decode_base64(" T W\nF\tu\r\f"), (B{'M', 'a', 'n'}));
    // The first equals sign ends the reading, so what follows it is not even checked.
    EXPECT_EQ(decode_base64("TQ==garbage!"), (B{'M'}));
    EXPECT_EQ(decode_base64("TW\vFu"), std::nullopt);
    EXPECT_EQ(decode_base64("TW-u"), std::nullopt);
    // Empty input is a success with no bytes, which callers must tell apart from nullopt.
    EXPECT_EQ(decode_base64(""), B{});
    // The encoder does pad: the fourth byte alone takes two characters and two equals signs.
    EXPECT_EQ(encode_base64({'M', 'a', 'n', 'M'}), "TWFuTQ==");
    EXPECT_EQ(encode_base64({'M', 'a'}), "TWE=");
    EXPECT_EQ(encode_base64({}), "");
}

TEST(MoodleReader, TextFormats) {
    struct Case {
        const char* format;
        const char* text;
        const char* line;
    };
    // Format names are matched exactly. "markdown" passes through untouched, while "MARKDOWN" and
    // "wiki_like" are handled as plain text, whose special characters are escaped so that they
    // show literally.
    const Case cases[] = {
        {"markdown", "**kept** <b>", "**kept** <b>"},
        {"MARKDOWN", "**x**", "\\*\\*x\\*\\*"},
        {"plain_text", "<b>x</b>", "\\<b>x\\</b>"},
        {"wiki_like", "a*b", "a\\*b"},
        {"moodle_auto_format", "a\nb", "a b"},
        {"html", "<b>x</b>", "**x**"},
    };
    for (const Case& c : cases) {
        std::vector<BilingualText> reasons;
        EXPECT_EQ(flatten_moodle_text(convert_moodle_text(c.text, c.format, null_resolver), reasons), c.line) << c.format;
    }
    // The block keeps the line break, so the space seen in the table above comes from flattening
    // to one line, not from the conversion.
    const ConvertedText auto_format = convert_moodle_text("a\nb", "moodle_auto_format", null_resolver);
    EXPECT_EQ(std::get<format::TextBlock>(auto_format.blocks[0]).text, "a\nb");

    // The first answer and its feedback state no format and take markdown from the question text;
    // read as HTML, "*a*" would come out escaped. The second answer is HTML, but its feedback
    // names markdown and that nearer attribute wins.
    const ImportResult r = read_moodle_xml(
        quiz("<question type=\"multichoice\"><name><text>F</text></name><questiontext format=\"markdown\"><text>**md**</text>"
             "</questiontext>" + std::string("<answer fraction=\"100\"><text>*a*</text><feedback><text>_f_</text></feedback></answer>") +
             "<answer fraction=\"0\" format=\"html\"><text>b</text><feedback format=\"markdown\"><text>*g*</text></feedback></answer>"
             "</question>"),
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    const auto& q = r.paper.questions[0];
    EXPECT_EQ(first_text(q), "**md**");
    EXPECT_EQ(q.options[0].text, "*a*");
    EXPECT_EQ(q.options[0].explanation, "_f_");
    EXPECT_EQ(q.options[1].explanation, "*g*");
}

// Names compare by their local part wherever the prefix stands, also after
// comments, CDATA and values that hold colons of their own.
TEST(MoodleReader, PrefixedNamesAreReadByTheirLocalPart) {
    // Closes the quiz that each head opens. The prefix stands in turn on the question, a text, an
    // attribute and an answer, and elements without it are mixed in.
    const std::string tail =
        "<m:question type=\"multichoice\"><name><m:text>P</m:text></name>"
        "<questiontext format=\"html\"><text>Stem</text></questiontext>"
        "<answer m:fraction=\"100\"><text>a</text></answer><m:answer fraction=\"0\"><text>b</text></m:answer>"
        "</m:question></quiz>";
    // Only the first head declares the prefix m, so names must be matched without resolving
    // namespaces. The others put colons in a comment, a processing instruction, CDATA and plain
    // text ahead of the first prefixed name.
    const std::string heads[] = {
        "<quiz xmlns:m=\"urn:m\">",
        "<!-- a: b --><quiz><?pi x:y?>" + multichoice("Q", answer("100", "<![CDATA[c:d]]>") + answer("0", "e")),
        "<quiz>" + multichoice("R", answer("100", "a") + answer("0", "b"), "<generalfeedback><text>f:g</text></generalfeedback>"),
    };
    for (const std::string& head : heads) {
        const ImportResult r = read_moodle_xml(head + tail, kSource);
        ASSERT_FALSE(r.paper.questions.empty()) << head;
        // The last two heads bring a question of their own, so the one from the tail is the last.
        const format::Question& q = r.paper.questions.back();
        EXPECT_EQ(q.id, "p") << head;
        EXPECT_EQ(first_text(q), "Stem") << head;
        EXPECT_EQ(marks(q), "x.") << head;
    }
}

// A name that only ends like one the reading looks for, without a colon
// before that end, is another name; one with two prefixes is read by the part
// after its last colon.
TEST(MoodleReader, NamesThatOnlyEndLikeALocalNameAreOthers) {
    // Each decoy would change a result if it were accepted: xname the id, xfraction the first
    // mark, pretext the first option, xformat the escaping of "*b*", and xanswer the number of
    // options.
    const ImportResult r = read_moodle_xml(
        "<quiz><question type=\"multichoice\"><xname><text>Wrong</text></xname>"
        "<a:b:name><text>Right name</text></a:b:name><questiontext format=\"html\"><text>S</text></questiontext>"
        "<answer xfraction=\"100\" fraction=\"0\"><pretext>no</pretext><a:b:text>yes</a:b:text></answer>"
        "<answer a:b:fraction=\"100\" xformat=\"markdown\"><text>*b*</text></answer>"
        "<xanswer fraction=\"100\"><text>c</text></xanswer></question></quiz>",
        kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u) << english_notes(r)[0];
    const format::Question& q = r.paper.questions[0];
    EXPECT_EQ(q.id, "right-name");
    ASSERT_EQ(q.options.size(), 2u);
    EXPECT_EQ(q.options[0].text, "yes");
    EXPECT_EQ(q.options[1].text, "\\*b\\*");
    EXPECT_EQ(marks(q), ".x");
}

// An ordinary file is read a question at a time; any other goes whole to
// pugixml. The two roads give one result, also for a file refused by the
// first part way through, whose questions read so far must not count twice.
TEST(MoodleReader, ReadingByQuestionMatchesTheWholeTree) {
    // Carriage returns send this copy down the whole-tree road. XML reads a CRLF pair as one line
    // feed, so the content is the same and the two results can be compared.
    const auto crlf = [](std::string_view bank) { return detail::replace_all(bank, "\n", "\r\n"); };
    // Of the four questions here, the essay is skipped, so One, Two and Four make the expected 3.
    const std::string bank = category("$course$/top/Course/Chapter 1", "<p>About <b>it</b></p>", "ch1") +
                             multichoice("One", answer("100", "a", "<p>Yes, <strong>a</strong>.</p>") + answer("0", "b")) +
                             "<!-- between -->\n" + category("$course$/top/Course/Chapter 2") +
                             truefalse("Two", answer("100", "true") + answer("0", "false")) +
                             "<question type=\"essay\"><name><text>Three</text></name></question>\n" +
                             multichoice("Four", answer("50", "c &amp; d") + answer("50", "e") + answer("0", "f"),
                                         "<single>false</single><generalfeedback format=\"html\"><text>Rule</text>"
                                         "</generalfeedback>");
    // &nbsp; is not one of the five entities that XML predefines. Placed last, it is met after the
    // other questions have been read.
    const std::string late = multichoice("Late", answer("100", "x&nbsp;y") + answer("0", "z"));
    struct Case {
        std::string xml;
        std::size_t questions;
    };
    // A file cut off in "</quiz" gives 0 questions, not the 3 already read, and so does a wrong
    // root. Loose text at the root is ignored.
    const Case cases[] = {
        {quiz(bank), 3},
        {quiz(bank + late), 4},  // the short scan stops at the reference and the file is read again
        {"<quiz>\n" + bank + "</quiz", 0},
        {"<bank>\n" + bank + "</bank>\n", 0},
        {quiz("text at the root\n" + bank), 3},
    };
    for (const Case& c : cases) {
        const ImportResult scanned = read_moodle_xml(c.xml, kSource);
        const ImportResult whole = read_moodle_xml(crlf(c.xml), kSource);
        EXPECT_EQ(scanned.paper.questions.size(), c.questions) << c.xml;
        EXPECT_EQ(format::serialize_paper(scanned.paper), format::serialize_paper(whole.paper)) << c.xml;
        EXPECT_EQ(scanned.notes, whole.notes) << c.xml;
    }
}

// Fractions and grades: whole numbers take a short road, anything else the
// general reading; both give the number the text means.
TEST(MoodleReader, NumbersOfFractionsAndGrades) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // At most one sign is allowed, and spaces are not trimmed. "2." and ".000" are numbers, while
    // a second point is not accepted. The value of 19 digits is beyond 2 to the power 53, where a
    // double no longer holds each whole number, so the result must round just as the literal does.
    const Case cases[] = {
        {"0", 0.0},          {"100", 100.0},       {"007", 7.0},
        {"+5", 5.0},         {"-5", -5.0},         {"33.33333", 33.33333},
        {"123456789012345", 123456789012345.0},    {"1234567890123456789", 1234567890123456789.0},
        {"1e2", 100.0},      {"", std::nullopt},   {"+", std::nullopt},
        {"++1", std::nullopt}, {"+-1", std::nullopt}, {"12a", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt},
        {"1.0000000", 1.0},  {"2.", 2.0},          {"0.000", 0.0},
        {"1.0000001", 1.0000001}, {"3.50", 3.5},   {"1.00e2", 100.0},
        {".000", 0.0},       {"1..0", std::nullopt}, {"1.0.0", std::nullopt},
        {"-1.000", -1.0},    {"12345678901.000", 12345678901.0},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::parse_f64(c.text), c.value) << c.text;
}

TEST(MoodleReader, DocumentTypeEntitiesAreNeverExpanded) {
    // The document type declares both entities, and the two answers refer to them. The file must
    // still be accepted, with the references left as they are written.
    const std::string bank =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [\n<!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
        "<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n]>\n<quiz>" +
        multichoice("E", answer("100", "&secret;") + answer("0", "&lol2;")) + "</quiz>";
    const ImportResult r = read_moodle_xml(bank, kSource);
    ASSERT_EQ(r.paper.questions.size(), 1u) << english_notes(r)[0];
    // The name comes through as text, with the ampersand escaped so that it also displays as
    // written.
    EXPECT_EQ(r.paper.questions[0].options[0].text, "\\&secret;");
    EXPECT_EQ(r.paper.questions[0].options[1].text, "\\&lol2;");
}

}  // namespace
}  // namespace kiv::convert

namespace kiv::convert {
namespace {

TEST(MoodleReader, DeepNestingIsNoCrash) {
    // Far deeper than a typical thread stack allows when a function calls itself once for each
    // level, so reaching the assertions is itself part of the check.
    constexpr int kDepth = 200000;
    std::string deep = "<quiz><question type=\"multichoice\"><name><text>Deep</text></name><questiontext><text>";
    for (int i = 0; i < kDepth; ++i) deep += "<b>";
    deep += "x";
    for (int i = 0; i < kDepth; ++i) deep += "</b>";
    deep += "</text></questiontext><answer fraction=\"100\"><text>a</text></answer><answer fraction=\"0\"><text>b</text></answer>"
            "</question></quiz>";
    const ImportResult r = read_moodle_xml(deep, {"", "en"});
    ASSERT_EQ(r.paper.questions.size(), 1u);
    // The <b> tags are real XML elements here, neither escaped nor in CDATA, and the statement is
    // the bare "x" with no bold marks.
    EXPECT_EQ(test::first_text(r.paper.questions[0]), "x");
}

}  // namespace
}  // namespace kiv::convert
