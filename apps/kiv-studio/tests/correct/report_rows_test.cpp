// The class report's rows: markup, keys, and what their buttons send.
#include <gtest/gtest.h>

#include <kiv/format/reader.hpp>

#include "correct/report_rows.hpp"
#include "node_walk.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio::testing;
using studio::PlainPiece;
using studio::ReportAction;

const studio::Texts& en() {
    return studio::texts_for(studio::Lang::En);
}
const studio::Texts& fr() {
    return studio::texts_for(studio::Lang::Fr);
}

// Stands in for the page's owner and keeps the actions in the order the buttons send them.
struct Recorder {
    std::vector<ReportAction> actions;
    studio::ReportCallback callback() {
        // The callback holds a pointer to this recorder, so the recorder must outlive the rows
        // built with it and must not be moved before the clicks.
        return [this](const ReportAction& a) { actions.push_back(a); };
    }
};

// Does no bounds check, so callers assert the number of choices first.
std::vector<std::string> ids(const std::vector<studio::AcceptChoice>& choices, std::size_t i) {
    return choices[i].option_ids;
}

std::string option_text(const studio::AcceptChoice& c) {
    // std::get throws if the option is held as plain text, so this helper also checks that options
    // arrive as markup.
    return std::get<studio::HtmlPiece>(c.option).markup.markup().str();
}

TEST(FewQuestionsNotes, OneOrTwoCountedQuestionsOnly) {
    std::vector<analysis::ThemeStats> themes(4);
    const char* titles[] = {"None", "One", "Two", "Three"};
    for (std::size_t i = 0; i < 4; ++i) {
        themes[i].title = titles[i];
        // The themes get 0, 1, 2 and 3 counted questions, which puts one theme just outside each
        // end of the range that earns a note.
        themes[i].counted_questions = i;
    }
    // Only One and Two get a line, in theme order. The noun must agree with the number: \"1
    // question\" but \"2 questions\".
    EXPECT_EQ(studio::few_questions_notes(themes, en().correct()[30]),
              (std::vector<std::string>{"One has only 1 question: its rate is not usable.",
                                        "Two has only 2 questions: its rate is not usable."}));
    EXPECT_EQ(studio::few_questions_notes(themes, fr().correct()[30])[1],
              "Two n'a que 2 questions : son taux n'est pas exploitable.");
    EXPECT_EQ(html(studio::few_questions_paragraphs({"a", "b"})),
              "<p class=\"muted\">a</p><p class=\"muted\">b</p>");
}

TEST(AcceptChoices, RivalFirstAndMultipleKeysKept) {
    const format::Paper p = format::parse_paper(
                                "---\ntitle: T\n---\n# THEME t\n"
                                "## Q one\nOne?\n- [x] A\n- [ ] B\n- [ ] C\n- [ ] D\n"
                                "## Q two\nTwo?\n- [x] A\n- [x] B\n- [ ] C\n- [ ] D\n")
                                .paper;
    const math::FormulaMap none;
    // The rival is the third option, C. It moves to the front and the others keep the paper's
    // order, giving C, B, D. A is left out because it is already right.
    const auto single = studio::accept_choices(p, none, "one", std::string("one-o3"));
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(option_text(single[0]), "C");
    EXPECT_EQ(option_text(single[1]), "B");
    EXPECT_EQ(option_text(single[2]), "D");
    EXPECT_EQ(ids(single, 0), std::vector<std::string>{"one-o3"});
    EXPECT_EQ(ids(single, 2), std::vector<std::string>{"one-o4"});

    // With two right answers, a choice keeps the whole key and adds one wrong option: o1 and o2
    // stay, then o3 or o4 joins them. Without a rival the paper's order stands.
    const auto multiple = studio::accept_choices(p, none, "two", std::nullopt);
    ASSERT_EQ(multiple.size(), 2u);
    EXPECT_EQ(ids(multiple, 0), (std::vector<std::string>{"two-o1", "two-o2", "two-o3"}));
    EXPECT_EQ(ids(multiple, 1), (std::vector<std::string>{"two-o1", "two-o2", "two-o4"}));

    EXPECT_TRUE(studio::accept_choices(p, none, "gone", std::nullopt).empty());
    // A rival id that matches no option is ignored, and the three wrong options are still offered.
    EXPECT_EQ(studio::accept_choices(p, none, "one", std::string("no-such")).size(), 3u);

    // Stable beyond the insertion-sort sizes too.
    std::vector<format::AnswerOption> many(30);
    std::vector<const format::AnswerOption*> order;
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].id = "o" + std::to_string(i);
        // The pointers stay valid because the vector got its full size up front and does not grow
        // in this loop.
        order.push_back(&many[i]);
    }
    studio::order_accept_choices(order, std::string("o25"));
    EXPECT_EQ(order[0]->id, "o25");
    // With o25 in front, the ones before it shift by one place: position 1 holds o0 and position
    // 25 holds o24. From position 26 on, index and id agree again.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i]->id, "o" + std::to_string(i <= 25 ? i - 1 : i));
}

