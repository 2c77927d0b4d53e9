/*
 * Checks the findings that kiv::lint::lint_paper returns for small papers built in memory: their
 * codes, order, severities, locations and exact English and French texts. The usual start is a
 * paper that yields nothing but the DURATION note; a test then changes a field or two and compares
 * what comes back, through small filters that reduce the list to codes, drop DURATION or keep one
 * code. A large table covers the wording of the rules, and the later tests pin limits, rounding
 * and the order of the passes. Papers are local to their test, so tests share no state, but they
 * do share the builders: changing the clean question moves expected values in many places.
 */
#include "kiv/lint/lint.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kiv::format::AnswerOption;
using kiv::format::Diagnostic;
using kiv::format::Paper;
using kiv::format::Question;
using kiv::format::Severity;
using Codes = std::vector<std::string>;

// Builds a question meant to pass the per-question rules: a stem that ends in a question mark,
// three distinct short options with one marked correct, an explanation on each, a rule and level
// 3. The time per question is left at its default, which the duration figures below count as 20 s.
Question clean_question(std::string id, std::string theme = "t") {
    Question q;
    // Copied rather than moved, because the id is still needed below to build the option ids.
    q.id = id;
    q.theme_id = std::move(theme);
    q.blocks.push_back(kiv::format::TextBlock{"Which city is the capital of France?"});
    // Paris against Lyon and Nice keeps the correct answer at 5 characters to 4, a ratio of 1.25,
    // under the limit of the length rule. Longer replacement texts could set off LENGTH_BIAS in
    // tests that expect no finding.
    q.options = {AnswerOption{id + "-o1", "Paris", "Yes.", true},
                 AnswerOption{id + "-o2", "Lyon", "No.", false},
                 AnswerOption{id + "-o3", "Nice", "No.", false}};
    q.rule = "Capitals.";
    // Level 3 counts as applying, so a clean paper has no recall share and no shortage of the
    // higher levels.
    q.level = 3;
    return q;
}

// A paper on which only the DURATION note fires.
Paper clean_paper(std::size_t questions = 3) {
    Paper p;
    p.title = "Geography";
    // The theme id matches the default theme of clean_question, and the filled course field spares
    // the questions a REVIEW reference. With fewer than 3 questions the paper is no longer clean:
    // THIN_THEME joins DURATION.
    p.themes.push_back({"t", "Towns", "Chapter 2", ""});
    // Numbering starts at 1, so questions[0] has the id q1. The expected locations below rely on
    // this shift.
    for (std::size_t i = 1; i <= questions; ++i)
        p.questions.push_back(clean_question("q" + std::to_string(i)));
    return p;
}

// Keeps order and repeats, so a comparison with a Codes list also checks the sequence of the
// findings and how often a code occurs.
Codes codes(const std::vector<Diagnostic>& list) {
    Codes out;
    for (const auto& d : list) out.push_back(d.code);
    return out;
}

// Drops the DURATION note, which is present whenever the paper has questions, so that the expected
// lists name just the rules under test.
Codes without_duration(const std::vector<Diagnostic>& list) {
    Codes out;
    for (const auto& d : list)
        if (d.code != "DURATION") out.push_back(d.code);
    return out;
}

// The baseline for the other tests: if a new rule fires on the clean paper, this test fails first
// and the cause is the builder or the rule, not the change made in some other case.
TEST(LintPaper, CleanPaperOnlyHasItsDuration) {
    const auto list = kiv::lint::lint_paper(clean_paper());
    ASSERT_EQ(codes(list), (Codes{"DURATION"}));
    EXPECT_EQ(list[0].severity, Severity::Info);
    EXPECT_EQ(list[0].en, "3 questions, about 2 min including a 20 % margin.");  // 3 x 20 s x 6/5 = 72 s
    EXPECT_EQ(list[0].fr, "3 questions, environ 2 min, marge de 20 % comprise.");
}

// One row of the rule table: the change that makes the clean paper break a rule, and the finding
// expected in return. Other codes may appear beside it, since the test looks up this code alone.
struct RuleCase {
    const char* code;
    // Edits a fresh clean paper in place, so a row can't be affected by the rows before it.
    std::function<void(Paper&)> change;
    const char* en;
    const char* fr;
    // Compared as a whole variant, so both the kind of place (question, line, theme or none) and
    // its value must match.
    kiv::format::DiagnosticLocation at;
};

