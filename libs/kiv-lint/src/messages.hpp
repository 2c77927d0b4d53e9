/*
 * Keeps the wording of the validator's findings as compile-time constants, so that the checks
 * decide when to report and this table decides how the finding reads and how severe it is. A check
 * hands a rule to one of the push functions with a location and the arguments for its
 * placeholders, and the diagnostic is appended to the list it was given. Both languages are filled
 * in together, so a template and its translation must take their arguments in the same order.
 * Rules whose grammar depends on a number carry a second wording for one, chosen by the count
 * given to push_counted.
 */
#pragma once
// The validator's message templates: "{}" marks each argument, in order.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::lint {

// The text fields are views and own nothing, which suits the string literals below because those
// live as long as the program. A rule built from a temporary string would be left with dangling
// views.
struct Rule {
    std::string_view code;
    format::Severity severity;
    // Arguments are matched by position, so changing the number or order of placeholders here
    // means the same change in `fr` and in the calls that use the rule.
    std::string_view en;
    std::string_view fr;
    // The wording when the counted thing is one, for rules that count.
    std::string_view en_one = {};
    // Empty for rules that do not change at one. The wordings for one still contain all the
    // placeholders, the count included, because push_counted receives a single argument list
    // whichever wording it takes.
    std::string_view fr_one = {};
};