TEST(ReportRows, ReteachConfusionAndAnomalyItems) {
    // The second value is an optional warning. When present it becomes a notice inside the same
    // list item; when absent no empty paragraph is left behind.
    EXPECT_EQ(
        html(studio::reteach_items({{"Maths: 40 % success", std::nullopt}, {"Code", std::string("Check")}})),
        "<li>Maths: 40 % success</li><li>Code<p class=\"notice warn\">Check</p></li>");
    // The middle piece is vouched markup, so its tag must come through unescaped and wrapped in
    // the quoted span, while the plain pieces around it get no wrapper.
    const studio::TextPieces line{
        PlainPiece{"40 % chose «"},
        studio::HtmlPiece{ui::SafeMarkup::vouched("<em>x</em>", ui::MarkupSource::OwnMarkup)},
        PlainPiece{"»"}};
    EXPECT_EQ(html(studio::confusion_items({line})),
              "<li>40 % chose «<span class=\"quoted\"><em>x</em></span>»</li>");
    EXPECT_EQ(html(studio::anomaly_items({"Ana <b>"})), "<li>Ana &lt;b&gt;</li>");
    // Two equal lines need different keys, so the position serves as the key and not the text.
    const auto items = studio::anomaly_items({"a", "a"});
    EXPECT_EQ(items[0].data().key.str(), "0");
    EXPECT_EQ(items[1].data().key.str(), "1");
}

TEST(ReportRows, DecisionLinesAreKeyedByQuestionAndUndo) {
    Recorder r;
    const auto items = studio::decision_items(
        {{"q7", {PlainPiece{"Q7 neutralized"}}}, {"q2", {PlainPiece{"Q2"}}}}, fr(), r.callback());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].data().key.str(), "q7");
    EXPECT_EQ(items[1].data().key.str(), "q2");
    const std::string text = html(items);
    EXPECT_NE(text.find("class=\"decision\""), std::string::npos);
    EXPECT_NE(text.find("Annuler"), std::string::npos);
    // The items were given as q7 then q2 and the undo actions must come back in that order, each
    // carrying its own question id.
    click_all(items);
    EXPECT_EQ(r.actions, (std::vector<ReportAction>{studio::Undo{"q7"}, studio::Undo{"q2"}}));
}