// Runs the table of rules. A code has two rows where its wording changes with a count, such as 1
// option against 2 options, because the singular and plural sentences differ in both languages.
TEST(LintPaper, EachRuleWithItsMessages) {
    using kiv::format::AtLine;
    using kiv::format::AtQuestion;
    using kiv::format::AtTheme;
    using kiv::format::Nowhere;
    // The usual location. For the duplicate id it fits as well: the second question was renamed to
    // q1, so the finding carries that same id.
    const auto q1 = AtQuestion{"q1"};
    const RuleCase cases[] = {
        {"NO_TITLE", [](Paper& p) { p.title = " \t"; }, "The paper has no title: add `title:` to the header.",
         "Le sujet n'a pas de titre : ajoutez `title:` dans l'en-tête.", Nowhere{}},
        {"DUPLICATE_QUESTION_ID", [](Paper& p) { p.questions[1].id = "q1"; },
         "This id is already used: ids are never reused, even after a deletion.",
         "Cet identifiant est déjà utilisé : un identifiant ne se réutilise jamais, même après une "
         "suppression.",
         q1},
        {"QUESTION_WITHOUT_ID",
         [](Paper& p) {
             // Without an id the finding can't point to a question, so it falls back to the source
             // line. The line must be set here, or the location would be Nowhere.
             p.questions[0].id = "";
             p.questions[0].source_line = 12;
         },
         "The question has no id: expected `## Q id | level 3 | 20s`.",
         "La question n'a pas d'identifiant : forme attendue `## Q id | level 3 | 20s`.", AtLine{12}},
        {"EMPTY_STATEMENT",
         [](Paper& p) {
             // A code block alone does not count as a statement: the rule wants text.
             p.questions[0].blocks = {kiv::format::CodeBlock{"c", {}, "x"}};
         },
         "The question has no statement.", "La question n'a pas d'énoncé.", q1},
        {"QUESTION_WITHOUT_THEME", [](Paper& p) { p.questions[0].theme_id = ""; },
         "The question comes before any `# THEME`: declare a theme first.",
         "La question précède tout `# THEME` : déclarez d'abord un thème.", q1},
        {"UNKNOWN_THEME", [](Paper& p) { p.questions[0].theme_id = "T"; }, "Theme `T` is not declared.",
         "Le thème `T` n'est pas déclaré.", q1},
        {"EMPTY_OPTION", [](Paper& p) { p.questions[0].options[1].text = "  "; }, "Option B has no text.",
         "La réponse B n'a pas de texte.", q1},
        {"NO_CORRECT_OPTION", [](Paper& p) { p.questions[0].options[0].correct = false; },
         "No option is marked correct: mark it with `[x]`.",
         "Aucune réponse n'est marquée juste : marquez la bonne avec `[x]`.", q1},
        {"ALL_OPTIONS_CORRECT",
         [](Paper& p) {
             // All three options become correct, which is reported as its own error instead of as
             // three correct options.
             for (auto& o : p.questions[0].options) o.correct = true;
         },
         "Every option is correct: nothing is left to tell apart.",
         "Toutes les réponses sont justes : il ne reste rien à distinguer.", q1},
        {"MULTIPLE_CORRECT_OPTIONS", [](Paper& p) { p.questions[0].options[1].correct = true; },
         "2 correct options: the student is told to tick several boxes.",
         "2 bonnes réponses : le candidat est invité à cocher plusieurs cases.", q1},
        {"ANSWER_COUNT_MISMATCH", [](Paper& p) { p.questions[0].answers = 3; },
         "`answers 3` is announced but 1 option is marked correct.",
         "`answers 3` est annoncé mais 1 réponse est marquée juste.", q1},
        {"ANSWER_COUNT_MISMATCH",
         [](Paper& p) {
             // Two marked options against an announced 1 give the plural sentence. The row before
             // it announces 3 with one marked option and gives the singular one.
             p.questions[0].options[1].correct = true;
             p.questions[0].answers = 1;
         },
         "`answers 1` is announced but 2 options are marked correct.",
         "`answers 1` est annoncé mais 2 réponses sont marquées justes.", q1},
        {"DUPLICATE_OPTION", [](Paper& p) { p.questions[0].options[2].text = " LYON "; },
         "Two options read `LYON`.", "Deux réponses disent `LYON`.", q1},
        {"TOO_MANY_OPTIONS",
         [](Paper& p) {
             // Two more options take the question from 3 to 5, past the limit of 4. Their texts
             // differ from the others, so they are not duplicates.
             p.questions[0].options.push_back({"", "Lille", "No.", false});
             p.questions[0].options.push_back({"", "Brest", "No.", false});
         },
         "5 options: past 4, reading costs more than choosing and the extra option is usually a distractor "
         "nobody picks.",
         "5 réponses : au-delà de 4, lire coûte plus que choisir et la réponse en trop est souvent un "
         "distracteur que "
         "personne ne choisit.",
         q1},
        {"META_OPTION", [](Paper& p) { p.questions[0].options[2].text = "  All of the above. "; },
         "`All of the above.` can be guessed by partial elimination and hides which distractor misled.",
         "`All of the above.` se devine par élimination partielle et cache quel distracteur a trompé.", q1},
        {"TOO_FEW_OPTIONS", [](Paper& p) { p.questions[0].options.resize(1); },
         "A question needs at least 2 options.", "Une question demande au moins 2 réponses.", q1},
        {"NEGATIVE_STEM",
         [](Paper& p) { p.questions[0].blocks = {kiv::format::TextBlock{"Which city is not a capital?"}}; },
         "The question asks for an exception (`not`) without emphasis: write it in capitals or bold so "
         "nobody "
         "misreads it.",
         "La question demande une exception (`not`) sans la mettre en valeur : écrivez-la en capitales ou en "
         "gras pour "
         "que personne ne la lise de travers.",
         q1},
        {"MISSING_QUESTION",
         [](Paper& p) { p.questions[0].blocks = {kiv::format::TextBlock{"Pick the capital."}}; },
         "The statement never asks anything: add the sentence that says what is asked.",
         "L'énoncé ne pose aucune question : ajoutez la phrase qui dit ce qui est demandé.", q1},
        {"VAGUE_STEM",
         [](Paper& p) {
             // The stem does not say what is asked, and one option speaks of compiling while the
             // other two do not. It takes this mix to raise the finding; options that all speak of
             // compiling leave it out.
             p.questions[0].blocks = {kiv::format::TextBlock{"int x = 3;\nWhat happens?"}};
             p.questions[0].options[1].text = "It does not compile";
         },
         "Some options are about compiling, others about running: say which one is asked, for example \"Does "
         "this "
         "compile, and what does it print?\".",
         "Certaines réponses portent sur la compilation, d'autres sur l'exécution : précisez ce qui est "
         "demandé, par "
         "exemple « Ce code compile-t-il, et qu'affiche-t-il ? ».",
         q1},
        {"MEDIA_WITHOUT_ALT",
         [](Paper& p) {
             // An alternative made of blanks counts as missing. The message quotes the path of the
             // media, so the author can find the block.
             p.questions[0].blocks.push_back(kiv::format::MediaBlock{"media/a.png", "  ", {}});
         },
         "`media/a.png` has no text alternative: describe it in `![...]` for students who cannot see or hear "
         "it.",
         "`media/a.png` n'a pas de texte alternatif : décrivez-le dans `![...]` pour les candidats qui ne "
         "peuvent ni "
         "le voir ni l'entendre.",
         q1},
        {"TOO_LONG", [](Paper& p) { p.questions[0].seconds = 91 * 50; },
         "About 92 min: past 90 min, remove questions rather than lengthen the session.",
         "Environ 92 min : au-delà de 90 min, retirez des questions plutôt que d'allonger l'épreuve.",
         Nowhere{}},
        {"DURATION_MISMATCH", [](Paper& p) { p.duration = 1; },
         "The header announces 1 min, the questions need about 2.",
         "L'en-tête annonce 1 min, les questions en demandent environ 2.", Nowhere{}},
        {"LEVEL_MISSING", [](Paper& p) { p.questions[0].level = 0; },
         "1 question has no level: add `level 1` to `level 5`.",
         "1 question sans niveau : ajoutez de `level 1` à `level 5`.", Nowhere{}},
        {"LEVEL_MISSING",
         [](Paper& p) {
             // Questions without a level are gathered into one finding for the paper, with their
             // number in the text, which is why the location is Nowhere and not a question.
             p.questions[0].level = 0;
             p.questions[2].level = 0;
         },
         "2 questions have no level: add `level 1` to `level 5`.",
         "2 questions sans niveau : ajoutez de `level 1` à `level 5`.", Nowhere{}},
        {"DURATION", [](Paper& p) { p.questions.resize(1); },
         "1 question, about 1 min including a 20 % margin.",
         "1 question, environ 1 min, marge de 20 % comprise.", Nowhere{}},
        {"TOO_MUCH_RECALL", [](Paper& p) { p.questions[0].level = 1; },
         "33 % of the questions are recall (level 1): the paper mostly measures vocabulary.",
         "33 % des questions sont de la restitution (niveau 1) : le sujet mesure surtout du vocabulaire.",
         Nowhere{}},
        {"NOT_ENOUGH_APPLY",
         [](Paper& p) {
             // One question of three stays at level 3, which is less than half. Level 2 is used
             // rather than 1 so that the recall rule stays out of it.
             p.questions[0].level = 2;
             p.questions[1].level = 2;
         },
         "Fewer than half the questions ask to apply, analyse or evaluate (levels 3 to 5).",
         "Moins de la moitié des questions demandent d'appliquer, d'analyser ou d'évaluer (niveaux 3 à 5).",
         Nowhere{}},
        {"EMPTY_THEME",
         [](Paper& p) {
             // The id T differs from t by case alone, so the three questions of t do not count for
             // it and the theme is empty.
             p.themes.push_back({"T", "Other", "c", ""});
         },
         "The theme is declared but has no question.",
         "Le thème est déclaré mais ne contient aucune question.", AtTheme{"T"}},
        {"THIN_THEME", [](Paper& p) { p.questions.pop_back(); },
         "2 questions only: below 3, the theme's success rate means little.",
         "2 questions seulement : en dessous de 3, le taux de réussite du thème ne veut pas dire "
         "grand-chose.",
         AtTheme{"t"}},
        {"THIN_THEME", [](Paper& p) { p.questions.resize(1); },
         "1 question only: below 3, the theme's success rate means little.",
         "1 question seulement : en dessous de 3, le taux de réussite du thème ne veut pas dire "
         "grand-chose.",
         AtTheme{"t"}},
        {"NO_EXPLANATION",
         [](Paper& p) {
             // Blank explanations count as missing. When all of them are missing this code is
             // used; when just some are, it is PARTIAL_EXPLANATION.
             for (auto& o : p.questions[0].options) o.explanation = " ";
         },
         "No option is explained: the student sees right or wrong without knowing why.",
         "Aucune réponse n'est expliquée : le candidat voit juste ou faux sans savoir pourquoi.", q1},
        {"PARTIAL_EXPLANATION",
         [](Paper& p) {
             // Both distractors lose their explanation while the correct option keeps its own, so
             // the finding is the partial one and its text uses the plural.
             p.questions[0].options[1].explanation = "";
             p.questions[0].options[2].explanation = "";
         },
         "2 options have no explanation: a student who ticks them learns nothing.",
         "2 réponses sans explication : le candidat qui les coche n'apprend rien.", q1},
        {"PARTIAL_EXPLANATION", [](Paper& p) { p.questions[0].options[2].explanation = ""; },
         "1 option has no explanation: a student who ticks it learns nothing.",
         "1 réponse sans explication : le candidat qui la coche n'apprend rien.", q1},
        {"NO_RULE", [](Paper& p) { p.questions[0].rule = "\n"; }, "No rule to remember: add `RULE:`.",
         "Aucune règle à retenir : ajoutez `RULE:`.", q1},
        {"NO_COURSE_REF",
         [](Paper& p) {
             // The blank course field leaves all three questions without a reference. The reviews
             // on the second and third answer for those two, so the code appears once, as the test
             // requires, and at q1.
             p.themes[0].course = " ";
             p.questions[1].review = "p. 3";
             p.questions[2].review = "p. 4";
         },
         "Nowhere to revise: add `COURSE:` to the theme or `REVIEW:` to the question.",
         "Rien pour réviser : ajoutez `COURSE:` au thème ou `REVIEW:` à la question.", q1},
        {"LENGTH_BIAS",
         [](Paper& p) {
             // 16 characters against a longest distractor of 10 give 1.6. The English text writes
             // it with a point, the French one with a comma.
             auto& o = p.questions[0].options;
             o[0].text = "0123456789abcdef";  // 16 characters
             o[1].text = "0123456789";
             o[2].text = "0123";
         },
         "The correct answer is 1.6 times longer than the longest distractor: length is the first clue "
         "students use. "
         "Move the justification to the explanation.",
         "La bonne réponse est 1,6 fois plus longue que le plus long distracteur : la longueur est le "
         "premier indice "
         "des candidats. Déplacez la justification dans l'explication.",
         q1},
    };
    // A failed ASSERT_EQ leaves the whole test, so the rows after it are not run; the EXPECT lines
    // let the loop go on. The code is streamed into the message to tell which row failed.
    for (const RuleCase& c : cases) {
        Paper p = clean_paper();
        c.change(p);
        const auto list = kiv::lint::lint_paper(p);
        const auto found =
            std::count_if(list.begin(), list.end(), [&](const Diagnostic& d) { return d.code == c.code; });
        // Has to come before the search below: with no match, find_if would return end(), which
        // must not be dereferenced. Asking for exactly 1 also catches a rule that reports the same
        // thing twice.
        ASSERT_EQ(found, 1) << c.code;
        const Diagnostic& d =
            *std::find_if(list.begin(), list.end(), [&](const Diagnostic& d) { return d.code == c.code; });
        EXPECT_EQ(d.en, c.en) << c.code;
        EXPECT_EQ(d.fr, c.fr) << c.code;
        EXPECT_EQ(d.location, c.at) << c.code;
    }
}

