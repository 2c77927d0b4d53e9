/*
 * Builds small papers in memory, exports them as Moodle question banks and compares the XML and
 * the notes with what is expected. Each test fills a draft whose paper holds themes and questions
 * and whose media map holds file bytes by path, then hands it to write_moodle_xml. The round-trip
 * tests pass the XML on to read_moodle_xml, so they check that writer and reader agree, escapes
 * included. The tests share no draft; the numeric locale is the one process-wide state touched,
 * and the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "kiv/convert/export.hpp"
#include "kiv/convert/html_to_markdown.hpp"
#include "kiv/convert/imported_text.hpp"
#include "kiv/convert/import.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/edit/operations.hpp"
#include "kiv/format/writer.hpp"
#include "support.hpp"

namespace kiv::convert {
namespace {

using namespace format;

// The first field, the option's id, stays empty: question() has the options numbered once the list
// is complete.
AnswerOption option(std::string text, bool correct, std::string explanation = {}) {
    return AnswerOption{{}, std::move(text), std::move(explanation), correct};
}

// Renumbering comes last, when the question already has its id and its full option list. An empty
// theme puts the question directly under the paper.
Question question(std::string id, std::string theme, std::vector<Block> blocks, std::vector<AnswerOption> options) {
    Question q;
    q.id = std::move(id);
    q.theme_id = std::move(theme);
    q.blocks = std::move(blocks);
    q.options = std::move(options);
    edit::renumber_options(q);
    return q;
}

// One question uses a theme, all kinds of text and a picture; the other leaves nearly everything
// out. Together they show which elements are written even when empty, such as the feedbacks, and
// which vanish, such as the tags.
TEST(MoodleWriter, WholeDocument) {
    edit::Draft draft;
    // The blanks around the title are trimmed and its slash is doubled to `A//B`, since a single
    // slash separates levels in a Moodle category path.
    draft.paper.title = " A/B ";
    draft.paper.description = "About *it*";
    draft.paper.themes = {Theme{"t1", "First", "Chapter 1", ""}};
    Question q = question("q1", "t1",
                          {TextBlock{"Pick & choose"}, CodeBlock{"c", {2, 9}, "int a;\nb < c;"},
                           MediaBlock{"media/cat.png", "A \"cat\"", MediaKind::Image}},
                          {option("one", true, "Yes."), option("two", false)});
    q.rule = "The rule";
    q.review = "See *p. 3*";
    // Moodle has no field for level or time, so they travel as the tags kiv-level-3 and
    // kiv-time-45. The second question sets neither and has no tags element.
    q.level = 3;
    q.seconds = 45;
    // Two right options of three share 100 as 50 each, and the wrong one costs as much as a right
    // one earns, -50. In the first question a single right option takes 100 and the wrong one
    // costs 0.
    draft.paper.questions = {q, question("q2", "", {}, {option("x", true), option("y", true), option("z", false)})};
    draft.paper.shuffle_options = false;
    draft.paper.partial = true;
    draft.paper.show_answer_count = false;
    // These three bytes encode to the base64 text `TWFu`, with no padding.
    draft.media["media/cat.png"] = {'M', 'a', 'n'};
    // The 0 counts code blocks, not blocks: the code is the second block of the question. Tokens
    // are used line by line and only where they spell the source: `int` and ` a;` join to `int a;`
    // and are coloured, while `mismatch` is not `b < c;`, so that line falls back to its plain
    // text.
    const std::vector<CodeTokensBlock> tokens = {
        {"q1", 0, {{{TokenKind::Type, "int"}, {TokenKind::Plain, " a;"}}, {{TokenKind::Plain, "mismatch"}}}}};

    const MoodleExport out = write_moodle_xml(draft, tokens);
    // The comparison is exact, down to indentation. Moodle files each question under the last
    // category read, so the paper's category is written again before q2, which has no theme;
    // without it q2 would land in `First`. Texts that hold markup or entities are wrapped in
    // CDATA, plain ones are not.
    const std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
  <question type="category">
    <category>
      <text>$course$/top/A//B</text>
    </category>
    <info format="html">
      <text><![CDATA[About <em>it</em>]]></text>
    </info>
    <idnumber></idnumber>
  </question>
  <question type="category">
    <category>
      <text>$course$/top/A//B/First</text>
    </category>
    <info format="html">
      <text>Chapter 1</text>
    </info>
    <idnumber>t1</idnumber>
  </question>
  <question type="multichoice">
    <name>
      <text>q1</text>
    </name>
    <questiontext format="html">
      <text><![CDATA[<p>Pick &amp; choose</p><pre data-lines="2,9"><code class="language-c"><span style="color: #8a5c00">int</span> a;
<span style="background-color: #fff1c2">b &lt; c;</span></code></pre><p><img src="@@PLUGINFILE@@/cat.png" alt="A &quot;cat&quot;"></p>]]></text>
      <file name="cat.png" path="/" encoding="base64">TWFu</file>
    </questiontext>
    <generalfeedback format="html">
      <text><![CDATA[<p>The rule</p><p class="kiv-review">See <em>p. 3</em></p>]]></text>
    </generalfeedback>
    <defaultgrade>1.0000000</defaultgrade>
    <penalty>0.3333333</penalty>
    <hidden>0</hidden>
    <idnumber>q1</idnumber>
    <single>true</single>
    <shuffleanswers>false</shuffleanswers>
    <answernumbering>abc</answernumbering>
    <showstandardinstruction>0</showstandardinstruction>
    <correctfeedback format="html">
      <text></text>
    </correctfeedback>
    <partiallycorrectfeedback format="html">
      <text></text>
    </partiallycorrectfeedback>
    <incorrectfeedback format="html">
      <text></text>
    </incorrectfeedback>
    <answer fraction="100" format="html">
      <text>one</text>
      <feedback format="html">
        <text><![CDATA[<p>Yes.</p>]]></text>
      </feedback>
    </answer>
    <answer fraction="0" format="html">
      <text>two</text>
      <feedback format="html">
        <text></text>
      </feedback>
    </answer>
    <tags>
      <tag><text>kiv-level-3</text></tag>
      <tag><text>kiv-time-45</text></tag>
    </tags>
  </question>
  <question type="category">
    <category>
      <text>$course$/top/A//B</text>
    </category>
    <info format="html">
      <text><![CDATA[About <em>it</em>]]></text>
    </info>
    <idnumber></idnumber>
  </question>
  <question type="multichoice">
    <name>
      <text>q2</text>
    </name>
    <questiontext format="html">
      <text></text>
    </questiontext>
    <generalfeedback format="html">
      <text></text>
    </generalfeedback>
    <defaultgrade>1.0000000</defaultgrade>
    <penalty>0.3333333</penalty>
    <hidden>0</hidden>
    <idnumber>q2</idnumber>
    <single>false</single>
    <shuffleanswers>false</shuffleanswers>
    <answernumbering>abc</answernumbering>
    <showstandardinstruction>0</showstandardinstruction>
    <correctfeedback format="html">
      <text></text>
    </correctfeedback>
    <partiallycorrectfeedback format="html">
      <text></text>
    </partiallycorrectfeedback>
    <incorrectfeedback format="html">
      <text></text>
    </incorrectfeedback>
    <answer fraction="50" format="html">
      <text>x</text>
      <feedback format="html">
        <text></text>
      </feedback>
    </answer>
    <answer fraction="50" format="html">
      <text>y</text>
      <feedback format="html">
        <text></text>
      </feedback>
    </answer>
    <answer fraction="-50" format="html">
      <text>z</text>
      <feedback format="html">
        <text></text>
      </feedback>
    </answer>
  </question>
</quiz>
)";
    EXPECT_EQ(out.xml, expected);
    EXPECT_TRUE(out.notes.empty());
}

// Notes come in a fixed order: those of a question first, its media before its weights, then those
// about the whole paper.
TEST(MoodleWriter, Notes) {
    edit::Draft draft;
    // These three settings and the theme's author notes below give one EXPORT_SETTINGS note that
    // lists all four, not a note each.
    draft.paper.duration = 30;
    draft.paper.unanswered_penalty = 0.5f;
    draft.paper.shuffle_questions = false;
    draft.paper.themes = {Theme{"t", "T", "", "teacher notes"}};
    // Twelve options, the first eleven right: each is worth 100/11 = 9.09091, which is not among
    // the grades Moodle offers, hence EXPORT_WEIGHTS.
    std::vector<AnswerOption> eleven;
    for (int i = 0; i < 12; ++i) eleven.push_back(option("o", i < 11));
    // The draft has no media bytes, yet three media blocks give two notes: `other/a.png` has the
    // same file name as `media/a.png`, and a name is reported once per question.
    draft.paper.questions = {
        question("m", "t",
                 {MediaBlock{"media/a.png", "", MediaKind::Image}, MediaBlock{"other/a.png", "", MediaKind::Image},
                  MediaBlock{"media/b.mp3", "B", MediaKind::Sound}},
                 eleven)};
    const MoodleExport out = write_moodle_xml(draft, {});
    std::vector<std::string> codes;
    for (const auto& n : out.notes) codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"EXPORT_MEDIA_MISSING", "EXPORT_MEDIA_MISSING", "EXPORT_WEIGHTS",
                                               "EXPORT_SETTINGS", "EXPORT_ANSWER_COUNT", "EXPORT_SCORING"}));
    EXPECT_EQ(out.notes[0].en, "`media/a.png` is not in the paper folder: it is not embedded.");
    EXPECT_EQ(out.notes[0].fr, "`media/a.png` n'est pas dans le dossier du sujet : il n'est pas int\u00E9gr\u00E9.");
    EXPECT_EQ(out.notes[0].location, DiagnosticLocation(AtQuestion{"m"}));
    EXPECT_EQ(out.notes[1].en, "`media/b.mp3` is not in the paper folder: it is not embedded.");
    EXPECT_EQ(out.notes[3].en, "A Moodle question bank holds questions, not quiz settings: duration, penalties, question "
                               "order, author notes stay behind. Set them in the Moodle quiz.");
    EXPECT_EQ(out.notes[3].fr, "Une banque de questions Moodle contient des questions, pas les r\u00E9glages du test : la "
                               "dur\u00E9e, les p\u00E9nalit\u00E9s, l'ordre des questions, les notes d'auteur restent en "
                               "arri\u00E8re. R\u00E9glez-les dans le test Moodle.");
    EXPECT_EQ(out.notes[5].severity, Severity::Warning);
    EXPECT_NE(out.xml.find("<answer fraction=\"9.09091\""), std::string::npos);
    EXPECT_NE(out.xml.find("<answer fraction=\"-9.09091\""), std::string::npos);
    // A missing file still gets its tag, so the question keeps the place of the sound; the caption
    // serves as title and as fallback text.
    EXPECT_NE(out.xml.find("<p><audio controls=\"controls\" title=\"B\"><source src=\"@@PLUGINFILE@@/b.mp3\">B</audio></p>"),
              std::string::npos);
}

// The desktop programs run under the user's locale, whose decimal separator
// may be a comma; Moodle reads fractions with a point only.
TEST(MoodleWriter, FractionsIgnoreTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer leads to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale changes nothing, so the second name is tried from the same state, and a
    // skip leaves no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // Both values are formatted while the comma locale is active; it is restored before the checks
    // so that nothing after them runs under it.
    const std::string third = format_fraction(100.0 / 3);
    const std::string eighth = format_fraction(-12.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(third, "33.33333");
    EXPECT_EQ(eighth, "-12.5");
}

TEST(MoodleWriter, SmallPieces) {
    // Five decimals at most, with trailing zeros and a bare point dropped: 33.33333, but 12.5 and
    // 25.
    EXPECT_EQ(format_fraction(100.0 / 3), "33.33333");
    EXPECT_EQ(format_fraction(-100.0 / 3), "-33.33333");
    EXPECT_EQ(format_fraction(25), "25");
    EXPECT_EQ(format_fraction(12.5), "12.5");
    // Every slash is doubled on its own, so one becomes two and two become four.
    EXPECT_EQ(escape_category_name("a/b//c"), "a//b////c");

    edit::Draft draft;
    // `]]>` would close a CDATA section early. Its last character is written as `&gt;`, which
    // keeps the section open and still shows as `>` once the HTML is read. The rule holds for the
    // name as for the text.
    draft.paper.questions = {question("x]]>y", "", {TextBlock{"`a]]>b`"}}, {option("a", true), option("b", false)})};
    const std::string xml = write_moodle_xml(draft, {}).xml;
    EXPECT_NE(xml.find("<text><![CDATA[x]]&gt;y]]></text>"), std::string::npos);
    EXPECT_NE(xml.find("<text><![CDATA[<p><code>a]]&gt;b</code></p>]]></text>"), std::string::npos);
    // This draft sets no title, and a category needs a name, so `Paper` stands in.
    EXPECT_NE(xml.find("<text>$course$/top/Paper</text>"), std::string::npos);
}

// Files are attached to a question, not to the bank, so a picture used in two questions is
// embedded twice, but repeats within one question share a single copy.
TEST(MoodleWriter, MediaEmbeddedOncePerQuestion) {
    edit::Draft draft;
    const MediaBlock a{"media/a.png", "", MediaKind::Image};
    draft.paper.questions = {question("q1", "", {a, a, MediaBlock{"other/a.png", "", MediaKind::Image}}, {option("x", true), option("y", false)}),
                             question("q2", "", {a}, {option("x", true), option("y", false)})};
    draft.media["media/a.png"] = {1, 2, 3};
    const MoodleExport out = write_moodle_xml(draft, {});
    std::size_t files = 0, images = 0;
    // Stepping one character past each match makes the next search start after it; without that
    // step the loop would find the same match for ever.
    for (std::size_t at = 0; (at = out.xml.find("<file name=\"a.png\"", at)) != std::string::npos; ++at) ++files;
    for (std::size_t at = 0; (at = out.xml.find("<img src=\"@@PLUGINFILE@@/a.png\"", at)) != std::string::npos; ++at) ++images;
    // One file for each question, against four image tags: three in q1 and one in q2.
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(images, 4u);
    EXPECT_TRUE(out.notes.empty());  // other/a.png shares the name already embedded in q1
}

// A paper written as a bank and read back is the same paper, but for what a
// bank does not carry (settings that stay behind, the import's own defaults).
// Texts are one line each: a soft line break comes back as the space it shows.
TEST(MoodleRoundTrip, PaperToBankAndBack) {
    edit::Draft draft;
    Paper& p = draft.paper;
    p.title = "Physics";
    p.description = "Forces and *motion*";
    p.lang = "en";
    // These values, like the language, must equal what the import sets by itself, since the final
    // comparison corrects only shuffle_questions.
    p.partial = true;
    p.extra_time = false;
    p.themes = {Theme{"mech", "Mechanics", "Book, chapter 2", ""}, Theme{"waves", "Waves & sound", "", ""}};
    // The formula holds a `<`, which has to survive escaping in both directions, and the text
    // after the picture must come back as a block of its own, not joined to the first.
    Question q1 = question("newton-1", "mech",
                           {TextBlock{"A mass $m$ falls. **Which** force acts, with $$F = m a < 2$$?"},
                            CodeBlock{"py", {2}, "def f(m):\n    return m * 9.81"},
                            MediaBlock{"media/fall.png", "A falling mass", MediaKind::Image}, TextBlock{"After the picture."}},
                           {option("Weight", true, "It pulls *down*."), option("Lift `L`", false, "No. Not here.")});
    q1.rule = "Weight is $m g$.";
    q1.review = "Section 2.1";
    q1.level = 2;
    q1.seconds = 60;
    Question q2 = question("waves-1", "waves", {TextBlock{"Pick the waves."}, MediaBlock{"media/tone.mp3", "A tone", MediaKind::Sound}},
                           {option("Sound", true), option("Light", true), option("Rock", false)});
    p.questions = {q1, q2};
    draft.media["media/fall.png"] = {0x89, 'P', 'N', 'G'};
    draft.media["media/tone.mp3"] = {'I', 'D', '3'};

    const MoodleExport out = write_moodle_xml(draft, {});
    // The title given here is a fallback: the bank's top category already names the paper
    // `Physics`. The language does come from here, as the bank holds none.
    const ImportResult back = read_moodle_xml(out.xml, {"ignored", "en"});
    // The bank stores bare file names, so the reader has to put them back under `media/` for the
    // keys to match.
    EXPECT_EQ(back.media, draft.media);
    // Question order is a quiz setting that the bank leaves behind, so the paper returns with the
    // import's own value, true.
    Paper expected = p;
    expected.shuffle_questions = true;
    EXPECT_EQ(serialize_paper(back.paper), serialize_paper(expected));
    EXPECT_EQ(back.paper, expected);
    EXPECT_EQ(test::note_codes(back), (std::vector<std::string>{"IMPORT_SUMMARY", "IMPORT_SUMMARY"}));
}

// Plain text whose line starts Markdown would read as a list, a rule or a
// heading underline: escaped by every reader of plain text, exported as a
// paragraph and read back as the same text.
TEST(MoodleRoundTrip, PlainLineStartsStayText) {
    struct LineCase {
        const char* plain;
        const char* markdown;
    };
    // The backslash goes before the character that makes the marker: the point or bracket after a
    // number, otherwise the first character of the line. The last five stay as they are: a list
    // marker needs a blank after it, a list number has nine digits at most, and a dash inside a
    // line marks nothing.
    const LineCase cases[] = {
        {"1. first", "1\\. first"},
        {"1) first", "1\\) first"},
        {"2024) the year", "2024\\) the year"},
        {"- dash", "\\- dash"},
        {"+ plus", "\\+ plus"},
        {"* star", "\\* star"},
        {"---", "\\---"},
        {"***", "\\***"},
        {"___", "\\___"},
        {"===", "\\==="},
        {"-5 degrees", "-5 degrees"},
        {"+1 point", "+1 point"},
        {"1.5 litres", "1.5 litres"},
        {"1234567890. too long for a list", "1234567890. too long for a list"},
        {"a - b", "a - b"},
    };
    // Text that splits into several blocks, or into none, gives `?`, which no case expects, so it
    // fails the comparison instead of reading a missing block.
    auto converted = [](std::string_view html) {
        const ConvertedText t = html_to_markdown(html, true, null_resolver);
        return t.blocks.size() == 1 ? std::get<TextBlock>(t.blocks[0]).text : std::string("?");
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string markdown = c.markdown;
        const auto blocks = plain_text_blocks(c.plain);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(std::get<TextBlock>(blocks[0]).text, markdown);
        // The HTML reader: a bare text, the same text in a paragraph, and in a
        // list item, whose own marker alone stays a list.
        EXPECT_EQ(converted(c.plain), markdown);
        EXPECT_EQ(converted(std::string("<p>") + c.plain + "</p>"), markdown);
        EXPECT_EQ(converted(std::string("<ul><li>") + c.plain + "</li></ul>"), "- " + markdown);

        edit::Draft draft;
        draft.paper.themes = {Theme{"t", "T", "", ""}};
        draft.paper.questions = {question("q1", "t", blocks, {option("a", true), option("b", false)})};
        const MoodleExport out = write_moodle_xml(draft, {});
        // Tag openings without the closing bracket, so that a tag with attributes is caught too.
        for (const char* tag : {"<ol", "<ul", "<li", "<hr", "<h1", "<h2"})
            EXPECT_EQ(out.xml.find(tag), std::string::npos) << tag;
        const ImportResult back = read_moodle_xml(out.xml, {"x", "en"});
        ASSERT_EQ(back.paper.questions.size(), 1u);
        EXPECT_EQ(test::first_text(back.paper.questions[0]), markdown);
    }
    // A line under a paragraph line would make it a heading.
    const auto two = plain_text_blocks("Title\n---");
    EXPECT_EQ(std::get<TextBlock>(two[0]).text, "Title\n\\---");
}

// Titles are plain text in the paper; in the files other programs open they
// must not become markup.
TEST(Exports, HostileTitlesStayText) {
    struct TitleCase {
        const char* paper;
        const char* theme;
    };
    const TitleCase cases[] = {
        {"<svg onload=alert(1)>", "<img src=x onerror=alert(2)>"},
        {"A & <b>B</b>", "<script>alert(3)</script>"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.paper);
        edit::Draft draft;
        draft.paper.title = c.paper;
        draft.paper.themes = {Theme{"t", c.theme, "", ""}};
        // The id is hostile as well, because the bank uses it as the question's name.
        draft.paper.questions = {question("<img/src/onerror=alert(4)>", "t", {TextBlock{"Pick."}},
                                          {option("a", true), option("b", false)})};
        const std::string xml = write_moodle_xml(draft, {}).xml;
        const std::string handout = write_handout(draft.paper);
        for (const char* tag : {"<svg", "<img", "<script", "<b>"}) {
            EXPECT_EQ(xml.find(tag), std::string::npos) << tag << "\n" << xml;
            // The handout may hold a tag only with its "<" escaped.
            for (std::size_t at = handout.find(tag); at != std::string::npos; at = handout.find(tag, at + 1))
                EXPECT_TRUE(at > 0 && handout[at - 1] == '\\') << tag << "\n" << handout;
        }
        // The order of escapes matters for the match: XML first, then slashes. `<b>B</b>` becomes
        // `&lt;b&gt;B&lt;/b&gt;` and then has the slash of its closing tag doubled.
        EXPECT_NE(xml.find("$course$/top/" + escape_category_name(escape_xml(c.paper)) + "/" +
                           escape_category_name(escape_xml(c.theme))),
                  std::string::npos);
        EXPECT_NE(handout.find("\n# " + escape_inline_markdown(c.paper) + "\n"), std::string::npos) << handout;
        EXPECT_NE(handout.find("\n## " + escape_inline_markdown(c.theme) + "\n"), std::string::npos) << handout;
        // The bank reads back the titles as they were.
        const ImportResult back = read_moodle_xml(xml, {"x", "en"});
        ASSERT_EQ(back.paper.themes.size(), 1u);
        EXPECT_EQ(back.paper.themes[0].title, c.theme);
        EXPECT_EQ(back.paper.questions.at(0).id, draft.paper.questions[0].id);
    }
}

}  // namespace
}  // namespace kiv::convert
