/*
 * Checks that parse_paper and serialize_paper undo each other and fixes the exact text the writer
 * gives. kSample and sample_paper describe one paper as text and as a value, so reader and writer
 * can each be held against a known side. Smaller tests cover header fields, floats, question
 * layout and the gathering of questions under themes. The randomized test compares through grouped
 * and without_lines, because writing may reorder questions and shift their source lines.
 */
#include "kiv/format/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kiv/format/candidate.hpp"
#include "kiv/format/reader.hpp"

namespace kiv::format {
namespace {

// This text is already in the writer's own form, down to field order, blank lines and spacing, so
// it must come back byte for byte. A change here needs the same change in sample_paper.
const std::string kSample =
    "---\n"
    "title: Sample\n"
    "lang: en\n"
    "duration: 10\n"
    "penalty: 0.5\n"
    "unansweredPenalty: 0\n"
    "scoring: all-or-nothing\n"
    "shuffleQuestions: true\n"
    "shuffleOptions: false\n"
    "showAnswerCount: true\n"
    "extraTime: false\n"
    "---\n"
    "Notes\n"
    "\n"
    "# THEME t1 | First\n"
    "COURSE: Chapter 1\n"
    "\n"
    "## Q q1 | level 3 | 30s\n"
    "What is 2+2?\n"
    "\n"
    "```py {2}\n"
    "a = 2\n"
    "b = 2\n"
    "```\n"
    "\n"
    "- [x] 4\n"
    "  > Two and two.\n"
    "- [ ] 5\n"
    "  > Off by one.\n"
    "  >\n"
    "  > Count again.\n"
    "\n"
    "RULE: Count carefully.\n"
    "REVIEW: Chapter 1\n";

Paper sample_paper() {
    Paper p;
    p.title = "Sample";
    p.lang = "en";
    p.duration = 10;
    p.penalty = 0.5f;
    p.shuffle_options = false;
    p.extra_time = false;
    p.notes = "Notes";
    p.themes = {Theme{"t1", "First", "Chapter 1", ""}};
    Question q;
    q.id = "q1";
    q.theme_id = "t1";
    q.level = 3;
    q.seconds = 30;
    q.source_line = 18;
    q.blocks = {TextBlock{"What is 2+2?"}, CodeBlock{"py", {2}, "a = 2\nb = 2"}};
    // The text holds no option ids; they are expected to come from the question id and the
    // option's position. An empty > line separates two explanation lines, so the second
    // explanation holds a single newline.
    q.options = {AnswerOption{"q1-o1", "4", "Two and two.", true},
                 AnswerOption{"q1-o2", "5", "Off by one.\nCount again.", false}};
    q.rule = "Count carefully.";
    q.review = "Chapter 1";
    p.questions = {q};
    return p;
}

std::size_t line_count(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(WritePaper, SampleRoundTripsByteForByte) {
    EXPECT_EQ(line_count(kSample), 34u);
    const ParsedPaper read = parse_paper(kSample);
    EXPECT_TRUE(read.diagnostics.empty());
    EXPECT_EQ(read.paper, sample_paper());
    EXPECT_EQ(serialize_paper(read.paper), kSample);
    EXPECT_EQ(serialize_paper(sample_paper()), kSample);
}

TEST(WritePaper, EmptyPaperIsTenLines) {
    EXPECT_EQ(serialize_paper(Paper{}),
              "---\n"
              "title: \n"
              "duration: 0\n"
              "penalty: 0\n"
              "unansweredPenalty: 0\n"
              "scoring: all-or-nothing\n"
              "shuffleQuestions: true\n"
              "shuffleOptions: true\n"
              "showAnswerCount: true\n"
              "---\n");
}

TEST(WritePaper, HeaderFields) {
    Paper p;
    p.title = "T";
    p.description = "D";
    p.languages = {"fr", "en", "de"};
    p.partial = true;
    p.shuffle_questions = false;
    p.unanswered_penalty = 0.25f;
    const std::string text = serialize_paper(p);
    // Each search spans several lines, so it also fixes their order and that nothing stands
    // between them.
    EXPECT_NE(text.find("description: D\nlanguages: fr, en, de\nduration: 0\n"), std::string::npos);
    EXPECT_NE(text.find("unansweredPenalty: 0.25\nscoring: partial\nshuffleQuestions: false\n"),
              std::string::npos);
    // The colon keeps this search from matching the languages line.
    EXPECT_EQ(text.find("lang:"), std::string::npos);
    EXPECT_EQ(text.find("extraTime"), std::string::npos);
}

TEST(WritePaper, FloatsInShortestPlainForm) {
    struct Case {
        float value;
        std::string_view text;
    };
    // 0.1f is really about 0.1000000015, but 0.1 is the shortest decimal that reads back to it.
    // The sign of -0 is kept, and neither 1e-7 nor 1e10 is written with an exponent.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.5f, "0.5"},
        {2.0f, "2"},
        {0.25f, "0.25"},
        {0.1f, "0.1"},
        {1e-7f, "0.0000001"},
        {123456.75f, "123456.75"},
        {1e10f, "10000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.value;
    // Every written form reads back to the same float, extremes included.
    for (float v : {1e-45f, 3.4028235e38f, 1.17549435e-38f, 0.3f, 7.0e-3f, 16777216.0f}) {
        const std::string text = format_float(v);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        EXPECT_EQ(parse_decimal_value(text), v) << text;
    }
}

TEST(WriteQuestion, HeadingBlocksAndExplanations) {
    Question q;
    q.id = "q9";
    q.answers = 2;
    // The empty code writes no line between its fences. The first block follows the heading
    // directly, while the second block, the options and the review each get a blank line before
    // them.
    q.blocks = {CodeBlock{"", {5, 6, 7}, ""}, MediaBlock{"media/a b.png", "", MediaKind::Image}};
    // The first explanation splits at its newline into x and an empty piece, and so gives three
    // lines: x, the separator and an empty one that keeps its trailing space.
    q.options = {AnswerOption{"q9-o1", "A", "x\n", false}, AnswerOption{"q9-o2", "", "A\nB", true}};
    q.review = "R";
    std::string out;
    write_question(out, q);
    EXPECT_EQ(out,
              "\n"
              "## Q q9 | answers 2\n"
              "``` {5,6,7}\n"
              "```\n"
              "\n"
              "![](media/a b.png)\n"
              "\n"
              "- [ ] A\n"
              "  > x\n"
              "  >\n"
              "  > \n"
              "- [x] \n"
              "  > A\n"
              "  >\n"
              "  > B\n"
              "\n"
              "REVIEW: R\n");

    Question bare;
    bare.id = "b";
    // With no blocks, the options follow the heading without a blank line, and the empty
    // explanation writes nothing.
    bare.options = {AnswerOption{"b-o1", "yes", "", true}};
    out.clear();
    write_question(out, bare);
    EXPECT_EQ(out, "\n## Q b\n- [x] yes\n");
}

TEST(WritePaper, ThemeTitlesAndGrouping) {
    Paper p;
    // A title equal to the id and an empty title are both written as the bare id; only t3 gets a
    // title after the bar.
    p.themes = {Theme{"t1", "t1", "", "theme notes"}, Theme{"t2", "", "c2", ""},
                Theme{"t3", "Third", "", ""}};
    auto question = [](std::string id, std::string theme) {
        Question q;
        q.id = std::move(id);
        q.theme_id = std::move(theme);
        return q;
    };
    // Questions a to e are written as b, e, c, a, d: those without a theme first, then theme by
    // theme, each group in its old order.
    p.questions = {question("a", "t2"), question("b", ""), question("c", "t1"), question("d", "t2"),
                   question("e", "")};
    const std::string text = serialize_paper(p);
    const std::string expected_body =
        "---\n"
        "\n## Q b\n"
        "\n## Q e\n"
        "\n# THEME t1\ntheme notes\n"
        "\n## Q c\n"
        "\n# THEME t2\nCOURSE: c2\n"
        "\n## Q a\n"
        "\n## Q d\n"
        "\n# THEME t3 | Third\n";
    ASSERT_TRUE(text.ends_with(expected_body)) << text;

    const ParsedPaper back = parse_paper(text);
    EXPECT_TRUE(back.diagnostics.empty());
    // The empty title of t2 comes back as its id, so the paper read back differs from p although
    // its text stays the same.
    EXPECT_EQ(back.paper.themes[1].title, "t2");
    std::vector<std::string> order;
    for (const Question& q : back.paper.questions) order.push_back(q.id + "@" + q.theme_id);
    EXPECT_EQ(order, (std::vector<std::string>{"b@", "e@", "c@t1", "a@t2", "d@t2"}));
    // Grouped once, the text is stable.
    EXPECT_EQ(serialize_paper(back.paper), text);
}

TEST(WritePaper, QuestionOfAnUnknownThemeIsKept) {
    Paper p;
    p.themes = {Theme{"t1", "T", "", ""}};
    Question lost;
    lost.id = "lost";
    // No theme in the paper has this id. The writer adds a heading for it after the known theme,
    // and both of its questions share that heading.
    lost.theme_id = "gone";
    Question kept;
    kept.id = "kept";
    kept.theme_id = "t1";
    Question other = lost;
    other.id = "lost2";
    p.questions = {lost, kept, other};
    const std::string text = serialize_paper(p);
    EXPECT_TRUE(text.ends_with("\n# THEME t1 | T\n\n## Q kept\n\n# THEME gone\n\n## Q lost\n\n## Q lost2\n"))
        << text;
    const ParsedPaper back = parse_paper(text);
    EXPECT_TRUE(back.diagnostics.empty());
    ASSERT_EQ(back.paper.questions.size(), 3u);
    EXPECT_EQ(back.paper.questions[1].theme_id, "gone");
    EXPECT_EQ(back.paper.questions[2].theme_id, "gone");
    ASSERT_NE(theme_by_id(back.paper, "gone"), nullptr);
}

TEST(WritePaper, RepeatedThemeWritesItsQuestionsOnce) {
    Paper p;
    p.themes = {Theme{"t", "A", "", ""}, Theme{"t", "B", "", ""}};
    Question q;
    q.id = "q";
    q.theme_id = "t";
    p.questions = {q};
    const std::string text = serialize_paper(p);
    // Equal positions mean one occurrence, or none at all; the count of one question on reading
    // back rules out none.
    EXPECT_EQ(text.find("## Q q"), text.rfind("## Q q"));
    EXPECT_EQ(parse_paper(text).paper.questions.size(), 1u);
}

// The candidates' copy written as text carries counts but nothing of the key.
TEST(WritePaper, CandidateCopyText) {
    const std::string text = serialize_paper(candidate_copy(sample_paper()));
    // The sample itself gives no answer count; the 1 matches its single right option.
    EXPECT_NE(text.find("## Q q1 | level 3 | 30s | answers 1\n"), std::string::npos);
    EXPECT_EQ(text.find("RULE:"), std::string::npos);
    EXPECT_EQ(text.find("  >"), std::string::npos);
    EXPECT_EQ(text.find("[x]"), std::string::npos);
    EXPECT_EQ(text.find("Notes"), std::string::npos);
    EXPECT_NE(text.find("REVIEW: Chapter 1\n"), std::string::npos);
    EXPECT_NE(text.find("COURSE: Chapter 1\n"), std::string::npos);
}

// Questions of the reader's own grouping; the reference for a read-back paper.
Paper grouped(Paper p) {
    // This expects p to list each theme id once and to list the theme of each question: a question
    // is dropped if its theme is absent and copied twice if its theme comes twice.
    std::vector<Question> out;
    for (const Question& q : p.questions)
        if (q.theme_id.empty()) out.push_back(q);
    for (const Theme& t : p.themes)
        for (const Question& q : p.questions)
            if (q.theme_id == t.id) out.push_back(q);
    for (Question& q : out) q.source_line = 0;
    p.questions = std::move(out);
    return p;
}

Paper without_lines(Paper p) {
    for (Question& q : p.questions) q.source_line = 0;
    return p;
}

// Whatever the reader makes of mutated texts, writing and reading it back
// gives the same paper, and the written text is a fixed point.
TEST(WritePaper, RandomizedRoundTrip) {
    // The added text opens THEME t1 again after t2, so q4 has to move in front of q2 when written.
    // It also has blank and indented code lines and an option without text.
    std::string seed_text = kSample;
    seed_text +=
        "\n# THEME t2\nloose\n## Q q2 | answers 2\n![a cat](media/cat.png)\nText\n```\n\n  indented\n```\n"
        "- [ ] vrai\n  > a\n  >\n- [x] faux\n## Q q3\n- [x]\n# THEME t1\n## Q q4\nREVOIR: x\n";
    // Holds characters with a meaning in the format. The two bytes of é are drawn one at a time
    // and 0xFF is not UTF-8, so broken text occurs too.
    const std::string alphabet = "-#[]()!>|:`{}xX Q\n\t,.0123456789 \"\xC3\xA9\xFF";
    std::mt19937 rng(1103);
    int changed = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = seed_text;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % (text.size() + 1);
            switch (rng() % 3) {
                case 0:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
                case 1:
                    // The offset may equal the size, which suits an insertion but leaves nothing
                    // to erase; erase itself stops at the end of the text.
                    if (at < text.size()) text.erase(at, 1 + rng() % 6);
                    break;
                case 2:
                    if (!text.empty()) text.insert(at, text.substr(rng() % text.size(), rng() % 30));
                    break;
            }
        }
        const Paper first = parse_paper(text).paper;
        const std::string written = serialize_paper(first);
        const ParsedPaper again = parse_paper(written);
        if (written != text) ++changed;
        // grouped gives the order the writer has to choose, and both sides have their source lines
        // set to 0, as those can differ between the two texts.
        ASSERT_EQ(without_lines(again.paper), grouped(first)) << "input:\n"
                                                              << text << "\nwritten:\n"
                                                              << written;
        ASSERT_EQ(serialize_paper(again.paper), written) << written;
    }
    // Makes sure some rounds gave the writer a text it had to change, not just ones already in its
    // form.
    EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace kiv::format