// Breaks many rules in one paper and checks the severity of whatever comes back. A code missing
// from the error list and from the two Info codes is expected to be a Warning, so a new error code
// has to be added to the list.
TEST(LintPaper, SeveritiesByCode) {
    const Codes errors = {"NO_TITLE",
                          "NO_QUESTION",
                          "DUPLICATE_QUESTION_ID",
                          "QUESTION_WITHOUT_ID",
                          "EMPTY_STATEMENT",
                          "QUESTION_WITHOUT_THEME",
                          "UNKNOWN_THEME",
                          "EMPTY_OPTION",
                          "NO_CORRECT_OPTION",
                          "ALL_OPTIONS_CORRECT",
                          "ANSWER_COUNT_MISMATCH",
                          "DUPLICATE_OPTION",
                          "TOO_FEW_OPTIONS"};
    // Twelve questions leave room to give each fault its own question, so that one change does not
    // hide another.
    Paper p = clean_paper(12);
    p.title = "";
    p.questions[0].id = "";
    // Takes the id of the question after it, so the two share q3.
    p.questions[1].id = "q3";
    p.questions[2].blocks.clear();
    p.questions[3].theme_id = "";
    p.questions[4].theme_id = "zz";
    p.questions[5].options[1].text = "";
    p.questions[6].options[0].correct = false;
    // An announced count without any correct option does not add a mismatch; NO_CORRECT_OPTION
    // stands for it.
    p.questions[6].answers = 2;
    // Matches the first option, Paris, since options are compared without regard to case.
    p.questions[7].options[1].text = "paris";
    p.questions[8].options.resize(1);
    p.questions[9].options[1].correct = true;
    // Two options are correct but 3 are announced, so this question yields an Info note and an
    // error together.
    p.questions[9].answers = 3;
    // Just the codes this paper yields are judged here. To have the severity of a further rule
    // checked, the paper must break that rule too.
    for (const auto& d : kiv::lint::lint_paper(p)) {
        const bool error = std::find(errors.begin(), errors.end(), d.code) != errors.end();
        const Severity want = error ? Severity::Error
                              : (d.code == "MULTIPLE_CORRECT_OPTIONS" || d.code == "DURATION")
                                  ? Severity::Info
                                  : Severity::Warning;
        EXPECT_EQ(d.severity, want) << d.code;
    }
}

