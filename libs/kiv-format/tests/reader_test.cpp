/*
 * Feeds paper sources to parse_paper and checks both halves of the result: the Paper and the list
 * of diagnostics with their codes, lines and texts in English and French. The reader reports a
 * problem and goes on, so many tests check what is still read after a bad line. Most body tests go
 * through body(), which puts a valid header in front, while the header tests pass the whole text.
 * The value parsers are also called on their own, and the last test mutates a valid paper at
 * random to check rules that must hold for whatever comes in.
 */
#include "kiv/format/reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kiv::format {
namespace {

// Reduces the diagnostics to their codes, in the order reported, so one comparison checks their
// number, kind and order.
std::vector<std::string> codes(const ParsedPaper& r) {
    std::vector<std::string> out;
    for (const Diagnostic& d : r.diagnostics) out.push_back(d.code);
    return out;
}

// Gives 0 for a diagnostic that points at no line. Lines count from 1, so 0 cannot be mistaken for
// a real one.
std::uint32_t line_of(const Diagnostic& d) {
    const auto* at = std::get_if<AtLine>(&d.location);
    return at ? at->line : 0;
}

const std::string kHead = "---\ntitle: T\n---\n";

ParsedPaper body(std::string_view text) {
    return parse_paper(kHead + std::string(text));
}

TEST(ReadHeader, EmptyAndBlankTexts) {
    for (std::string_view text : {"", "  \n\t\n ", "\u00A0\r\n"}) {
        const ParsedPaper r = parse_paper(text);
        EXPECT_EQ(r.paper, Paper{});
        ASSERT_EQ(codes(r), std::vector<std::string>{"EMPTY_SOURCE"});
        EXPECT_EQ(r.diagnostics[0].location, DiagnosticLocation{Nowhere{}});
        EXPECT_EQ(r.diagnostics[0].severity, Severity::Error);
        EXPECT_EQ(r.diagnostics[0].en, "The file is empty.");
        EXPECT_EQ(r.diagnostics[0].fr, "Le fichier est vide.");
    }
    // A byte-order mark alone is not white space, but leaves only blank lines.
    const ParsedPaper bom = parse_paper("\xEF\xBB\xBF\n  \n");
    EXPECT_EQ(bom.paper, Paper{});
    EXPECT_TRUE(bom.diagnostics.empty());
}

TEST(ReadHeader, MissingHeaderStillReadsTheBody) {
    const ParsedPaper r = parse_paper("\n\nintro\n## Q q1\nStatement\n- [x] yes\n");
    ASSERT_EQ(codes(r), std::vector<std::string>{"NO_FRONTMATTER"});
    EXPECT_EQ(line_of(r.diagnostics[0]), 3u);
    EXPECT_EQ(r.paper.notes, "intro");
    ASSERT_EQ(r.paper.questions.size(), 1u);
    EXPECT_EQ(r.paper.questions[0].source_line, 4u);
    EXPECT_TRUE(r.paper.shuffle_questions);
    EXPECT_EQ(r.paper.duration, 0u);
}

TEST(ReadHeader, UnclosedHeaderReportsKeysThenTheOpening) {
    const ParsedPaper r = parse_paper("\n---\ntitle: X\nbogus: 1\n## Q q1\n- [x] a\n");
    // Lines without a colon are skipped inside the header.
    EXPECT_EQ(codes(r), (std::vector<std::string>{"UNKNOWN_KEY", "UNCLOSED_FRONTMATTER"}));
    EXPECT_EQ(line_of(r.diagnostics[1]), 2u);
    EXPECT_EQ(r.diagnostics[0].en, "Unknown header key `bogus`: ignored.");
    EXPECT_EQ(r.diagnostics[0].fr, "Clé d'en-tête `bogus` inconnue : ignorée.");
    EXPECT_EQ(r.diagnostics[1].en, "The `---` header is never closed.");
    EXPECT_EQ(r.paper.title, "X");
    EXPECT_TRUE(r.paper.questions.empty());
}

TEST(ReadHeader, KeysAndValues) {
    const ParsedPaper r = parse_paper(
        "---\n"
        "TITLE: A: B\n"
        "description: \"Quoted\"\n"
        "Lang: EN\n"
        "languages: FR, en, fr, de,, \n"
        "duration: +90\n"
        "penalty: 0,25\n"
        "unansweredPenalty: 1e-1\n"
        "scoring: PARTIAL\n"
        "extraTime: Non\n"
        "showAnswerCount: 0\n"
        "shuffleOptions: NO\n"
        "shuffleQuestions: vrai\n"
        "no colon line\n"
        "\n"
        "---\n");
    // Only the first colon separates key and value, so the second one stays in the title.
    EXPECT_EQ(r.paper.title, "A: B");
    EXPECT_EQ(r.paper.description, "Quoted");
    EXPECT_EQ(r.paper.lang, "en");
    // The list is lower-cased and loses its empty entries and repeats, keeping the order of first
    // appearance. `de` draws a warning but stays in the list.
    EXPECT_EQ(r.paper.languages, (std::vector<std::string>{"fr", "en", "de"}));
    EXPECT_EQ(r.paper.duration, 90u);
    EXPECT_EQ(r.paper.penalty, 0.25f);
    EXPECT_EQ(r.paper.unanswered_penalty, 0.1f);
    EXPECT_TRUE(r.paper.partial);
    EXPECT_FALSE(r.paper.extra_time);
    EXPECT_FALSE(r.paper.show_answer_count);
    EXPECT_FALSE(r.paper.shuffle_options);
    EXPECT_TRUE(r.paper.shuffle_questions);
    ASSERT_EQ(codes(r), (std::vector<std::string>{"UNKNOWN_LANGUAGE", "BAD_VALUE"}));
    EXPECT_EQ(line_of(r.diagnostics[0]), 5u);
    EXPECT_EQ(r.diagnostics[0].en, "No interface texts in `de`: students will not be offered it.");
    // The key is quoted in lower case because keys are matched without regard to case.
    EXPECT_EQ(r.diagnostics[1].en, "Value `vrai` is not valid for `shufflequestions`: the default is kept.");
    EXPECT_EQ(
        r.diagnostics[1].fr,
        "La valeur `vrai` n'est pas valide pour `shufflequestions` : la valeur par défaut est conservée.");
    EXPECT_EQ(r.diagnostics[1].severity, Severity::Warning);
}

TEST(ReadHeader, BadValueKeepsTheEarlierValue) {
    const ParsedPaper r = parse_paper("---\npenalty: 2\npenalty: -1\ntitle:\nduration: 1.5\n---\n");
    // A refused value leaves the field as it stands, here 2 from the line before.
    EXPECT_EQ(r.paper.penalty, 2.0f);
    // An empty title is accepted without a warning; the two BAD_VALUE reports come from the second
    // penalty and from the duration.
    EXPECT_EQ(r.paper.title, "");
    EXPECT_EQ(r.paper.duration, 0u);
    ASSERT_EQ(codes(r), (std::vector<std::string>{"BAD_VALUE", "BAD_VALUE"}));
    EXPECT_EQ(r.diagnostics[0].en, "Value `-1` is not valid for `penalty`: the default is kept.");
}

TEST(ReadValues, Unsigned) {
    EXPECT_EQ(parse_unsigned_value("0"), 0u);
    EXPECT_EQ(parse_unsigned_value("+7"), 7u);
    EXPECT_EQ(parse_unsigned_value("4294967295"), 4294967295u);
    // Leading zeros are harmless however many there are, because the limit is on the value and not
    // on the number of digits.
    EXPECT_EQ(parse_unsigned_value("00000000000000000012"), 12u);
    // 4294967296 is one above the 32-bit maximum. The last entry is too large even for 64 bits, so
    // a wider accumulator alone would not catch it.
    for (std::string_view bad :
         {"", "+", "-1", "4294967296", "1 ", " 1", "1.0", "1e3", "++1", "99999999999999999999"})
        EXPECT_EQ(parse_unsigned_value(bad), std::nullopt) << bad;
}

TEST(ReadValues, Decimal) {
    struct Case {
        std::string_view text;
        std::optional<float> value;
    };
    // A comma is a decimal mark and not a thousands separator, so `1,000` is 1. Too small a value
    // becomes 0, as with `1e-60`, but one beyond the float range, such as `1e39`, is refused
    // instead of becoming infinity.
    const Case cases[] = {
        {"0,5", 0.5f},   {"0.5", 0.5f},  {".5", 0.5f},        {"5.", 5.0f},  {"1e1", 10.0f},
        {"1,000", 1.0f}, {"+2", 2.0f},   {"2E+0", 2.0f},      {"0.1", 0.1f}, {"1e-60", 0.0f},
        {"-1", {}},      {"inf", {}},    {"nan", {}},         {"", {}},      {".", {}},
        {"1.2.3", {}},   {"1e", {}},     {"1e+", {}},         {" 1", {}},    {"1 ", {}},
        {"1e39", {}},    {"3.5e38", {}}, {"--1", {}},         {"0x10", {}},  {"1e99999999999999999999", {}},
        {"-0.0001", {}}, {"1,5,0", {}},  {"3.4e38", 3.4e38f},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_decimal_value(c.text), c.value) << c.text;
    // Rounded once to the nearest float: 16777217 lies halfway and goes to the even 16777216.
    EXPECT_EQ(parse_decimal_value("16777217"), 16777216.0f);
    // Floats of this size are 2 apart. 16777219 lies halfway between 16777218 and 16777220, and
    // the tie goes to the one with the even significand.
    EXPECT_EQ(parse_decimal_value("16777219"), 16777220.0f);
    const auto minus_zero = parse_decimal_value("-0");
    ASSERT_TRUE(minus_zero);
    // Minus zero compares equal to zero, so its sign has to be checked separately.
    EXPECT_TRUE(std::signbit(*minus_zero));
}

TEST(ReadValues, Boolean) {
    for (std::string_view t : {"true", "YES", "Oui", "1"}) EXPECT_EQ(parse_boolean_value(t), true) << t;
    for (std::string_view t : {"false", "No", "NON", "0"}) EXPECT_EQ(parse_boolean_value(t), false) << t;
    // `vrai` is refused here although `oui` is accepted: the list of words is closed.
    for (std::string_view t : {"", "vrai", "2", "y", "truee"})
        EXPECT_EQ(parse_boolean_value(t), std::nullopt) << t;
}

TEST(ReadLineList, FormsAndSkips) {
    EXPECT_EQ(parse_line_list("3,5-7"), (std::vector<std::uint32_t>{3, 5, 6, 7}));
    // A bad entry is dropped without affecting its neighbours: a reversed range, a word, and a
    // range of 1001 lines, one more than the limit tested below.
    EXPECT_EQ(parse_line_list("7-5, x, 1-1001"), std::vector<std::uint32_t>{});
    EXPECT_EQ(parse_line_list(" 2 , 2 , 0 "), std::vector<std::uint32_t>{2});
    EXPECT_EQ(parse_line_list(""), std::vector<std::uint32_t>{});
    EXPECT_EQ(parse_line_list("9, 1 - 2, 0-1"), (std::vector<std::uint32_t>{1, 2, 9}));
    EXPECT_EQ(parse_line_list("1-1000").size(), 1000u);
    // The range ends at the largest 32-bit value. A loop that steps a 32-bit counter until it
    // passes the end would wrap to 0 and not stop.
    EXPECT_EQ(parse_line_list("4294967295,4294967294-4294967295"),
              (std::vector<std::uint32_t>{4294967294u, 4294967295u}));
    EXPECT_EQ(parse_line_list("1-2-3, -4, 5-"), std::vector<std::uint32_t>{});
    EXPECT_EQ(parse_line_list("5-9,1-3,2-6,8"), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Long hostile lists cost what their distinct content costs.
TEST(ReadText, LongListsStayLinear) {
    std::string ranges;
    // Expanded one by one these ranges give 100 million numbers, for a result of 1000. No time
    // limit is asserted, so a slow method would show only as a long run.
    for (int i = 0; i < 100000; ++i) ranges += "1-1000,";
    EXPECT_EQ(parse_line_list(ranges).size(), 1000u);

    std::string languages = "---\nlanguages: ";
    // The names are all different and unknown, so each yields one diagnostic. Searching the list
    // for every new name would take about 200 million comparisons.
    for (int i = 0; i < 20000; ++i) languages += "l" + std::to_string(i) + ",";
    languages += "\n---\n";
    const ParsedPaper r = parse_paper(languages);
    EXPECT_EQ(r.paper.languages.size(), 20000u);
    EXPECT_EQ(r.diagnostics.size(), 20000u);

    std::string themes = kHead;
    // Every theme is new, so the check for a repeated id meets a growing set, and each question
    // must be tied to the theme above it.
    for (int i = 0; i < 20000; ++i)
        themes += "# THEME t" + std::to_string(i) + "\n## Q q" + std::to_string(i) + "\n";
    EXPECT_EQ(parse_paper(themes).paper.themes.size(), 20000u);
}

TEST(ReadBody, StatementBlocksAndTrimming) {
    const ParsedPaper r = body(
        "## Q q1\n"
        "First paragraph\n"
        "\n"
        "   second, indented  \n"
        "- [x] A\n"
        "after the options\n"
        "```py\n"
        "code\n"
        "```\n"
        "tail\n");
    EXPECT_TRUE(r.diagnostics.empty());
    ASSERT_EQ(r.paper.questions.size(), 1u);
    const Question& q = r.paper.questions[0];
    ASSERT_EQ(q.blocks.size(), 3u);
    // Blank lines disappear and each line is trimmed. Options do not end a text block, so the line
    // after them joins the same text; the code fence does end it.
    EXPECT_EQ(q.blocks[0], Block{TextBlock{"First paragraph\nsecond, indented\nafter the options"}});
    EXPECT_EQ(q.blocks[1], Block{(CodeBlock{"py", {}, "code"})});
    EXPECT_EQ(q.blocks[2], Block{TextBlock{"tail"}});
}

TEST(ReadBody, Options) {
    const ParsedPaper r = body(
        "## Q q1\n"
        "- [x]\n"
        "-[ ] B\n"
        "- [X]C  \n"
        "-\t[] D\n"
        "- [y] E\n");
    const Question& q = r.paper.questions.at(0);
    ASSERT_EQ(q.options.size(), 4u);
    // An option may have no text and is still kept. Ids are the question id plus the position
    // counted from 1.
    EXPECT_EQ(q.options[0], (AnswerOption{"q1-o1", "", "", true}));
    EXPECT_EQ(q.options[1], (AnswerOption{"q1-o2", "B", "", false}));
    EXPECT_EQ(q.options[2], (AnswerOption{"q1-o3", "C", "", true}));
    EXPECT_EQ(q.options[3], (AnswerOption{"q1-o4", "D", "", false}));
    // A mark other than x, X, a space or nothing makes the line ordinary text, with no diagnostic,
    // and it takes no option number.
    EXPECT_EQ(q.blocks, std::vector<Block>{TextBlock{"- [y] E"}});
}

TEST(ReadBody, Explanations) {
    const ParsedPaper r = body(
        "## Q q1\n"
        "- [x] A\n"
        "\n"
        "> because\n"
        ">   of this \n"
        "- [ ] B\n"
        "> a\n"
        "> b\n"
        ">\n"
        "> c\n"
        "- [ ] C\n"
        "> last\n"
        ">\n"
        "> \n"
        "RULE: r\n"
        "> orphan\n");
    const Question& q = r.paper.questions.at(0);
    // The blank line between an option and its explanation does not break the link, and
    // consecutive `>` lines are joined by a space.
    EXPECT_EQ(q.options[0].explanation, "because of this");
    // A bare `>` becomes a line break, so `a b` and `c` end up on separate lines.
    EXPECT_EQ(q.options[1].explanation, "a b\nc");
    // Two bare `>` lines in a row give one line break, and it stays even though nothing follows.
    EXPECT_EQ(q.options[2].explanation, "last\n");
    EXPECT_EQ(q.rule, "r");
    ASSERT_EQ(codes(r), std::vector<std::string>{"ORPHAN_EXPLANATION"});
    // The RULE line ends the option's reach, so the `>` after it has no owner.
    EXPECT_EQ(line_of(r.diagnostics[0]), 19u);
}

TEST(ReadBody, CodeFences) {
    const ParsedPaper r = body(
        "## Q q1\n"
        "```Pascal extra {2, 4-5}\n"
        "\tindented\n"
        "\n"
        "  x \n"
        "\n"
        "\n"
        "```\n"
        "```{3}\n"
        "```\n"
        "``` lang {1\n"
        "```\n"
        "```   \n"
        "## Q not a heading\n"
        "````\n");
    ASSERT_TRUE(r.diagnostics.empty());
    const Question& q = r.paper.questions.at(0);
    ASSERT_EQ(q.blocks.size(), 4u);
    // The first word is the language, in its own letter case, and the second is dropped. The tab
    // becomes four spaces, the inner blank line and the trailing space stay, and the blank lines
    // at the end go.
    EXPECT_EQ(q.blocks[0], Block{(CodeBlock{"Pascal", {2, 4, 5}, "    indented\n\n  x "})});
    EXPECT_EQ(q.blocks[1], Block{(CodeBlock{"", {3}, ""})});
    // Without its closing brace the line list is ignored, not reported.
    EXPECT_EQ(q.blocks[2], Block{(CodeBlock{"lang", {}, ""})});
    // A heading inside a fence is code. Four backquotes close a fence opened with three; otherwise
    // an unclosed fence would have been reported.
    EXPECT_EQ(q.blocks[3], Block{(CodeBlock{"", {}, "## Q not a heading"})});
}

TEST(ReadBody, UnclosedAndOutsideCode) {
    const ParsedPaper r = body(
        "```\n"
        "## Q hidden\n"
        "```\n"
        "## Q q1\n"
        "```c\n"
        "int x;\n");
    // Code outside a question is reported at its opening line but still read as code up to its
    // close, so the heading inside does not start a question. The unclosed fence keeps the code
    // read so far.
    EXPECT_EQ(codes(r), (std::vector<std::string>{"CODE_OUTSIDE_QUESTION", "UNCLOSED_CODE_FENCE"}));
    EXPECT_EQ(line_of(r.diagnostics[0]), 4u);
    EXPECT_EQ(line_of(r.diagnostics[1]), 8u);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    EXPECT_EQ(r.paper.questions[0].blocks, std::vector<Block>{(CodeBlock{"c", {}, "int x;"})});
}

TEST(ReadBody, Themes) {
    const ParsedPaper r = body(
        "paper note\n"
        "# THEME t1\n"
        "theme note\n"
        "COURSE: ch 1\n"
        "RULE: dropped\n"
        "## Q a\n"
        "# THEME t2 | Second | part\n"
        "COURS: ch 2\n"
        "# THEME t1 | Other\n"
        "more note\n"
        "## Q b\n"
        "# THEME | Title\n"
        "loose note\n"
        "## Q c\n"
        "#THEME x\n"
        "# THEMES y\n");
    EXPECT_EQ(codes(r), (std::vector<std::string>{"DUPLICATE_THEME", "THEME_WITHOUT_ID"}));
    EXPECT_EQ(r.diagnostics[0].en, "Theme `t1` is declared twice.");
    EXPECT_EQ(r.diagnostics[1].en, "Expected `# THEME id | title`.");
    EXPECT_EQ(r.diagnostics[1].fr, "Forme attendue : `# THEME id | titre`.");
    EXPECT_EQ(line_of(r.diagnostics[1]), 15u);
    ASSERT_EQ(r.paper.themes.size(), 2u);
    // Declaring t1 again is reported, yet makes it the current theme once more: its first title
    // stays and the later note is added. The RULE line, with no question open, is dropped
    // silently.
    EXPECT_EQ(r.paper.themes[0], (Theme{"t1", "t1", "ch 1", "theme note\nmore note"}));
    // Only the first bar separates id and title, so the second stays in the title.
    EXPECT_EQ(r.paper.themes[1], (Theme{"t2", "Second | part", "ch 2", ""}));
    EXPECT_EQ(r.paper.notes, "paper note\nloose note");
    ASSERT_EQ(r.paper.questions.size(), 3u);
    EXPECT_EQ(r.paper.questions[0].theme_id, "t1");
    EXPECT_EQ(r.paper.questions[1].theme_id, "t1");
    // A theme heading without an id leaves no theme open. The note below it therefore goes to the
    // paper, and the next question belongs to no theme.
    EXPECT_EQ(r.paper.questions[2].theme_id, "");
    // The form is strict about the space after `#` and about the whole word, so both lines are
    // text of the question.
    EXPECT_EQ(r.paper.questions[2].blocks, (std::vector<Block>{TextBlock{"#THEME x\n# THEMES y"}}));
}

TEST(ReadBody, QuestionAttributes) {
    const ParsedPaper r =
        body("## Q q1 | level 6 | answers 0 | 20s | foo |  | Niveau 2 | 45 S | answers 3\n");
    EXPECT_EQ(codes(r), (std::vector<std::string>{"BAD_LEVEL", "UNKNOWN_ATTRIBUTE", "UNKNOWN_ATTRIBUTE"}));
    EXPECT_EQ(r.diagnostics[0].en, "Level `6` is not between 1 and 5.");
    EXPECT_EQ(r.diagnostics[1].en, "`answers 0` needs a count from 1.");
    EXPECT_EQ(r.diagnostics[1].fr, "`answers 0` attend un nombre à partir de 1.");
    EXPECT_EQ(r.diagnostics[2].en, "Attribute `foo` is not understood: ignored.");
    const Question& q = r.paper.questions.at(0);
    EXPECT_EQ(q.id, "q1");
    // Attributes are applied from left to right and a later good value wins: level 6 is refused
    // and 2 taken, then 45 seconds replace 20. The empty part between two bars is skipped without
    // a report.
    EXPECT_EQ(q.level, 2);
    EXPECT_EQ(q.seconds, 45u);
    EXPECT_EQ(q.answers, 3u);
    EXPECT_EQ(q.source_line, 4u);

    struct Case {
        std::string_view attribute;
        std::string_view code;  // empty: understood
        std::string_view argument_text;
    };
    // Once an attribute starts with `level`, the rest must be the number: `levels 3` leaves `s 3`
    // and is a bad level, not an unknown attribute. `answer 2` lacks the s of `answers`, so it is
    // unknown as a whole. The quoted text is in lower case, beyond ASCII too, as `étape` shows.
    const Case cases[] = {
        {"level 3", "", ""},
        {"level4", "", ""},
        {"levels 3", "BAD_LEVEL", "Level `s 3` is not between 1 and 5."},
        {"level", "BAD_LEVEL", "Level `` is not between 1 and 5."},
        {"answer 2", "UNKNOWN_ATTRIBUTE", "Attribute `answer 2` is not understood: ignored."},
        {"30 sec", "UNKNOWN_ATTRIBUTE", "Attribute `30 sec` is not understood: ignored."},
        {"ANSWERS", "UNKNOWN_ATTRIBUTE", "`answers ` needs a count from 1."},
        {"0s", "", ""},
        {"s", "UNKNOWN_ATTRIBUTE", "Attribute `s` is not understood: ignored."},
        {"ÉTAPE", "UNKNOWN_ATTRIBUTE", "Attribute `étape` is not understood: ignored."},
    };
    for (const Case& c : cases) {
        const ParsedPaper one = body("## Q x | " + std::string(c.attribute) + "\n");
        if (c.code.empty()) {
            EXPECT_TRUE(one.diagnostics.empty()) << c.attribute;
            continue;
        }
        ASSERT_EQ(one.diagnostics.size(), 1u) << c.attribute;
        EXPECT_EQ(one.diagnostics[0].code, c.code) << c.attribute;
        EXPECT_EQ(one.diagnostics[0].en, c.argument_text) << c.attribute;
    }
}

TEST(ReadBody, HeadingsNeedTheirExactForm) {
    const ParsedPaper r = body("## Qx\n## q a\n## Q\n## Q\tq2\n");
    ASSERT_EQ(r.paper.questions.size(), 2u);
    // A bare `## Q` still opens a question, with an empty id.
    EXPECT_EQ(r.paper.questions[0].id, "");
    // The wrong forms come before any question or theme, so they end up as notes of the paper.
    EXPECT_EQ(r.paper.notes, "## Qx\n## q a");
    EXPECT_EQ(r.paper.questions[1].id, "q2");
}

TEST(ReadBody, KeywordsAndEscapes) {
    const ParsedPaper r = body(
        "## Q q1\n"
        "RULE\\: keep\n"
        "\\- [x] not an option\n"
        "REGLE: first\n"
        "EXPLICATION: second\n"
        "REVOIR: page 1\n"
        "COURSE: page 2\n"
        "rule: lower case is text\n");
    const Question& q = r.paper.questions.at(0);
    // REGLE and EXPLICATION fill the same field and the later line replaces the earlier one.
    // Inside a question COURSE does the same for the review, whereas under a theme it sets the
    // course.
    EXPECT_EQ(q.rule, "second");
    EXPECT_EQ(q.review, "page 2");
    EXPECT_TRUE(q.options.empty());
    // The backslash stops the line from being read as a keyword or an option, and it stays in the
    // text.
    EXPECT_EQ(q.blocks,
              std::vector<Block>{TextBlock{"RULE\\: keep\n\\- [x] not an option\nrule: lower case is text"}});
}

TEST(ReadBody, MediaLines) {
    const ParsedPaper r = body(
        "![outside](media/a.png)\n"
        "## Q q1\n"
        "before\n"
        "![ A cat ]( media/cat.PNG )\n"
        "![x](media/notes.txt)\n"
        "![empty]( )\n"
        "![a](b)(media/c.mp3)\n");
    // Only the unsupported extension is reported; the image placed before the first question
    // raises no diagnostic.
    EXPECT_EQ(codes(r), std::vector<std::string>{"UNKNOWN_MEDIA"});
    EXPECT_EQ(r.diagnostics[0].en, "`media/notes.txt` is not a supported image, sound or video: ignored.");
    const Question& q = r.paper.questions.at(0);
    ASSERT_EQ(q.blocks.size(), 4u);
    EXPECT_EQ(q.blocks[0], Block{TextBlock{"before"}});
    EXPECT_EQ(q.blocks[1], Block{(MediaBlock{"media/cat.PNG", "A cat", MediaKind::Image})});
    // An empty path does not make a media line, so the line is kept as text.
    EXPECT_EQ(q.blocks[2], Block{TextBlock{"![empty]( )"}});
    // The alt text ends at the first `](` and the path runs to the last `)`, so the inner brackets
    // belong to the path.
    EXPECT_EQ(q.blocks[3], Block{(MediaBlock{"b)(media/c.mp3", "a", MediaKind::Sound})});
}

TEST(ReadBody, OptionOutsideQuestion) {
    const ParsedPaper r = body("- [x] early\n# THEME t\n- [ ] late\n");
    // A theme heading does not count as a question, so the option below it is refused like the one
    // before it.
    EXPECT_EQ(codes(r), (std::vector<std::string>{"OPTION_WITHOUT_QUESTION", "OPTION_WITHOUT_QUESTION"}));
    EXPECT_EQ(r.diagnostics[0].en, "Option outside a question.");
    EXPECT_EQ(r.diagnostics[0].severity, Severity::Error);
}

TEST(ReadText, LineEndingsAndByteOrderMark) {
    const std::string lf = "---\ntitle: T\n---\n## Q q1\nA\n- [x] B\n> e\n";
    std::string crlf;
    std::string cr;
    // Builds the same paper with the two other line endings, so any difference in the results
    // comes from the endings alone.
    for (char c : lf) {
        if (c == '\n') {
            crlf += "\r\n";
            cr += '\r';
        } else {
            crlf += c;
            cr += c;
        }
    }
    const ParsedPaper expected = parse_paper(lf);
    EXPECT_EQ(parse_paper(crlf).paper, expected.paper);
    EXPECT_EQ(parse_paper(cr).paper, expected.paper);
    EXPECT_EQ(parse_paper("\xEF\xBB\xBF" + lf).paper, expected.paper);
    EXPECT_EQ(parse_paper("\xEF\xBB\xBF" + crlf).paper.questions.at(0).source_line, 4u);
}

TEST(ReadText, InvalidUtf8IsKeptAsBytes) {
    // Three kinds of bad UTF-8: a byte that cannot occur in it, a lead byte without its
    // continuation, and an encoded surrogate.
    const std::string bad = "\xFF\xC3(\xED\xA0\x80";
    const ParsedPaper r = parse_paper("---\ntitle: " + bad + "\n---\n## Q " + bad + "\n- [x] " + bad + "\n");
    EXPECT_EQ(r.paper.title, bad);
    ASSERT_EQ(r.paper.questions.size(), 1u);
    EXPECT_EQ(r.paper.questions[0].id, bad);
    EXPECT_EQ(r.paper.questions[0].options.at(0).text, bad);
    // The option id is built from the question id, so the bad bytes must pass through there
    // unchanged as well.
    EXPECT_EQ(r.paper.questions[0].options[0].id, bad + "-o1");
}

// What every paper the reader returns must hold, whatever its input.
void expect_invariants(const ParsedPaper& r) {
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller that loops
    // has to check HasFatalFailure itself.
    for (const Question& q : r.paper.questions) {
        ASSERT_LE(q.level, 5);
        if (!q.theme_id.empty()) {
            ASSERT_NE(theme_by_id(r.paper, q.theme_id), nullptr);
        }
        // The numbers have no gaps, because a refused option line takes none.
        for (std::size_t i = 0; i < q.options.size(); ++i)
            ASSERT_EQ(q.options[i].id, q.id + "-o" + std::to_string(i + 1));
        for (const Block& b : q.blocks) {
            if (const auto* t = std::get_if<TextBlock>(&b)) {
                ASSERT_FALSE(t->text.empty());
            } else if (const auto* c = std::get_if<CodeBlock>(&b)) {
                // Strictly rising numbers without 0 mean that the list is sorted and has no
                // repeats.
                for (std::size_t i = 0; i < c->lines.size(); ++i) {
                    ASSERT_NE(c->lines[i], 0u);
                    if (i > 0) {
                        ASSERT_LT(c->lines[i - 1], c->lines[i]);
                    }
                }
                ASSERT_FALSE(c->code.ends_with('\n'));
            } else {
                const auto& m = std::get<MediaBlock>(b);
                // The stored kind must be the one the path itself gives, so the two cannot
                // disagree.
                ASSERT_EQ(media_kind_of_path(m.path), m.kind);
            }
        }
    }
    // theme_by_id returns the first match, so a second theme with the same id could not be
    // reached.
    for (std::size_t i = 0; i < r.paper.themes.size(); ++i)
        for (std::size_t j = i + 1; j < r.paper.themes.size(); ++j)
            ASSERT_NE(r.paper.themes[i].id, r.paper.themes[j].id);
    for (const Diagnostic& d : r.diagnostics) {
        ASSERT_FALSE(d.en.empty());
        ASSERT_FALSE(d.fr.empty());
    }
}

// Mutations of a valid paper: the reader must return, and keep its invariants.
TEST(ReadText, RandomizedMutationsKeepTheInvariants) {
    const std::string seed_text =
        "---\ntitle: Sample\nlang: en\nlanguages: en, fr\nduration: 10\npenalty: 0.5\n---\nNotes\n"
        "# THEME t1 | First\nCOURSE: Chapter 1\n## Q q1 | level 3 | 30s | answers 1\nWhat is 2+2?\n"
        "```py {2,4-5}\na = 2\n\tb = 2\n```\n![cat](media/cat.png)\n- [x] 4\n  > Two and two.\n- [ ] 5\n"
        "  > Off by one.\n  >\n  > Count again.\nRULE: Count carefully.\nREVIEW: Chapter 1\n"
        "# THEME t2\n## Q q2\n- [ ] vrai\n- [x] faux\n";
    // These are the characters the format gives a meaning to, plus bytes of multi-byte characters.
    // They are drawn one byte at a time, so such characters mostly arrive in pieces.
    const std::string alphabet = "-#[]()!>|:`{}xX Q\n\r\t,.0123456789e\"\xEF\xBB\xBF\xC3\xA9\xFF\xE2\x80\xA8";
    // The seed is fixed and the generator's output is defined by the standard, so a failing round
    // comes back on the next run.
    std::mt19937 rng(20261221);
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed_text;
        const int edits = 1 + static_cast<int>(rng() % 12);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which lets an insertion append. Erasing and
            // overwriting need an existing byte, so they check for that case.
            const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
            switch (rng() % 4) {
                case 0:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    // Any of the 256 byte values may land here, NUL included.
                    if (at < text.size()) text[at] = static_cast<char>(rng() & 0xFF);
                    break;
                case 3: {
                    // With an empty text the remainder below would divide by zero.
                    if (text.empty()) break;
                    const std::size_t from = rng() % text.size();
                    // substr makes a copy first, so inserting a piece of the text into itself is
                    // sound. Up to 39 bytes are repeated, which can duplicate headings, fences or
                    // theme ids.
                    text.insert(at, text.substr(from, rng() % 40));
                    break;
                }
            }
        }
        expect_invariants(parse_paper(text));
        // Stops at the first broken paper instead of repeating the failure for the remaining
        // rounds.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace kiv::format
