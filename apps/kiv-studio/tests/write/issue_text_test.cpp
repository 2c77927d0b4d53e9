// The validator's findings as the studio words them, on the validator's own
// messages so that a reworded tip in the validator shows here.
#include <gtest/gtest.h>

#include <algorithm>

#include "kiv/lint/lint.hpp"
#include "write/issue_text.hpp"

namespace {

using namespace kiv;
using studio::Wording;

// Turns validator findings into the studio's sentences and checks the message, the place, the
// counts and the guide path separately. findings() runs lint_paper on a paper full of gaps, and
// finding() picks one result by its code, so the expected sentences start from the validator's
// real messages. These two tables pass in the field names that the tips must mention, while the
// Wording argument settles the language of the message and its quote marks.
const studio::HintTexts english{"Rule to remember", "Where to revise", "Level", "Title of the paper",
                                "Settings"};
const studio::HintTexts french{"Règle à retenir", "Où réviser", "Niveau", "Titre du sujet", "Réglages"};

// A paper without title whose one question has no mark, no rule, no course,
// no level.
const std::vector<format::Diagnostic>& findings() {
    // The lambda runs once and its result lives until the program ends, so the references handed
    // out by finding() stay valid.
    static const auto all = [] {
        format::Paper p;
        p.themes = {{"t", "Theme", "", ""}};
        format::Question q;
        q.id = "q1";
        q.theme_id = "t";
        q.blocks = {format::TextBlock{"Which one?"}};
        // Neither option is marked correct, which is what raises NO_CORRECT_OPTION.
        q.options = {{"q1-o1", "a", "", false}, {"q1-o2", "b", "", false}};
        p.questions = {q};
        return lint::lint_paper(p);
    }();
    return all;
}

// Returns the first finding with this code. The code must be one that the paper above raises.
const format::Diagnostic& finding(std::string_view code) {
    const auto& all = findings();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& d) { return d.code == code; });
    EXPECT_NE(it, all.end()) << code;
    return *it;
}

// Only the tip at the end of a message is reworded; the part that states the problem is kept. The
// first case names a control in plain words and takes nothing from the tables.
TEST(IssueMessage, TipsNameTheEditorsFields) {
    const struct {
        const char* code;
        const char* en;
        const char* fr;
    } cases[] = {
        {"NO_CORRECT_OPTION", "No option is marked correct: tick the circle or box beside the right answer.",
         "Aucune réponse n'est marquée juste : cochez le rond ou la case de la bonne réponse."},
        {"NO_RULE", "No rule to remember: fill in “Rule to remember”.",
         "Aucune règle à retenir : remplissez « Règle à retenir »."},
        {"NO_COURSE_REF",
         "Nowhere to revise: fill in “Where to revise” under the question, or the theme's in Settings.",
         "Rien pour réviser : remplissez « Où réviser » sous la question, ou celui du thème dans Réglages."},
        {"LEVEL_MISSING", "1 question has no level: choose one in “Level”.",
         "1 question sans niveau : choisissez-le dans « Niveau »."},
        {"NO_TITLE", "The paper has no title: fill in “Title of the paper” in Settings.",
         "Le sujet n'a pas de titre : remplissez « Titre du sujet » dans Réglages."},
    };
    // Each finding holds its English and its French message, so one lookup serves both checks.
    for (const auto& c : cases) {
        EXPECT_EQ(studio::issue_message_text(finding(c.code), Wording::English, english), c.en);
        EXPECT_EQ(studio::issue_message_text(finding(c.code), Wording::French, french), c.fr);
    }
}

// The wording asked for decides the quote marks even when the text itself falls back to English.
TEST(IssueMessage, EnglishMessageWhenTheFrenchIsEmpty) {
    format::Diagnostic d = finding("NO_RULE");
    d.fr.clear();
    // The French tips are not in it: the English tip stays, quoted the French way.
    EXPECT_EQ(studio::issue_message_text(d, Wording::French, french), "No rule to remember: add « RULE: ».");
}