// With no questions the run ends after the title check: the theme, although it has no question and
// no course, gives no EMPTY_THEME, and there is no DURATION either.
TEST(LintPaper, NoQuestionStopsEverything) {
    Paper p;
    p.themes.push_back({"t", "T", "", ""});
    EXPECT_EQ(codes(kiv::lint::lint_paper(p)), (Codes{"NO_TITLE", "NO_QUESTION"}));
    p.title = "x";
    EXPECT_EQ(codes(kiv::lint::lint_paper(p)), (Codes{"NO_QUESTION"}));
}

// Edge cases of the rules that look at one question at a time. Each block builds its own paper,
// and most compare the full list of codes, so an extra finding fails as well as a missing one.
TEST(LintPaper, QuestionPassEdges) {
    {  // Three holders of an id: two findings; case counts.
        // Four questions in the theme. The first holder of q1 is not reported, the second and
        // third are, and Q1 counts as a different id.
        Paper p = clean_paper(4);
        p.questions[1].id = "q1";
        p.questions[2].id = "q1";
        p.questions[3].id = "Q1";
        EXPECT_EQ(without_duration(kiv::lint::lint_paper(p)),
                  (Codes{"DUPLICATE_QUESTION_ID", "DUPLICATE_QUESTION_ID"}));
    }
    {  // Without id and source line: everything at Nowhere.
        // The source line keeps its default here. NO_RULE comes from a later pass than
        // QUESTION_WITHOUT_ID, so both passes are checked for the same fallback.
        Paper p = clean_paper();
        p.questions[0].id = "";
        p.questions[0].rule = "";
        for (const auto& d : kiv::lint::lint_paper(p)) {
            if (d.code == "QUESTION_WITHOUT_ID" || d.code == "NO_RULE") {
                EXPECT_EQ(d.location, kiv::format::DiagnosticLocation{kiv::format::Nowhere{}}) << d.code;
            }
        }
    }
    {  // Only code and media: empty statement and no stem test.
        // The media block has an alternative text, so the empty statement is the one thing left to
        // report. A stem without text is not also blamed for asking nothing.
        Paper p = clean_paper();
        p.questions[0].blocks = {kiv::format::CodeBlock{"c", {}, "x"},
                                 kiv::format::MediaBlock{"media/a.png", "a graph", {}}};
        EXPECT_EQ(without_duration(kiv::lint::lint_paper(p)), (Codes{"EMPTY_STATEMENT"}));
    }
    {  // An empty theme id: no UNKNOWN_THEME; and no NO_COURSE_REF either.
        // THIN_THEME follows from the same change: the question no longer counts for theme t,
        // which is left with 2 questions.
        Paper p = clean_paper();
        p.questions[0].theme_id = "";
        EXPECT_EQ(without_duration(kiv::lint::lint_paper(p)),
                  (Codes{"QUESTION_WITHOUT_THEME", "THIN_THEME"}));
    }
    {  // The 27th and 28th empty options are "?".
        // Letters run out after 26 options, so index 26, the 27th, has no letter to show. The
        // filler texts carry a number to stay distinct.
        Paper p = clean_paper();
        auto& o = p.questions[0].options;
        while (o.size() < 28) o.push_back({"", "Town " + std::to_string(o.size()), "No.", false});
        o[26].text = "";
        o[27].text = "";
        std::vector<std::string> en;
        // Filtered by code because 28 options also set off TOO_MANY_OPTIONS.
        for (const auto& d : kiv::lint::lint_paper(p))
            if (d.code == "EMPTY_OPTION") en.push_back(d.en);
        EXPECT_EQ(en, (std::vector<std::string>{"Option ? has no text.", "Option ? has no text."}));
    }
    {  // Duplicates quote the trimmed text in its own case; empty options are not duplicates.
        // Of three options that read Paris, the second and third are reported, each quoted as
        // written there. Both empty options come first in the list, although they stand last in
        // the question: the check for empty texts runs over all options before the one for
        // duplicates.
        Paper p = clean_paper();
        auto& o = p.questions[0].options;
        o = {{"", "Paris", "a", true},
             {"", " paris ", "b", false},
             {"", "PARIS", "c", false},
             {"", "", "d", false},
             {"", "", "e", false}};
        kiv::format::Question& q = p.questions[0];
        std::vector<std::string> en;
        for (const auto& d : kiv::lint::lint_paper(p))
            if (d.code == "DUPLICATE_OPTION" || d.code == "EMPTY_OPTION") en.push_back(d.en);
        EXPECT_EQ(en, (std::vector<std::string>{"Option D has no text.", "Option E has no text.",
                                                "Two options read `paris`.", "Two options read `PARIS`."}));
        (void)q;
    }
    {  // One unmarked option: TOO_FEW_OPTIONS only.
        // With a single option the lack of a correct one is not reported as well; adding options
        // comes first.
        Paper p = clean_paper();
        p.questions[0].options = {{"", "Paris", "a", false}};
        const auto c = without_duration(kiv::lint::lint_paper(p));
        EXPECT_EQ(std::count(c.begin(), c.end(), "TOO_FEW_OPTIONS"), 1);
        EXPECT_EQ(std::count(c.begin(), c.end(), "NO_CORRECT_OPTION"), 0);
    }
    {  // Two options both correct: ALL_OPTIONS_CORRECT only. No correct option and answers 2: no mismatch.
        // The first question has no MULTIPLE_CORRECT_OPTIONS note beside the error, and the second
        // shows that 0 correct against an announced 2 is left to NO_CORRECT_OPTION.
        Paper p = clean_paper();
        p.questions[0].options = {{"", "Paris", "a", true}, {"", "Lyon", "b", true}};
        p.questions[1].options[0].correct = false;
        p.questions[1].answers = 2;
        EXPECT_EQ(without_duration(kiv::lint::lint_paper(p)),
                  (Codes{"ALL_OPTIONS_CORRECT", "NO_CORRECT_OPTION"}));
    }
    {  // Two correct of three and answers 3: the note, then the mismatch.
        Paper p = clean_paper();
        p.questions[0].options[1].correct = true;
        p.questions[0].answers = 3;
        const auto list = kiv::lint::lint_paper(p);
        EXPECT_EQ(without_duration(list), (Codes{"MULTIPLE_CORRECT_OPTIONS", "ANSWER_COUNT_MISMATCH"}));
    }
    {  // Asking without "?": a trailing colon, or a true/false pair.
        // The colon is found although spaces and a newline follow it, so the stem is trimmed
        // before its end is tested. The true/false pair is recognised in French and in mixed case.
        Paper p = clean_paper();
        p.questions[0].blocks = {kiv::format::TextBlock{"Which value is printed:  \n"}};
        p.questions[1].blocks = {kiv::format::TextBlock{"Paris is the capital."}};
        p.questions[1].options = {{"", "Vrai", "a", true}, {"", "faux", "b", false}};
        EXPECT_EQ(without_duration(kiv::lint::lint_paper(p)), Codes{});
    }
    {  // VAGUE_STEM needs options on both sides.
        // Both options speak of compiling, so the vague stem is not ambiguous for them and nothing
        // is reported.
        Paper p = clean_paper();
        p.questions[0].blocks = {kiv::format::TextBlock{"What happens?"}};
        p.questions[0].options = {{"", "It does not compile", "a", true},
                                  {"", "Compilation error", "b", false}};
        EXPECT_EQ(without_duration(kiv::lint::lint_paper(p)), Codes{});
    }
}

