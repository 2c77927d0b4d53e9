/*
 * Exercises the queries that work on a Paper already in memory, so the papers and questions are
 * built by hand and no source text is parsed. The lookups return a pointer that is null when
 * nothing matches, and the counts and estimates derive their result from the question fields. The
 * last two tests cover helpers that need no paper: the media kind taken from a path, and the
 * filling of message templates.
 */
#include "kiv/format/paper.hpp"

#include <gtest/gtest.h>

namespace kiv::format {
namespace {

// The id stays empty because the tests that use this helper tell options apart by their text or
// flag.
AnswerOption option(std::string text, bool correct = false) {
    return AnswerOption{.id = {}, .text = std::move(text), .explanation = {}, .correct = correct};
}

// An answers value of 0 means that no count is announced, so expected_answer_count falls back to
// counting the correct options.
Question question_with(std::vector<AnswerOption> options, std::uint32_t answers = 0) {
    Question q;
    q.id = "q";
    q.options = std::move(options);
    q.answers = answers;
    return q;
}

TEST(PaperQueries, LookupsAreExactAndTakeTheFirstMatch) {
    Paper paper;
    paper.themes = {Theme{.id = "t", .title = "first", .course = {}, .notes = {}},
                    Theme{.id = "t", .title = "second", .course = {}, .notes = {}}};
    Question a;
    a.id = "q1";
    a.rule = "first";
    Question b = a;
    b.rule = "second";
    // Set after b was copied from a, so only the first question owns this option.
    a.options = {AnswerOption{.id = "q1-o1", .text = "x", .explanation = {}, .correct = false}};
    paper.questions = {a, b};

    ASSERT_NE(question_by_id(paper, "q1"), nullptr);
    EXPECT_EQ(question_by_id(paper, "q1")->rule, "first");
    // Neither letter case nor a trailing space is forgiven: `Q1` and `q1 ` both miss `q1`.
    EXPECT_EQ(question_by_id(paper, "Q1"), nullptr);
    EXPECT_EQ(question_by_id(paper, "q1 "), nullptr);
    EXPECT_EQ(theme_by_id(paper, "t")->title, "first");
    EXPECT_EQ(theme_by_id(paper, "T"), nullptr);
    EXPECT_EQ(option_by_id(paper.questions[0], "q1-o1")->text, "x");
    EXPECT_EQ(option_by_id(paper.questions[0], "q1-o2"), nullptr);
}

TEST(PaperQueries, MaxOptionCountIsNeverBelowTwo) {
    Paper paper;
    // The floor of 2 holds for a paper without questions and for one whose single question has one
    // option.
    EXPECT_EQ(max_option_count(paper), 2u);
    paper.questions = {question_with({option("a")})};
    EXPECT_EQ(max_option_count(paper), 2u);
    paper.questions.push_back(
        question_with({option("a"), option("b"), option("c"), option("d"), option("e")}));
    EXPECT_EQ(max_option_count(paper), 5u);
}

TEST(PaperQueries, EstimateSumsFirstThenScalesOnce) {
    Paper paper;
    EXPECT_EQ(estimate_seconds(paper), 0u);

    // A question's own seconds win over its level. Without seconds the level decides, here 20 for
    // level 3, and a question with neither counts 15. The sum of 65 is then raised by a fifth to
    // 78.
    Question timed;
    timed.seconds = 30;
    Question level3;
    level3.level = 3;
    Question plain;
    paper.questions = {timed, level3, plain};
    EXPECT_EQ(estimate_seconds(paper), 78u);  // (30 + 20 + 15) * 6 / 5

    Question one;
    one.seconds = 1;
    paper.questions = {one, one};
    EXPECT_EQ(estimate_seconds(paper), 2u);  // 2 * 6 / 5, not 1 + 1

    Question lv5;
    lv5.level = 5;
    Question lv1;
    lv1.level = 1;
    paper.questions = {lv5, lv1};
    EXPECT_EQ(estimate_seconds(paper), 60u);  // (40 + 10) * 6 / 5
}

TEST(PaperQueries, EstimateSaturatesInsteadOfWrapping) {
    Paper paper;
    Question huge;
    // Two of these make 8000000000, past the 32-bit maximum even before scaling. Cut to 32 bits
    // the sum would be 3705032704, a plausible but wrong time, so the result stops at the maximum.
    huge.seconds = 4000000000u;
    paper.questions = {huge, huge};
    EXPECT_EQ(estimate_seconds(paper), 4294967295u);
}

TEST(PaperQueries, AnswerCounts) {
    // Three options are right but 2 are announced: the announced number is the expected one, while
    // correct_option_count still reports 3.
    const Question three_right = question_with({option("a", true), option("b", true), option("c", true)}, 2);
    EXPECT_EQ(correct_option_count(three_right), 3u);
    EXPECT_EQ(expected_answer_count(three_right), 2u);
    EXPECT_TRUE(is_multiple_answer(three_right));

    Question announced_none = three_right;
    announced_none.answers = 0;
    EXPECT_EQ(expected_answer_count(announced_none), 3u);

    // The announced count also decides whether several answers are expected, so 1 makes this a
    // single-answer question although two options are right.
    const Question announced_one = question_with({option("a", true), option("b", true)}, 1);
    EXPECT_FALSE(is_multiple_answer(announced_one));

    const Question single = question_with({option("a"), option("b", true)});
    EXPECT_FALSE(is_multiple_answer(single));
    EXPECT_EQ(first_correct_option(single)->text, "b");
    EXPECT_EQ(first_correct_option(question_with({option("a")})), nullptr);
    EXPECT_EQ(expected_answer_count(question_with({option("a")})), 0u);
}

TEST(PaperQueries, TrueFalsePair) {
    struct Case {
        std::vector<std::string> texts;
        bool pair;
    };
    // The texts are compared after trimming, Unicode spaces included, and without regard to case.
    // French and English words may be mixed, but there must be exactly two options, with the true
    // one first.
    const Case cases[] = {
        {{"  TRUE ", "Faux"}, true},
        {{"Vrai", "false"}, true},
        {{"\u00A0vrai\u2003", "FAUX"}, true},
        {{"false", "true"}, false},
        {{"true", "false", "maybe"}, false},
        {{"true"}, false},
        {{"truth", "false"}, false},
        {{"VRAİ", "faux"}, false},  // dotted capital I does not lower-case to plain i
    };
    for (const Case& c : cases) {
        std::vector<AnswerOption> options;
        for (const std::string& t : c.texts) options.push_back(option(t));
        EXPECT_EQ(is_true_false_pair(question_with(options)), c.pair) << c.texts[0];
    }
}

TEST(PaperQueries, StatementTextJoinsTextBlocksOnly) {
    Question q;
    EXPECT_EQ(statement_text(q), "");
    // The code and the media block between the two texts leave no empty line behind, and the line
    // break inside the second text is kept.
    q.blocks = {TextBlock{"A"}, CodeBlock{"py", {1}, "x = 1"},
                MediaBlock{"media/a.png", "alt", MediaKind::Image}, TextBlock{"B\nC"}};
    EXPECT_EQ(statement_text(q), "A\nB\nC");
    q.blocks = {CodeBlock{"", {}, "x"}};
    EXPECT_EQ(statement_text(q), "");
}

TEST(PaperQueries, MediaKindFromTheLastDot) {
    struct Case {
        std::string_view path;
        std::optional<MediaKind> kind;
    };
    // What follows the last dot must be a known extension in full, in whatever letter case. In
    // `media.png/file` that part is `png/file`, so no kind is found, while in `.png` the whole
    // name is the extension.
    const Case cases[] = {
        {"media/photo.JPG", MediaKind::Image},
        {"media/a.avif", MediaKind::Image},
        {"media/voice.Opus", MediaKind::Sound},
        {"media/x.weba", MediaKind::Sound},
        {"media/clip.tar.mp4", MediaKind::Video},
        {"media/v.MOV", MediaKind::Video},
        {"media/notes.txt", std::nullopt},
        {"media/noext", std::nullopt},
        {"media/ends.", std::nullopt},
        {"media.png/file", std::nullopt},
        {".png", MediaKind::Image},
        {"", std::nullopt},
        {"a.pngx", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(media_kind_of_path(c.path), c.kind) << c.path;
}

TEST(FillMessage, HolesTakeTheArgumentsInOrder) {
    EXPECT_EQ(fill_message("`{}` is not a key of {}.", {"colour", "the header"}),
              "`colour` is not a key of the header.");
    EXPECT_EQ(fill_message("{}{}", {"a", "b"}), "ab");
    EXPECT_EQ(fill_message("no hole", {"unused"}), "no hole");
    // An argument is never read as a template.
    EXPECT_EQ(fill_message("[{}] {}", {"{}", "x"}), "[{}] x");
    // Holes past the last argument stay as written.
    EXPECT_EQ(fill_message("{} and {}", {"one"}), "one and {}");
    // A brace without its partner is plain text and uses up no argument.
    EXPECT_EQ(fill_message("{", {"x"}), "{");
}

}  // namespace
}  // namespace kiv::format