// Every template in both languages. Spaces are ordinary spaces, also before
// French colons and percent signs.
namespace rules {
using format::Severity;
// clang-format off
inline constexpr Rule NO_TITLE{"NO_TITLE", Severity::Error,
    "The paper has no title: add `title:` to the header.",
    "Le sujet n'a pas de titre : ajoutez `title:` dans l'en-tête."};
inline constexpr Rule NO_QUESTION{"NO_QUESTION", Severity::Error,
    "The paper has no question.",
    "Le sujet ne contient aucune question."};
// Goes to the later of two questions: with ids q1, q2, q1 the third is reported and the first is
// not. Empty ids do not count as repeated; they have the next rule.
inline constexpr Rule DUPLICATE_QUESTION_ID{"DUPLICATE_QUESTION_ID", Severity::Error,
    "This id is already used: ids are never reused, even after a deletion.",
    "Cet identifiant est déjà utilisé : un identifiant ne se réutilise jamais, même après une suppression."};
inline constexpr Rule QUESTION_WITHOUT_ID{"QUESTION_WITHOUT_ID", Severity::Error,
    "The question has no id: expected `## Q id | level 3 | 20s`.",
    "La question n'a pas d'identifiant : forme attendue `## Q id | level 3 | 20s`."};
inline constexpr Rule EMPTY_STATEMENT{"EMPTY_STATEMENT", Severity::Error,
    "The question has no statement.",
    "La question n'a pas d'énoncé."};
// For a question whose theme id is empty. A theme id that is filled in but matches no declared
// theme is UNKNOWN_THEME instead.
inline constexpr Rule QUESTION_WITHOUT_THEME{"QUESTION_WITHOUT_THEME", Severity::Error,
    "The question comes before any `# THEME`: declare a theme first.",
    "La question précède tout `# THEME` : déclarez d'abord un thème."};
inline constexpr Rule UNKNOWN_THEME{"UNKNOWN_THEME", Severity::Error,
    "Theme `{}` is not declared.",
    "Le thème `{}` n'est pas déclaré."};
inline constexpr Rule EMPTY_OPTION{"EMPTY_OPTION", Severity::Error,
    "Option {} has no text.",
    "La réponse {} n'a pas de texte."};
inline constexpr Rule NO_CORRECT_OPTION{"NO_CORRECT_OPTION", Severity::Error,
    "No option is marked correct: mark it with `[x]`.",
    "Aucune réponse n'est marquée juste : marquez la bonne avec `[x]`."};
inline constexpr Rule ALL_OPTIONS_CORRECT{"ALL_OPTIONS_CORRECT", Severity::Error,
    "Every option is correct: nothing is left to tell apart.",
    "Toutes les réponses sont justes : il ne reste rien à distinguer."};
// Only Info, because several correct options are a legitimate form of question; the finding tells
// the writer what the student will be told.
inline constexpr Rule MULTIPLE_CORRECT_OPTIONS{"MULTIPLE_CORRECT_OPTIONS", Severity::Info,
    "{} correct options: the student is told to tick several boxes.",
    "{} bonnes réponses : le candidat est invité à cocher plusieurs cases."};
// The announced number comes first and the marked number second. The wording for one agrees with
// the second, so the count that selects it must be the marked one: `answers 3` with one box ticked
// reads "but 1 option is marked correct".
inline constexpr Rule ANSWER_COUNT_MISMATCH{"ANSWER_COUNT_MISMATCH", Severity::Error,
    "`answers {}` is announced but {} options are marked correct.",
    "`answers {}` est annoncé mais {} réponses sont marquées justes.",
    "`answers {}` is announced but {} option is marked correct.",
    "`answers {}` est annoncé mais {} réponse est marquée juste."};
inline constexpr Rule DUPLICATE_OPTION{"DUPLICATE_OPTION", Severity::Error,
    "Two options read `{}`.",
    "Deux réponses disent `{}`."};
// Takes the number of options, then the limit it passed. The limit is an argument so that the text
// follows the check when the limit changes.
inline constexpr Rule TOO_MANY_OPTIONS{"TOO_MANY_OPTIONS", Severity::Warning,
    "{} options: past {}, reading costs more than choosing and the extra option is usually a distractor nobody picks.",
    "{} réponses : au-delà de {}, lire coûte plus que choisir et la réponse en trop est souvent un distracteur que personne ne choisit."};
inline constexpr Rule META_OPTION{"META_OPTION", Severity::Warning,
    "`{}` can be guessed by partial elimination and hides which distractor misled.",
    "`{}` se devine par élimination partielle et cache quel distracteur a trompé."};
// The minimum is written into both texts rather than passed, so a change of the minimum in the
// check has to be repeated here.
inline constexpr Rule TOO_FEW_OPTIONS{"TOO_FEW_OPTIONS", Severity::Error,
    "A question needs at least 2 options.",
    "Une question demande au moins 2 réponses."};
// The two remedies named here are the ones unemphasized_negation accepts: the word in capitals, or
// `**` in the text. Accepting another form of emphasis there calls for a new wording here.
inline constexpr Rule NEGATIVE_STEM{"NEGATIVE_STEM", Severity::Warning,
    "The question asks for an exception (`{}`) without emphasis: write it in capitals or bold so nobody misreads it.",
    "La question demande une exception (`{}`) sans la mettre en valeur : écrivez-la en capitales ou en gras pour que personne ne la lise de travers."};
inline constexpr Rule MISSING_QUESTION{"MISSING_QUESTION", Severity::Warning,
    "The statement never asks anything: add the sentence that says what is asked.",
    "L'énoncé ne pose aucune question : ajoutez la phrase qui dit ce qui est demandé."};
inline constexpr Rule VAGUE_STEM{"VAGUE_STEM", Severity::Warning,
    "Some options are about compiling, others about running: say which one is asked, for example \"Does this compile, and what does it print?\".",
    "Certaines réponses portent sur la compilation, d'autres sur l'exécution : précisez ce qui est demandé, par exemple « Ce code compile-t-il, et qu'affiche-t-il ? »."};
inline constexpr Rule MEDIA_WITHOUT_ALT{"MEDIA_WITHOUT_ALT", Severity::Warning,
    "`{}` has no text alternative: describe it in `![...]` for students who cannot see or hear it.",
    "`{}` n'a pas de texte alternatif : décrivez-le dans `![...]` pour les candidats qui ne peuvent ni le voir ni l'entendre."};
// Takes the formula with its dollar signs, then the reason. The reason differs by language, so
// this rule needs push with two lists. The template supplies the final period, so a reason that
// brought its own would end in two.
inline constexpr Rule BAD_FORMULA{"BAD_FORMULA", Severity::Error,
    "`{}` cannot be shown: {}.",
    "`{}` ne peut pas s'afficher : {}."};
// The count covers a whole group of texts, not one of them. In French it stands in parentheses
// where nothing agrees with it, which is why both French wordings are identical. The doubled
// backslash is C++ escaping: the reader sees `\$`.
inline constexpr Rule STRAY_DOLLAR{"STRAY_DOLLAR", Severity::Warning,
    "{} `$` open no formula and will show as is: write `\\$` for a dollar sign, `$x$` for a formula.",
    "`$` sans formule ({}) : il s'affiche tel quel. Écrivez `\\$` pour un signe dollar, `$x$` pour une formule.",
    "{} `$` opens no formula and will show as is: write `\\$` for a dollar sign, `$x$` for a formula.",
    "`$` sans formule ({}) : il s'affiche tel quel. Écrivez `\\$` pour un signe dollar, `$x$` pour une formule."};
// The number of questions selects the wording, and the minutes follow as second argument. The 20 %
// margin is spelled out in all four texts, so they must change along with the margin used in the
// calculation.
inline constexpr Rule DURATION{"DURATION", Severity::Info,
    "{} questions, about {} min including a 20 % margin.",
    "{} questions, environ {} min, marge de 20 % comprise.",
    "{} question, about {} min including a 20 % margin.",
    "{} question, environ {} min, marge de 20 % comprise."};
// Estimated minutes first, then the limit. It judges the estimate by itself, whereas
// DURATION_MISMATCH compares it with what the header says.
inline constexpr Rule TOO_LONG{"TOO_LONG", Severity::Warning,
    "About {} min: past {} min, remove questions rather than lengthen the session.",
    "Environ {} min : au-delà de {} min, retirez des questions plutôt que d'allonger l'épreuve."};
// Header minutes first, estimate second; swapped arguments would still read well and state the
// opposite.
inline constexpr Rule DURATION_MISMATCH{"DURATION_MISMATCH", Severity::Warning,
    "The header announces {} min, the questions need about {}.",
    "L'en-tête annonce {} min, les questions en demandent environ {}."};
inline constexpr Rule LEVEL_MISSING{"LEVEL_MISSING", Severity::Warning,
    "{} questions have no level: add `level 1` to `level 5`.",
    "{} questions sans niveau : ajoutez de `level 1` à `level 5`.",
    "{} question has no level: add `level 1` to `level 5`.",
    "{} question sans niveau : ajoutez de `level 1` à `level 5`."};
inline constexpr Rule TOO_MUCH_RECALL{"TOO_MUCH_RECALL", Severity::Warning,
    "{} % of the questions are recall (level 1): the paper mostly measures vocabulary.",
    "{} % des questions sont de la restitution (niveau 1) : le sujet mesure surtout du vocabulaire."};
// The threshold and the range of levels are part of the sentence, so there is no argument to pass
// and nothing here follows a change in the check.
inline constexpr Rule NOT_ENOUGH_APPLY{"NOT_ENOUGH_APPLY", Severity::Warning,
    "Fewer than half the questions ask to apply, analyse or evaluate (levels 3 to 5).",
    "Moins de la moitié des questions demandent d'appliquer, d'analyser ou d'évaluer (niveaux 3 à 5)."};
// A theme with no question has its own rule, so THIN_THEME does not have to read well for zero.
inline constexpr Rule EMPTY_THEME{"EMPTY_THEME", Severity::Warning,
    "The theme is declared but has no question.",
    "Le thème est déclaré mais ne contient aucune question."};
// Number of questions first, then the minimum. The singular agrees with the first argument, so
// that is the count to select by.
inline constexpr Rule THIN_THEME{"THIN_THEME", Severity::Warning,
    "{} questions only: below {}, the theme's success rate means little.",
    "{} questions seulement : en dessous de {}, le taux de réussite du thème ne veut pas dire grand-chose.",
    "{} question only: below {}, the theme's success rate means little.",
    "{} question seulement : en dessous de {}, le taux de réussite du thème ne veut pas dire grand-chose."};
// For a question where no option at all is explained. When some are, PARTIAL_EXPLANATION gives the
// number still lacking one.
inline constexpr Rule NO_EXPLANATION{"NO_EXPLANATION", Severity::Warning,
    "No option is explained: the student sees right or wrong without knowing why.",
    "Aucune réponse n'est expliquée : le candidat voit juste ou faux sans savoir pourquoi."};
inline constexpr Rule PARTIAL_EXPLANATION{"PARTIAL_EXPLANATION", Severity::Warning,
    "{} options have no explanation: a student who ticks them learns nothing.",
    "{} réponses sans explication : le candidat qui les coche n'apprend rien.",
    "{} option has no explanation: a student who ticks it learns nothing.",
    "{} réponse sans explication : le candidat qui la coche n'apprend rien."};
inline constexpr Rule NO_RULE{"NO_RULE", Severity::Warning,
    "No rule to remember: add `RULE:`.",
    "Aucune règle à retenir : ajoutez `RULE:`."};
// Either source is enough: a question with its own review needs no course on its theme, and a
// theme's course serves all its questions. Editing a theme can therefore add or clear this finding
// on questions that did not change.
inline constexpr Rule NO_COURSE_REF{"NO_COURSE_REF", Severity::Warning,
    "Nowhere to revise: add `COURSE:` to the theme or `REVIEW:` to the question.",
    "Rien pour réviser : ajoutez `COURSE:` au thème ou `REVIEW:` à la question."};
// Compares lengths within one question, so it is settled without the rest of the paper.
// LENGTH_RANK_BIAS below looks for the same habit across all questions, where small differences
// add up.
inline constexpr Rule LENGTH_BIAS{"LENGTH_BIAS", Severity::Warning,
    "The correct answer is {} times longer than the longest distractor: length is the first clue students use. Move the justification to the explanation.",
    "La bonne réponse est {} fois plus longue que le plus long distracteur : la longueur est le premier indice des candidats. Déplacez la justification dans l'explication."};
// Observed share first, expected share second. The expected share depends on how many options the
// questions have: with four each, the correct one would be longest about 25 % of the time.
inline constexpr Rule LENGTH_RANK_BIAS{"LENGTH_RANK_BIAS", Severity::Warning,
    "The correct answer is the longest option in {} % of the questions, against about {} % by chance: move justifications to the explanations.",
    "La bonne réponse est la plus longue dans {} % des questions, contre environ {} % par hasard : déplacez les justifications dans les explications."};
// Share first, then the position, worked out from the first correct option of the questions that
// have one.
inline constexpr Rule ANSWER_POSITION_BIAS{"ANSWER_POSITION_BIAS", Severity::Warning,
    "{} % of the correct answers sit at position {} in the source: harmless when options are shuffled, but proofreading ends up reading a column.",
    "{} % des bonnes réponses sont en position {} dans la source : sans effet quand les réponses sont mélangées, mais la relecture finit par lire une colonne."};
// The path has to match a media file exactly, upper and lower case included: `media/photo.png` is
// not found when the file is `media/Photo.png`.
inline constexpr Rule MEDIA_NOT_FOUND{"MEDIA_NOT_FOUND", Severity::Error,
    "`{}` is not in the paper's media.",
    "`{}` ne fait pas partie des médias du sujet."};
// The path is the same in both languages but the weight is not, "5.7 MB" against "5,7 Mo", so the
// arguments go in two lists.
inline constexpr Rule HEAVY_MEDIA{"HEAVY_MEDIA", Severity::Warning,
    "`{}` weighs {}: every student downloads it. Compress it or shorten it.",
    "`{}` pèse {} : chaque candidat le télécharge. Compressez-le ou raccourcissez-le."};
// Judges the sum of the files, so it can appear when no single file is heavy enough for
// HEAVY_MEDIA.
inline constexpr Rule HEAVY_PAPER{"HEAVY_PAPER", Severity::Warning,
    "The media weigh {} in all: slow to open on a phone or a busy network.",
    "Les médias pèsent {} en tout : lents à ouvrir sur un téléphone ou un réseau chargé."};
// clang-format on
}  // namespace rules

// Appends the rule's finding; `en` and `fr` are the arguments of each language
// (most rules take the same text in both).
void push(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
          std::initializer_list<std::string_view> en = {}, std::initializer_list<std::string_view> fr = {});
// Suits arguments such as paths, ids and whole numbers. An argument that has to be translated or
// formatted by language needs push with separate lists, since this one puts the same text in both.
void push_same(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
               std::initializer_list<std::string_view> args);
// As push_same, in the rule's wording for one when `count` is 1.
void push_counted(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
                  std::size_t count, std::initializer_list<std::string_view> args);

}  // namespace kiv::lint