// Fixes the order of the passes: title, then the question rules question by question, then the
// paper-wide checks, the themes, and last the teaching aids. NO_RULE belongs to the first question
// yet comes after the findings of the second and of the themes. THIN_THEME appears because moving
// one question to zz leaves t with 2.
TEST(LintPaper, RunsInRuleOrder) {
    Paper p = clean_paper();
    p.title = "";
    p.questions[0].options[0].correct = false;
    p.questions[0].rule = "";
    p.questions[1].theme_id = "zz";
    p.themes.push_back({"e", "Empty", "", ""});
    EXPECT_EQ(codes(kiv::lint::lint_paper(p)), (Codes{"NO_TITLE", "NO_CORRECT_OPTION", "UNKNOWN_THEME",
                                                      "DURATION", "THIN_THEME", "EMPTY_THEME", "NO_RULE"}));
}

// --- Paper-wide checks -------------------------------------------------------

std::vector<Diagnostic> with_code(const std::vector<Diagnostic>& list, std::string_view code) {
    std::vector<Diagnostic> out;
    for (const auto& d : list)
        if (d.code == code) out.push_back(d);
    return out;
}

// 12 questions of 30 s make 360 s, 432 s with the margin, or 7.2 minutes, shown as 8: minutes are
// rounded up.
TEST(PaperWide, DurationEstimate) {
    Paper p = clean_paper(12);
    for (auto& q : p.questions) q.seconds = 30;
    const auto d = with_code(kiv::lint::lint_paper(p), "DURATION");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].en, "12 questions, about 8 min including a 20 % margin.");
    // An announced time of 5 is too short for the 8 needed. Exactly 8 and the longer 10 are
    // accepted, and 0 brings no finding either.
    for (std::uint32_t minutes : {5u, 8u, 10u, 0u}) {
        p.duration = minutes;
        const auto m = with_code(kiv::lint::lint_paper(p), "DURATION_MISMATCH");
        EXPECT_EQ(m.size(), minutes == 5 ? 1u : 0u) << minutes;
        if (!m.empty()) {
            EXPECT_EQ(m[0].en, "The header announces 5 min, the questions need about 8.");
        }
    }
    // 90 minutes after rounding up: no TOO_LONG; one second more: 91.
    Paper longp = clean_paper(1);
    longp.questions[0].seconds = 4500;  // x 6/5 = 5400 s = 90 min
    EXPECT_TRUE(with_code(kiv::lint::lint_paper(longp), "TOO_LONG").empty());
    longp.questions[0].seconds = 4501;  // 5401 s
    EXPECT_EQ(with_code(kiv::lint::lint_paper(longp), "TOO_LONG").size(), 1u);
}