TEST(QuoteCodeSpans, PairsAndUnclosed) {
    EXPECT_EQ(studio::quote_code_spans("no ticks", Wording::English), "no ticks");
    // Backquotes are taken in turn as opening and closing marks, so the two spans pair up
    // separately and the text between them stays unquoted.
    EXPECT_EQ(studio::quote_code_spans("use `a` and `b`.", Wording::English), "use “a” and “b”.");
    EXPECT_EQ(studio::quote_code_spans("use `a` and `b`.", Wording::French), "use « a » and « b ».");
    // A span left open is closed at the end of the text, so every opening quote gets its partner.
    EXPECT_EQ(studio::quote_code_spans("open `rest", Wording::English), "open “rest”");
    // Two backquotes side by side are an empty span and give an empty pair of quotes.
    EXPECT_EQ(studio::quote_code_spans("``", Wording::English), "“”");
}

// The nouns come from the PlaceTexts passed in, while the wording sets the punctuation: French
// puts a space before the colon. Each result ends in a space, so a message can follow directly.
TEST(IssuePlace, EveryLocationInBothLanguages) {
    const studio::PlaceTexts en{"paper", "line", "question", "theme"};
    const studio::PlaceTexts fr{"sujet", "ligne", "question", "thème"};
    // Makes a finding with nothing but a location, since the place must not depend on the message
    // or the code.
    const auto at = [](format::DiagnosticLocation l) {
        format::Diagnostic d;
        d.location = std::move(l);
        return d;
    };
    EXPECT_EQ(studio::issue_place_text(at(format::Nowhere{}), Wording::English, en), "paper: ");
    EXPECT_EQ(studio::issue_place_text(at(format::Nowhere{}), Wording::French, fr), "sujet : ");
    EXPECT_EQ(studio::issue_place_text(at(format::AtLine{12}), Wording::English, en), "line 12: ");
    EXPECT_EQ(studio::issue_place_text(at(format::AtLine{12}), Wording::French, fr), "ligne 12 : ");
    EXPECT_EQ(studio::issue_place_text(at(format::AtQuestion{"q-7"}), Wording::English, en),
              "question q-7: ");
    EXPECT_EQ(studio::issue_place_text(at(format::AtTheme{"algebra"}), Wording::French, fr),
              "thème algebra : ");
}

// Only errors and warnings are counted, so three infos still read as no error and no warning. Zero
// is written as a word, and the noun takes its plural from 2 on.
TEST(IssueCounts, ErrorsAndWarningsInWords) {
    using format::Severity;
    // Gives one otherwise blank finding per severity listed.
    const auto of = [](std::initializer_list<Severity> s) {
        std::vector<format::Diagnostic> v;
        for (auto x : s) {
            v.emplace_back();
            v.back().severity = x;
        }
        return v;
    };
    EXPECT_EQ(studio::issue_counts_text(of({}), Wording::English), "No error, no warning");
    EXPECT_EQ(studio::issue_counts_text(of({}), Wording::French), "Aucune erreur, aucun avertissement");
    EXPECT_EQ(studio::issue_counts_text(of({Severity::Warning, Severity::Warning}), Wording::English),
              "No error, 2 warnings");
    EXPECT_EQ(studio::issue_counts_text(of({Severity::Error, Severity::Info}), Wording::English),
              "1 error, no warning");
    EXPECT_EQ(
        studio::issue_counts_text(of({Severity::Info, Severity::Info, Severity::Info}), Wording::English),
        "No error, no warning");
    EXPECT_EQ(
        studio::issue_counts_text(of({Severity::Error, Severity::Error, Severity::Warning}), Wording::French),
        "2 erreurs, 1 avertissement");
}

// A code with a guide entry becomes an anchor in lower case with hyphens, so LENGTH_RANK_BIAS
// leads to #length-rank-bias, and English has its own guide path. The other codes share one rules
// page for both languages.
TEST(RulesGuide, GuideCodesGetTheirAnchor) {
    EXPECT_EQ(studio::rules_guide_path("LENGTH_RANK_BIAS", Wording::French),
              "/kivalde/guide/#length-rank-bias");
    EXPECT_EQ(studio::rules_guide_path("NO_COURSE_REF", Wording::English),
              "/kivalde/en/guide/#no-course-ref");
    EXPECT_EQ(studio::rules_guide_path("NO_TITLE", Wording::English), "/kivalde/rules/");
    EXPECT_EQ(studio::rules_guide_path("NO_TITLE", Wording::French), "/kivalde/rules/");
    EXPECT_EQ(studio::rules_guide_path("no_rule", Wording::English), "/kivalde/rules/");  // case counts
}

}  // namespace
