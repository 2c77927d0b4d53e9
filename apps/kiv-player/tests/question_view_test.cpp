/*
 * Checks the HTML of a question during the exam: option labels, code blocks, media, marks and
 * formulas. Small papers are parsed from text, and a QuestionContext joins each with its media,
 * code tokens and formulas. The question is then drawn on a TestPage, and the test looks for
 * pieces of the resulting markup. The last test covers the merging of formulas that come with the
 * answers into those of the exam.
 */
#include "kiv/player/question_view.hpp"

#include <gtest/gtest.h>

#include "kiv/format/reader.hpp"
#include "kiv/player/exam_view.hpp"
#include "test_page.hpp"

namespace {

using namespace kiv::player;
using kiv::ui::to_html;

TEST(QuestionView, OptionLabels) {
    // Indices count from 0. The 26 letters cover 0 to 25; beyond them the label is the position
    // counted from 1, so index 26 gives 27.
    EXPECT_EQ(option_label(0), "A");
    EXPECT_EQ(option_label(25), "Z");
    EXPECT_EQ(option_label(26), "27");
}

TEST(QuestionView, CodeBlockWithAndWithoutTokens) {
    kiv::format::CodeBlock block{"", {2}, "a\nb\n"};
    const std::string plain = to_html(render_code_block(block, nullptr, player_texts(Lang::English)));
    // A long line scrolls the figure: the keyboard reaches it, and it is named.
    EXPECT_NE(plain.find("<figure class=\"code\" tabindex=\"0\" aria-label=\"Code block\">"),
              std::string::npos)
        << plain;
    // An empty language falls back to the caption "code".
    EXPECT_NE(plain.find("<figcaption class=\"code-lang\">code</figcaption>"), std::string::npos);
    EXPECT_NE(plain.find("<span class=\"line\"><span class=\"ln\" aria-hidden=\"true\">1</span>"
                         "<span class=\"tok-plain\">a</span>\n</span>"),
              std::string::npos)
        << plain;
    EXPECT_NE(plain.find("<span class=\"line hl\"><span class=\"ln\" aria-hidden=\"true\">2</span>"),
              std::string::npos);
    // The newline after b opens a third, empty line, which still gets its number and an empty
    // token.
    EXPECT_NE(plain.find("aria-hidden=\"true\">3</span><span class=\"tok-plain\"></span>"),
              std::string::npos);
    // One line of two tokens. With tokens given, they replace the single tok-plain span that a
    // line gets otherwise.
    const kiv::format::CodeTokensBlock tokens{
        "q", 0, {{{kiv::format::TokenKind::Keyword, "if"}, {kiv::format::TokenKind::Plain, " x"}}}};
    const std::string highlighted =
        to_html(render_code_block({"py", {}, "if x"}, &tokens, player_texts(Lang::French)));
    EXPECT_NE(highlighted.find("tabindex=\"0\" aria-label=\"Bloc de code en py\""), std::string::npos)
        << highlighted;
    EXPECT_NE(highlighted.find("<span class=\"tok-keyword\">if</span><span class=\"tok-plain\"> x</span>"),
              std::string::npos);
}

TEST(QuestionView, RadiosFlagsReportsAndSecondCodeBlock) {
    // q1 has two code blocks, a sound and one right option; q2 has two right options. The header
    // turns the answer count off.
    const kiv::format::Paper paper =
        kiv::format::parse_paper(
            "---\ntitle: T\nshowAnswerCount: false\n---\n\n## Q q1\nText\n\n```py\none\n```\n\n"
            "Between.\n\n```py\ntwo\n```\n\n![Sound](media/s.mp3)\n\n- [x] yes\n- [ ] no\n\n"
            "## Q q2\nPick.\n\n- [x] a\n- [x] b\n- [ ] c\n")
            .paper;
    // The tokens are found by question id and by the code block's place in the question, counted
    // from 0.
    const kiv::format::CodeTokens tokens = {{"q1", 1, {{{kiv::format::TokenKind::String, "two"}}}}};
    const MediaMap media;
    const kiv::math::FormulaMap formulas;
    // The context is built from addresses, so the paper and the maps have to outlive the page.
    const QuestionContext ctx{&paper, &media, &tokens, &formulas};
    // The option order here is the session's, not the paper's, and it names an option that q1 does
    // not have. The first option of the paper is ticked, and both marks are on.
    kiv::engine::QuestionState st{"q1", {"q1-o2", "missing", "q1-o1"}, {"q1-o1"}, 0, true, true};
    kiv::player::testing::TestPage page([&] {
        return QuestionView({paper.questions[0], st, 4, 12, ctx, &player_texts(Lang::English), {}, {}, {}});
    });
    const std::string html = page.page.html();
    // Index 4 is shown as question 5, while the radio group's name keeps the index: q-4.
    EXPECT_NE(html.find("Question 5 of 12"), std::string::npos);
    EXPECT_NE(html.find("name=\"q-4\""), std::string::npos);
    // One right option gives radio buttons.
    EXPECT_NE(html.find("type=\"radio\""), std::string::npos);
    // The second code block takes the tokens of ordinal 1; the first has none.
    EXPECT_NE(html.find("<span class=\"tok-string\">two</span>"), std::string::npos) << html;
    EXPECT_NE(html.find("<span class=\"tok-plain\">one</span>"), std::string::npos);
    // An id the question lacks is skipped and the positions are not shifted.
    EXPECT_NE(html.find(">A</span>"), std::string::npos);
    // q1-o2 has place 0 (A), the missing id keeps place 1 (B) without being drawn, and q1-o1 has
    // place 2 (C).
    EXPECT_EQ(html.find(">B</span>"), std::string::npos);
    EXPECT_NE(html.find(">C</span>"), std::string::npos);
    EXPECT_NE(html.find("class=\"flag on\""), std::string::npos);
    EXPECT_NE(html.find("aria-pressed=\"true\""), std::string::npos);
    EXPECT_NE(html.find("class=\"report on\""), std::string::npos);
    // Picture syntax with an mp3 becomes an audio player. The media map is empty, so the source is
    // empty too.
    EXPECT_NE(html.find("<audio aria-label=\"Sound\" controls=\"\" src=\"\">"), std::string::npos) << html;
    // Without the answer count the text names only the kind; the copy with the count turned on
    // adds how many to tick.
    EXPECT_EQ(answer_kind_text(paper.questions[1], paper, player_texts(Lang::French)), "Plusieurs réponses");
    kiv::format::Paper counted = paper;
    counted.show_answer_count = true;
    EXPECT_EQ(answer_kind_text(paper.questions[1], counted, player_texts(Lang::French)),
              "Plusieurs réponses · 2 à cocher");
}

// Name computations skip MathML: a control labelled by a formula alone would
// have no name. Its source is spoken instead; what shows is unchanged.
TEST(QuestionView, FormulaOnlyOptionsAreNamedByTheirSource) {
    const kiv::format::Paper paper = kiv::format::parse_paper(
                                         "---\ntitle: T\n---\n\n## Q q1\nWhich?\n\n- [x] $x^2$\n- [ ] $a<b$\n"
                                         "- [ ] twice $x^2$\n")
                                         .paper;
    const MediaMap media;
    // Only x^2 has MathML; a<b is left out on purpose to show the fallback.
    const kiv::math::FormulaMap formulas = kiv::math::formula_map(std::vector<kiv::format::RenderedFormula>{
        {false, "x^2", "<math><msup><mi>x</mi><mn>2</mn></msup></math>"}});
    const QuestionContext ctx{&paper, &media, nullptr, &formulas};
    const kiv::engine::QuestionState st{"q1", {"q1-o1", "q1-o2", "q1-o3"}, {}, 0, false, false};
    kiv::player::testing::TestPage page([&] {
        return QuestionView({paper.questions[0], st, 0, 1, ctx, &player_texts(Lang::English), {}, {}, {}});
    });
    const std::string html = page.page.html();
    // The source is there for screen readers alone, and the MathML is hidden from them, so the
    // formula is not announced twice.
    const std::string spoken_math =
        "<span class=\"formula\"><span class=\"sr-only\">x^2</span>"
        "<span aria-hidden=\"true\"><math><msup><mi>x</mi><mn>2</mn></msup></math>"
        "</span></span>";
    const std::string cases[] = {
        {spoken_math},                                       // MathML: source beside it
        {"<code class=\"formula-source\">$a&lt;b$</code>"},  // no MathML: the source shows
        {"twice " + spoken_math},                            // words and a formula
    };
    // The search only moves forward, so the options must also come in this order.
    std::size_t at = 0;
    for (const std::string& option_text : cases) {
        // Each option's label holds its control and the text that names it.
        at = html.find("<label", at);
        // Stops here when a label is missing: substr would throw on a start of npos.
        ASSERT_NE(at, std::string::npos) << html;
        const std::size_t end = html.find("</label>", at);
        const std::string row = html.substr(at, end - at);
        EXPECT_NE(row.find("<input"), std::string::npos) << row;
        EXPECT_NE(row.find("<span class=\"option-text\">" + option_text + "</span>"), std::string::npos)
            << row;
        // Goes on from the closing tag, which does not itself match "<label".
        at = end;
    }
    // Where no control is named by it (the correction's rows), the MathML stays.
    EXPECT_EQ(render_rich_inline("$x^2$", formulas), "<math><msup><mi>x</mi><mn>2</mn></msup></math>");
}

TEST(ExamView, MergedFormulasLeaveTheExamsUntouched) {
    // No exam formulas and no answer files is a valid call and gives an empty map.
    EXPECT_TRUE(merge_answer_formulas(nullptr, {}).empty());
    const kiv::format::FormulaTable table = {{false, "y", "<math><mi>y</mi></math>"}};
    kiv::math::FormulaMap exam = kiv::math::formula_map(
        std::vector<kiv::format::RenderedFormula>{{false, "x", "<math><mi>x</mi></math>"}});
    // Of the three files one counts: the readable table adds y. The two stray bytes are skipped
    // without an error, and the picture is no formula table.
    const auto merged =
        merge_answer_formulas(&exam, {{"formulas.mathml", kiv::format::write_formula_table(table)},
                                      {"formulas.mathml", {1, 2}},  // unreadable: ignored
                                      {"media/a.png", {}}});
    // x from the exam and y from the answers; the exam's own map still holds x alone.
    EXPECT_EQ(merged.size(), 2u);
    EXPECT_EQ(exam.size(), 1u);
}

}  // namespace