// Checks the limits of the two level rules and how their percentages are cut.
TEST(PaperWide, LevelShares) {
    auto levels = [](std::size_t n, std::size_t ones, std::size_t high) {
        Paper p = clean_paper(n);
        // The first questions get level 1, the next ones level 3 and whatever remains level 2.
        // With n = 10, ones = 0 and high = 4, four questions are at level 3 and six at level 2.
        for (std::size_t i = 0; i < n; ++i) p.questions[i].level = i < ones ? 1 : (i < ones + high ? 3 : 2);
        return kiv::lint::lint_paper(p);
    };
    // 3 of 20 is 15 %, which is still accepted; 4 of 20 is 20 % and is reported.
    EXPECT_TRUE(with_code(levels(20, 3, 17), "TOO_MUCH_RECALL").empty());
    const auto four = with_code(levels(20, 4, 16), "TOO_MUCH_RECALL");
    ASSERT_EQ(four.size(), 1u);
    EXPECT_EQ(
        four[0].fr,
        "20 % des questions sont de la restitution (niveau 1) : le sujet mesure surtout du vocabulaire.");
    const auto sixth = with_code(levels(6, 1, 5), "TOO_MUCH_RECALL");
    ASSERT_EQ(sixth.size(), 1u);
    // 1 of 6 is 16.67 %, printed as 16: this share is cut down, not rounded.
    EXPECT_TRUE(sixth[0].en.starts_with("16 % "));
    // Exactly half at level 3 is enough, 4 of 10 is not.
    EXPECT_TRUE(with_code(levels(10, 0, 5), "NOT_ENOUGH_APPLY").empty());
    EXPECT_EQ(with_code(levels(10, 0, 4), "NOT_ENOUGH_APPLY").size(), 1u);
}