TEST(ReportRows, KeyToCheckAlertsOfferNeutralizeThenAccept) {
    Recorder r;
    const auto choice = [](const char* text, std::vector<std::string> ids) {
        return studio::AcceptChoice{studio::HtmlPiece{ui::SafeMarkup::escaped(text)}, std::move(ids)};
    };
    // Three shapes of alert: a question with options to accept, a remark with a hover hint but no
    // question, and a question with nothing to accept.
    const std::vector<studio::AlertItem> alerts = {
        {{PlainPiece{"key to check"}},
         std::string("q2"),
         {choice("C", {"q2-o3"}), choice("B", {"q2-o2"})},
         std::nullopt},
        {{PlainPiece{"separates poorly"}}, std::nullopt, {}, std::string(en().correct()[21])},
        {{PlainPiece{"only right options"}}, std::string("q5"), {}, std::nullopt},
    };
    const auto items = studio::alert_items(alerts, en(), r.callback());
    ASSERT_EQ(items.size(), 3u);
    const std::string first = html({items[0]});
    EXPECT_EQ(first.find("title="), std::string::npos);
    EXPECT_NE(first.find("<div class=\"key-choices\"><p class=\"muted\">Neutralize takes"),
              std::string::npos);
    EXPECT_NE(first.find("<button type=\"button\" class=\"small\">Neutralize</button>"), std::string::npos);
    EXPECT_NE(first.find("Accept «<span class=\"quoted\">C</span>»"), std::string::npos);
    // The buttons follow the order of the choices as given, C before B, so the rival placed first
    // by accept_choices stays first on the page.
    EXPECT_LT(first.find("quoted\">C<"), first.find("quoted\">B<"));
    const std::string second = html({items[1]});
    EXPECT_NE(second.find("title=\"D, from -1 to 1"), std::string::npos);
    EXPECT_EQ(second.find("key-choices"), std::string::npos);

    click_all(items);
    // Three alerts give four actions: neutralize and two accepts for q2, none for the alert
    // without a question, and a lone neutralize for q5.
    const std::vector<ReportAction> expected = {
        studio::Decide{analysis::neutralise_decision("q2")},
        studio::Decide{{"q2", analysis::Accept{{"q2-o3"}}}},
        studio::Decide{{"q2", analysis::Accept{{"q2-o2"}}}},
        studio::Decide{analysis::neutralise_decision("q5")},
    };
    EXPECT_EQ(r.actions, expected);
}

TEST(ReportRows, MarksRowsKeyedByReceiptWithSheetAndTimeline) {
    Recorder r;
    // The time is the third field but the last data column, after the four counts. Both students
    // are called Ana, so only the receipt can tell the rows apart.
    const std::vector<studio::MarksRow> rows = {
        {"Ana", "12.5", "3 min 05 s", 5, 0, 2, 1, "AAAAA-11111"},
        {"Ana", "8.0", "45 s", 3, 1, 3, 1, "BBBBB-22222"},
    };
    const auto trs = studio::marks_rows(rows, en(), r.callback());
    ASSERT_EQ(trs.size(), 2u);
    EXPECT_EQ(trs[0].data().key.str(), "AAAAA-11111");
    EXPECT_EQ(trs[1].data().key.str(), "BBBBB-22222");
    const std::string text = html({trs[0]});
    // Position 0 means the row must begin with exactly this markup. The plain tr tag also shows
    // that the key is not written into the HTML.
    EXPECT_EQ(text.find("<tr><th scope=\"row\">Ana</th><td class=\"num\">12.5</td><td class=\"num\">5</td>"
                        "<td class=\"num\">0</td><td class=\"num\">2</td><td class=\"num\">1</td>"
                        "<td class=\"num\">3 min 05 s</td><td class=\"row-actions\">"),
              0u)
        << text;
    EXPECT_NE(text.find("Sheet"), std::string::npos);
    EXPECT_NE(text.find("Timeline"), std::string::npos);
    click_all(trs);
    // Within a row the sheet button comes before the timeline one, and both send the receipt, so
    // the right Ana is opened.
    EXPECT_EQ(r.actions, (std::vector<ReportAction>{
                             studio::OpenSheet{"AAAAA-11111"}, studio::OpenTimeline{"AAAAA-11111"},
                             studio::OpenSheet{"BBBBB-22222"}, studio::OpenTimeline{"BBBBB-22222"}}));
}

}  // namespace