TEST(PaperWide, ThemesAndTeachingAids) {
    Paper p = clean_paper();
    p.themes.push_back({"T", "Case", "", ""});  // differs from "t" only in case
    EXPECT_EQ(with_code(kiv::lint::lint_paper(p), "EMPTY_THEME").size(), 1u);

    Paper aids = clean_paper();
    aids.questions[0].options[1].explanation = "";
    aids.questions[0].options[2].explanation = "";
    // A question without options has no explanation to miss, so it must not raise NO_EXPLANATION.
    // The partial finding therefore stays the only one, at q1.
    aids.questions[1].options.clear();
    const auto list = kiv::lint::lint_paper(aids);
    ASSERT_EQ(with_code(list, "PARTIAL_EXPLANATION").size(), 1u);
    EXPECT_EQ(with_code(list, "PARTIAL_EXPLANATION")[0].location,
              kiv::format::DiagnosticLocation{kiv::format::AtQuestion{"q1"}});
    EXPECT_TRUE(with_code(list, "NO_EXPLANATION").empty());

    // The theme has no course, so the first question is covered by its review, the second has no
    // theme to blame, and q3 alone is left to report.
    Paper course = clean_paper();
    course.themes[0].course = "";
    course.questions[0].review = "Ch. 1";
    course.questions[1].theme_id = "";
    const auto refs = with_code(kiv::lint::lint_paper(course), "NO_COURSE_REF");
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].location, kiv::format::DiagnosticLocation{kiv::format::AtQuestion{"q3"}});

    // A theme-less question finds no theme, even beside a theme whose id is empty.
    course.themes.push_back({"", "Untitled", "", ""});
    EXPECT_EQ(with_code(kiv::lint::lint_paper(course), "NO_COURSE_REF").size(), 1u);
}

// Pins the ratio limit, its one-decimal rounding and the unit of length. A ratio of 1.5 is still
// accepted, 1.6 is reported.
TEST(PaperWide, LengthBiasRatio) {
    struct Case {
        std::size_t correct, longest;
        const char* en;  // nullptr: no finding
        const char* fr;
    };
    // 15 against 10 is exactly 1.5 and gives nothing. 5 against 0 has no ratio to form, so empty
    // distractors must not lead to a finding.
    const Case cases[] = {
        {16, 10, "1.6", "1,6"},
        {39, 20, "2.0", "2,0"},  // the float 1.95 lies just above 1.95
        {15, 10, nullptr, nullptr},
        {5, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Paper p = clean_paper();
        auto& o = p.questions[0].options;
        // Different letters keep the two distractors from being duplicates while they share one
        // length.
        o[0].text = std::string(c.correct, 'x');
        o[1].text = std::string(c.longest, 'y');
        o[2].text = std::string(c.longest, 'z');
        const auto d = with_code(kiv::lint::lint_paper(p), "LENGTH_BIAS");
        if (c.en == nullptr) {
            EXPECT_TRUE(d.empty()) << c.correct;
            continue;
        }
        ASSERT_EQ(d.size(), 1u) << c.correct;
        // The words around the number are part of the search, so a match can't come from digits
        // elsewhere in the sentence.
        EXPECT_NE(d[0].en.find(std::string("is ") + c.en + " times"), std::string::npos) << d[0].en;
        EXPECT_NE(d[0].fr.find(std::string("est ") + c.fr + " fois"), std::string::npos) << d[0].fr;
    }
    Paper all = clean_paper();
    // With all options correct there is no distractor to compare with, however long the first
    // answer is.
    for (auto& o : all.questions[0].options) o.correct = true;
    all.questions[0].options[0].text = "a much longer correct answer";
    EXPECT_TRUE(with_code(kiv::lint::lint_paper(all), "LENGTH_BIAS").empty());
    // Characters, not bytes: 16 accented letters against 10 plain ones.
    Paper chars = clean_paper();
    chars.questions[0].options[0].text = "éééééééééééééééé";
    chars.questions[0].options[1].text = "yyyyyyyyyy";
    EXPECT_EQ(with_code(kiv::lint::lint_paper(chars), "LENGTH_BIAS").size(), 1u);
    // 15 letters against 10 give 1.5 and no finding. Counted as UTF-8 bytes they would be 30
    // against 10, a ratio of 3.
    chars.questions[0].options[0].text = "ééééééééééééééé";
    EXPECT_TRUE(with_code(kiv::lint::lint_paper(chars), "LENGTH_BIAS").empty());
}

// n questions of four options; the first `longest` have a correct answer
// longer than every distractor, the others a shorter one; `position` gives
// the correct option's index per question.
Paper bias_paper(std::size_t n, std::size_t longest,
                 const std::function<std::size_t(std::size_t)>& position) {
    Paper p = clean_paper(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& o = p.questions[i].options;
        o = {{"", "aaaa", "e", false},
             {"", "bbbb", "e", false},
             {"", "cccc", "e", false},
             {"", "dddd", "e", false}};
        const std::size_t at = position(i);
        o[at].correct = true;
        // The distractors have 4 characters; "longest" has 7 and "s" has 1, so the correct option
        // is clearly above or below them and never ties.
        o[at].text = i < longest ? "longest" : "s";
    }
    return p;
}

// Checks the two rules that need many questions to mean anything: the correct answer being the
// longest option too often, and sitting at the same position too often.
TEST(PaperWide, WholePaperBiases) {
    const auto first = [](std::size_t) { return std::size_t{0}; };
    {
        // All ten correct answers are the longest and all sit at A, so both shares are 100 %. The
        // 25 % quoted as chance is one option in four.
        const auto list = kiv::lint::lint_paper(bias_paper(10, 10, first));
        const auto rank = with_code(list, "LENGTH_RANK_BIAS");
        ASSERT_EQ(rank.size(), 1u);
        EXPECT_EQ(rank[0].en,
                  "The correct answer is the longest option in 100 % of the questions, against about 25 % "
                  "by chance: move justifications to the explanations.");
        const auto pos = with_code(list, "ANSWER_POSITION_BIAS");
        ASSERT_EQ(pos.size(), 1u);
        EXPECT_EQ(pos[0].en,
                  "100 % of the correct answers sit at position A in the source: harmless when options "
                  "are shuffled, but proofreading ends up reading a column.");
        EXPECT_EQ(pos[0].fr,
                  "100 % des bonnes réponses sont en position A dans la source : sans effet quand les "
                  "réponses sont mélangées, mais la relecture finit par lire une colonne.");
    }
    {  // Nine questions: never.
        // The same full bias as above with one question less: below 10 questions both rules stay
        // silent.
        const auto list = kiv::lint::lint_paper(bias_paper(9, 9, first));
        EXPECT_TRUE(with_code(list, "LENGTH_RANK_BIAS").empty());
        EXPECT_TRUE(with_code(list, "ANSWER_POSITION_BIAS").empty());
    }
    // Puts the first at_b correct answers at B and alternates the rest between A and C, so that no
    // other position can lead. Returns the start of the message, or an empty string when there is
    // no finding.
    auto position_share = [](std::size_t n, std::size_t at_b) {
        const auto pos =
            with_code(kiv::lint::lint_paper(bias_paper(
                          n, 0, [&](std::size_t i) { return i < at_b     ? 1u
                                                            : i % 2 == 0 ? 0u
                                                                         : 2u; })),
                      "ANSWER_POSITION_BIAS");
        return pos.empty() ? std::string() : pos[0].en.substr(0, pos[0].en.find(" in the source"));
    };
    EXPECT_EQ(position_share(10, 7), "70 % of the correct answers sit at position B");
    EXPECT_EQ(position_share(10, 6), "");
    // 20 of 30 is 66.67 %, printed as 66: the position share is cut down, whereas the length share
    // below is rounded, 36.5 % becoming 37.
    EXPECT_EQ(position_share(30, 20), "66 % of the correct answers sit at position B");
    {  // Single precision at the edges: 7 of 20 is not above 0.35; 73 of 200 rounds to 37.
        const auto none = with_code(kiv::lint::lint_paper(bias_paper(20, 7, first)), "LENGTH_RANK_BIAS");
        EXPECT_TRUE(none.empty());
        const auto rank = with_code(kiv::lint::lint_paper(bias_paper(200, 73, first)), "LENGTH_RANK_BIAS");
        ASSERT_EQ(rank.size(), 1u);
        EXPECT_NE(rank[0].en.find(" in 37 % "), std::string::npos) << rank[0].en;
    }
    {  // No correct option anywhere: no position finding.
        // Without correct options there is no total to take a share of, so the rule has to stay
        // silent rather than divide by zero.
        Paper p = bias_paper(12, 0, first);
        for (auto& q : p.questions)
            for (auto& o : q.options) o.correct = false;
        EXPECT_TRUE(with_code(kiv::lint::lint_paper(p), "ANSWER_POSITION_BIAS").empty());
    }
}

// The helpers append to the list they are given, in call order, and differ in the severity they
// set. The last two arguments are the English and then the French text.
TEST(LintPaper, PushHelpers) {
    std::vector<Diagnostic> out;
    kiv::lint::push_error(out, kiv::format::Nowhere{}, "X_ERR", "en", "fr");
    kiv::lint::push_warning(out, kiv::format::AtLine{3}, "X_WARN", "e", "f");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].severity, Severity::Error);
    EXPECT_EQ(out[1].severity, Severity::Warning);
    EXPECT_EQ(out[1].code, "X_WARN");
    EXPECT_EQ(out[1].fr, "f");
}

}  // namespace
