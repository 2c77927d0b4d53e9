/*
 * Keeps the player's wording in English and French and decides which of the two to use. Language
 * tags are first normalised, then mapped to a Lang or to nothing; choose_paper_language weighs the
 * paper's own tag, the list of tags it offers and the language in use. The resulting Lang selects
 * a table through player_texts, and an entry with named holes such as {file} is completed by
 * fill_template. The tables are constants and the functions keep no state between calls, so they
 * can be called in any order. A change of wording has to keep both tables aligned entry by entry.
 */
#include "kiv/player/texts.hpp"

#include <algorithm>

#include "kiv/format/text.hpp"

namespace kiv::player {

namespace {

// Where the French says more than a word for word translation (the decimal
// comma, the quotation marks, the product's own words), the texts differ in
// form; everything else says the same thing in both tables.
constexpr PlayerTexts kEnglish = {
    ".",                                                                                              // 0
    "Take a multiple-choice paper. Nothing leaves this device until you save your copy.",             // 1
    "Open a paper",                                                                                   // 2
    "A .kivpack file sent by your teacher.",                                                          // 3
    "No account, no tracking: the paper opens here and your answers stay here.",                      // 4
    "This file is not a valid paper, or it was altered.",                                             // 5
    "Teacher fingerprint",                                                                            // 6
    "Compare it with the one your teacher gave. If it differs, do not go on.",                        // 7
    "Practice paper: the correction is shown as soon as you finish.",                                 // 8
    "Your name",                                                                                      // 9
    "First name Last name",                                                                           // 10
    "Opening code",                                                                                   // 11
    "XXXX-XXXX-XXXX",                                                                                 // 12
    "Opening phrase",                                                                                 // 13
    "Open the paper",                                                                                 // 14
    "Enter your name first.",                                                                         // 15
    "This code does not open the paper. Check it and try again.",                                     // 16
    "questions",                                                                                      // 17
    "Duration",                                                                                       // 18
    "no time limit",                                                                                  // 19
    "min",                                                                                            // 20
    "Scoring",                                                                                        // 21
    "A question earns its point only when exactly the right options are ticked.",                     // 22
    "Multiple-answer questions earn part of the point for each right option, minus the wrong ones.",  // 23
    "A wrong answer costs",                                                                           // 24
    "A blank costs",                                                                                  // 25
    "Wrong answers and blanks cost nothing.",                                                         // 26
    "Guessing costs nothing: answer everything.",                                                     // 27
    "On average a blind guess costs no more than a blank: answer everything.",                        // 28
    "Answer whenever you have an idea; leave blank only if you have none.",                           // 29
    "Tick only when you have an idea: blind guesses cost points on average.",                         // 30
    "Time never closes your paper: running over is only written on your copy.",                       // 31
    "Extra time",                                                                                     // 32
    "None",                                                                                           // 33
    "One third more",                                                                                 // 34
    "Half as much again",                                                                             // 35
    "Double time",                                                                                    // 36
    "No time limit",                                                                                  // 37
    "Only if an arrangement was granted to you: your teacher sees your choice on your copy.",         // 38
    "Set before the start; it can no longer change.",                                                 // 39
    "Keys: A to F or 1 to 9 tick, arrows or Enter move, M or Space flags for review.",                // 40
    "Start",                                                                                          // 41
    "Resume",                                                                                         // 42
    "Your previous answers were restored.",                                                           // 43
    "Question",                                                                                       // 44
    "of",                                                                                             // 45
    "answered",                                                                                       // 46
    "One answer",                                                                                     // 47
    "Several answers",                                                                                // 48
    "to tick",                                                                                        // 49
    "Flag for review",                                                                                // 50
    "Previous",                                                                                       // 51
    "Next",                                                                                           // 52
    "Next flagged",                                                                                   // 53
    "Overview",                                                                                       // 54
    "answered",                                                                                       // 55
    "not answered",                                                                                   // 56
    "flagged for review",                                                                             // 57
    "This question seems unclear or wrong",                                                           // 58
    "Your teacher will see it. It does not affect your mark.",                                        // 59
    "reported as unclear",                                                                            // 60
    "Show",                                                                                           // 61
    "Close",                                                                                          // 62
    "Flag",                                                                                           // 63
    "Flagged",                                                                                        // 64
    "Previous question",                                                                              // 65
    "Next question",                                                                                  // 66
    "Light",                                                                                          // 67
    "Dark",                                                                                           // 68
    "Smaller",                                                                                        // 69
    "Larger",                                                                                         // 70
    "Shortcuts",                                                                                      // 71
    "Sheet",                                                                                          // 72
    "Share",                                                                                          // 73
    "Keyboard shortcuts",                                                                             // 74
    "Français",                                                                                       // 75
    "Time left",                                                                                      // 76
    "Elapsed",                                                                                        // 77
    "Over time",                                                                                      // 78
    "Less than five minutes left.",                                                                   // 79
    "Time is up. Your paper stays open; the overrun is written on your copy.",                        // 80
    "You are falling behind: consider moving on and coming back later.",                              // 81
    "Finish",                                                                                         // 82
    "Hand in your copy?",                                                                             // 83
    "unanswered",                                                                                     // 84
    "flagged for review",                                                                             // 85
    "Hand in",                                                                                        // 86
    "Keep working",                                                                                   // 87
    "Copy finished",                                                                                  // 88
    "Save my copy",                                                                                   // 89
    "Copy saved as {file}. Send this file to your teacher the way they asked.",                       // 90
    "Your teacher does not have it yet: save it, then send the file the way your teacher asked.",     // 91
    "Erase my answers from this device",                                                              // 92
    "On a shared computer, once your copy is sent. Your correction will no longer open here.",        // 93
    "Your answers are erased from this device.",                                                      // 94
    "flagged for review",                                                                             // 95
    "Unanswered:",                                                                                    // 96
    "Flagged for review:",                                                                            // 97
    "This paper has questions with several right answers.",                                           // 98
    "Every question has a single right answer.",                                                      // 99
    "A copy is in progress on this device: type your name again to resume it.",                       // 100
    "A copy is in progress on this device: type your name and the code again to resume it.",          // 101
    "Go to the question",                                                                             // 102
    "A copy of \"{title}\" is unfinished on this device. Open the same file again, with the same name, to "
    "resume it.",                                                                    // 103
    "The time planned for the questions you answered, against the time you took.",   // 104
    "Share my copy",                                                                 // 105
    "Incomplete",                                                                    // 106
    "End code",                                                                      // 107
    "Your teacher gives it once every copy is in.",                                  // 108
    "Show the correction",                                                           // 109
    "Open this paper in the editor",                                                 // 110
    "See how it is written: the Studio opens it in a new tab, nothing to install.",  // 111
    "Mark",                                                                          // 112
    "By theme",                                                                      // 113
    "acquired",                                                                      // 114
    "fragile",                                                                       // 115
    "to relearn",                                                                    // 116
    "Correct",                                                                       // 117
    "Partly correct",                                                                // 118
    "Wrong",                                                                         // 119
    "Unanswered",                                                                    // 120
    "your answer",                                                                   // 121
    "To remember",                                                                   // 122
    "Review",                                                                        // 123
    "Switch to the dark theme",                                                      // 124
    "Switch to the light theme",                                                     // 125
    "Larger text",                                                                   // 126
    "Smaller text",                                                                  // 127
    "Leaving this window is recorded on your copy.",                                 // 128
    "Solid",                                                                         // 129
    "Good level",                                                                    // 130
    "Foundations to consolidate",                                                    // 131
    "To work on again",                                                              // 132
    "To start again from the beginning",                                             // 133
    "My mistakes",                                                                   // 134
    "All",                                                                           // 135
    "My right answers",                                                              // 136
    "No question here.",                                                             // 137
    "Got it",                                                                        // 138
    "Your answer",                                                                   // 139
    "The right answer",                                                              // 140
    "right answer",                                                                  // 141
    "No answer.",                                                                    // 142
    "Level",                                                                         // 143
    "{spent} spent, {expected} expected",                                            // 144
    "very quick",                                                                    // 145
    "very long",                                                                     // 146
    "To review first",                                                               // 147
    "{d} over the time",                                                             // 148
    "Download my revision sheet",                                                    // 149
    "Your result",                                                                   // 150
    "Save my result",                                                                // 151
    "Share this paper",                                                              // 152
    "Shared.",                                                                       // 153
    "Link copied: paste it to share the paper.",                                     // 154
    "Sharing is not available here: copy the page's address.",                       // 155
    "Keyboard: arrows to move, Space for \"Got it\".",                               // 156
    "Revision sheet",                                                                // 157
    "Where I stand",                                                                 // 158
    "My mistakes",                                                                   // 159
    "Where to start",                                                                // 160
    "Theme",                                                                         // 161
    "Success",                                                                       // 162
    "State",                                                                         // 163
    "None: nothing to review on this paper.",                                        // 164
    "This question: {spent} of {budget}",                                            // 165
    "Ahead of pace",                                                                 // 166
    "{d} behind",                                                                    // 167
    "On pace",                                                                       // 168
    "Your answers could not be saved on this device.",                               // 169
    "This file is empty. Open the .kivpack file your teacher sent.",                 // 170
    "This file is a sealed copy, handed in for a teacher: give it to your teacher. To take a paper, open the "
    ".kivpack file your teacher sent.",  // 171
    "This file is a teacher's identity, not a paper. To take a paper, open the .kivpack file your teacher "
    "sent.",               // 172
    "Opening the paper…",                                                            // 173
    "Before you start",                                                              // 174
    "Code block",                                                                    // 175
    "Code block in {language}",                                                      // 176
    "Your copy is not kept on this computer: save it now with \"Save my copy\", then send the file the way "
    "your teacher asked.",  // 177
    "Kivalde is already open on this computer. Go on in the window that is open; you can close this one.",  // 178
    "Formula",  // 179
};

// Entries are matched to members by position, so this table must keep the order of kEnglish; the
// number at the end of each entry is there to check that. Neighbouring literals with no comma
// between them join into one string, as entries 40, 103, 171, 172 and 177 do here. A comma lost by
// accident therefore merges two texts and moves each later one up a place. The compiler rejects
// surplus entries, but a table that is too short still compiles, with its last members left at
// their default value.
constexpr PlayerTexts kFrench = {
    ",",                                                                                            // 0
    "Passez un ZUV. Rien ne quitte cet appareil tant que vous n'enregistrez pas votre copie.",      // 1
    "Ouvrir un sujet",                                                                              // 2
    "Un fichier .kivpack envoyé par votre enseignant.",                                             // 3
    "Aucun compte, aucun suivi : le sujet s'ouvre ici et vos réponses restent ici.",                // 4
    "Ce fichier n'est pas un sujet valide, ou il a été modifié.",                                   // 5
    "Empreinte de l'enseignant",                                                                    // 6
    "Comparez-la avec celle donnée par votre enseignant. Si elle diffère, n'allez pas plus loin.",  // 7
    "Sujet d'entraînement : la correction s'affiche dès la fin.",                                   // 8
    "Votre nom",                                                                                    // 9
    "Prénom Nom",                                                                                   // 10
    "Code d'ouverture",                                                                             // 11
    "XXXX-XXXX-XXXX",                                                                               // 12
    "Phrase d'ouverture",                                                                           // 13
    "Ouvrir le sujet",                                                                              // 14
    "Indiquez d'abord votre nom.",                                                                  // 15
    "Ce code n'ouvre pas le sujet. Vérifiez-le et réessayez.",                                      // 16
    "questions",                                                                                    // 17
    "Durée",                                                                                        // 18
    "sans limite",                                                                                  // 19
    "min",                                                                                          // 20
    "Barème",                                                                                       // 21
    "Une question ne rapporte son point que si exactement les bonnes cases sont cochées.",          // 22
    "Les questions à plusieurs réponses rapportent une part du point par bonne case, moins les mauvaises.",  // 23
    "Une réponse fausse coûte",                                                          // 24
    "Une absence de réponse coûte",                                                      // 25
    "Ni les réponses fausses ni les blancs ne coûtent de point.",                        // 26
    "Répondre au hasard ne coûte rien : répondez à tout.",                               // 27
    "En moyenne, un hasard ne coûte pas plus qu'un blanc : répondez à tout.",            // 28
    "Répondez dès que vous avez une idée ; ne laissez blanc que sans aucune idée.",      // 29
    "Ne cochez que si vous avez une idée : le hasard coûte des points en moyenne.",      // 30
    "Le temps ne ferme jamais votre copie : un dépassement est seulement noté dessus.",  // 31
    "Temps majoré",                                                                      // 32
    "Aucun",                                                                             // 33
    "Tiers-temps (+1/3)",                                                                // 34
    "Moitié en plus (+1/2)",                                                             // 35
    "Temps double",                                                                      // 36
    "Sans limite de temps",                                                              // 37
    "Seulement si un aménagement vous a été accordé : votre enseignant voit votre choix sur votre copie.",  // 38
    "Choisi avant le début, il ne peut plus changer.",  // 39
    "Clavier : A à F ou 1 à 9 pour cocher, flèches ou Entrée pour avancer, M ou Espace pour marquer à "
    "revoir.",                                                                                     // 40
    "Commencer",                                                                                   // 41
    "Reprendre",                                                                                   // 42
    "Vos réponses précédentes ont été restaurées.",                                                // 43
    "Question",                                                                                    // 44
    "sur",                                                                                         // 45
    "répondues",                                                                                   // 46
    "Une réponse",                                                                                 // 47
    "Plusieurs réponses",                                                                          // 48
    "à cocher",                                                                                    // 49
    "Marquer à revoir",                                                                            // 50
    "Précédente",                                                                                  // 51
    "Suivante",                                                                                    // 52
    "Prochaine à revoir",                                                                          // 53
    "Vue d'ensemble",                                                                              // 54
    "répondue",                                                                                    // 55
    "sans réponse",                                                                                // 56
    "marquée à revoir",                                                                            // 57
    "Cette question me semble floue ou erronée",                                                   // 58
    "Votre enseignant le verra. Votre note n'en dépend pas.",                                      // 59
    "signalée comme douteuse",                                                                     // 60
    "Afficher",                                                                                    // 61
    "Fermer",                                                                                      // 62
    "À revoir",                                                                                    // 63
    "À revoir",                                                                                    // 64
    "Question précédente",                                                                         // 65
    "Question suivante",                                                                           // 66
    "Clair",                                                                                       // 67
    "Sombre",                                                                                      // 68
    "Réduire",                                                                                     // 69
    "Agrandir",                                                                                    // 70
    "Raccourcis",                                                                                  // 71
    "Fiche",                                                                                       // 72
    "Partager",                                                                                    // 73
    "Raccourcis clavier",                                                                          // 74
    "English",                                                                                     // 75
    "Temps restant",                                                                               // 76
    "Temps écoulé",                                                                                // 77
    "Dépassement",                                                                                 // 78
    "Moins de cinq minutes restantes.",                                                            // 79
    "Le temps est écoulé. Votre copie reste ouverte ; le dépassement est noté dessus.",            // 80
    "Vous prenez du retard : passez à la suite et revenez plus tard.",                             // 81
    "Terminer",                                                                                    // 82
    "Rendre votre copie ?",                                                                        // 83
    "sans réponse",                                                                                // 84
    "marquées à revoir",                                                                           // 85
    "Rendre",                                                                                      // 86
    "Continuer",                                                                                   // 87
    "Copie terminée",                                                                              // 88
    "Enregistrer ma copie",                                                                        // 89
    "Copie enregistrée sous {file}. Envoyez ce fichier à votre enseignant comme il l'a demandé.",  // 90
    "Votre enseignant ne l'a pas encore : enregistrez-la, puis envoyez le fichier comme il l'a demandé.",  // 91
    "Effacer mes réponses de cet appareil",                                                              // 92
    "Sur un ordinateur partagé, une fois votre copie envoyée. Votre correction ne s'ouvrira plus ici.",  // 93
    "Vos réponses sont effacées de cet appareil.",                                                       // 94
    "marquée à revoir",                                                                                  // 95
    "Sans réponse :",                                                                                    // 96
    "À revoir :",                                                                                        // 97
    "Ce sujet contient des questions à plusieurs bonnes réponses.",                                      // 98
    "Toutes les questions ont une seule bonne réponse.",                                                 // 99
    "Une copie est en cours sur cet appareil : retapez votre nom pour la reprendre.",             // 100
    "Une copie est en cours sur cet appareil : retapez votre nom et le code pour la reprendre.",  // 101
    "Aller à la question",                                                                        // 102
    "Une copie de « {title} » est en cours sur cet appareil. Rouvrez le même fichier, avec le même nom, pour "
    "la reprendre.",                                                                               // 103
    "Le temps prévu pour les questions déjà répondues, comparé au temps que vous y avez passé.",   // 104
    "Partager ma copie",                                                                           // 105
    "Incomplet",                                                                                   // 106
    "Code de fin",                                                                                 // 107
    "Votre enseignant le donne quand toutes les copies sont rendues.",                             // 108
    "Voir la correction",                                                                          // 109
    "Ouvrir ce ZUV dans l'éditeur",                                                                // 110
    "Voyez comment il est écrit : le Studio l'ouvre dans un nouvel onglet, sans rien installer.",  // 111
    "Note",                                                                                        // 112
    "Par thème",                                                                                   // 113
    "acquis",                                                                                      // 114
    "fragile",                                                                                     // 115
    "à revoir",                                                                                    // 116
    "Juste",                                                                                       // 117
    "En partie juste",                                                                             // 118
    "Faux",                                                                                        // 119
    "Sans réponse",                                                                                // 120
    "votre réponse",                                                                               // 121
    "À retenir",                                                                                   // 122
    "Revoir",                                                                                      // 123
    "Passer en thème sombre",                                                                      // 124
    "Passer en thème clair",                                                                       // 125
    "Texte plus grand",                                                                            // 126
    "Texte plus petit",                                                                            // 127
    "Quitter cette fenêtre est noté sur votre copie.",                                             // 128
    "Solide",                                                                                      // 129
    "Bon niveau",                                                                                  // 130
    "Des bases à consolider",                                                                      // 131
    "À reprendre",                                                                                 // 132
    "À reprendre depuis le début",                                                                 // 133
    "Mes erreurs",                                                                                 // 134
    "Tout",                                                                                        // 135
    "Mes bonnes réponses",                                                                         // 136
    "Aucune question ici.",                                                                        // 137
    "J'ai compris",                                                                                // 138
    "Votre réponse",                                                                               // 139
    "La bonne réponse",                                                                            // 140
    "bonne réponse",                                                                               // 141
    "Pas de réponse.",                                                                             // 142
    "Niveau",                                                                                      // 143
    "{spent} passées, {expected} prévues",                                                         // 144
    "très rapide",                                                                                 // 145
    "très long",                                                                                   // 146
    "À revoir en premier",                                                                         // 147
    "dont {d} de dépassement",                                                                     // 148
    "Télécharger ma fiche de révision",                                                            // 149
    "Votre résultat",                                                                              // 150
    "Enregistrer mon résultat",                                                                    // 151
    "Partager ce ZUV",                                                                             // 152
    "Partagé.",                                                                                    // 153
    "Lien copié : collez-le pour partager le ZUV.",                                                // 154
    "Le partage n'est pas disponible ici : copiez l'adresse de la page.",                          // 155
    "Clavier : flèches pour naviguer, Espace pour « J'ai compris ».",                              // 156
    "Fiche de révision",                                                                           // 157
    "Où j'en suis",                                                                                // 158
    "Mes erreurs",                                                                                 // 159
    "Par quoi commencer",                                                                          // 160
    "Thème",                                                                                       // 161
    "Réussite",                                                                                    // 162
    "État",                                                                                        // 163
    "Aucune : rien à revoir sur ce sujet.",                                                        // 164
    "Cette question : {spent} sur {budget}",                                                       // 165
    "En avance sur le rythme",                                                                     // 166
    "{d} de retard",                                                                               // 167
    "Dans le rythme",                                                                              // 168
    "Vos réponses n'ont pas pu être enregistrées sur cet appareil.",                               // 169
    "Ce fichier est vide. Ouvrez le fichier .kivpack envoyé par votre enseignant.",                // 170
    "Ce fichier est une copie scellée, rendue pour un enseignant : remettez-la à votre enseignant. Pour "
    "passer un sujet, ouvrez le fichier .kivpack envoyé par votre enseignant.",  // 171
    "Ce fichier est l'identité d'un enseignant, pas un sujet. Pour passer un sujet, ouvrez le fichier "
    ".kivpack envoyé par votre enseignant.",  // 172
    "Ouverture du sujet…",                                                                         // 173
    "Avant de commencer",                                                                          // 174
    "Bloc de code",                                                                                // 175
    "Bloc de code en {language}",                                                                  // 176
    "Votre copie n'est pas conservée sur cet ordinateur : enregistrez-la maintenant avec « Enregistrer ma "
    "copie », puis envoyez le fichier comme votre enseignant l'a demandé.",  // 177
    "Kivalde est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez fermer celle-ci.",  // 178
    "Formule",  // 179
};
// Common first step of tag_is_french and lang_of_tag, so that both judge the same normalised form.
// Language tags are case-insensitive and made of ASCII, so lowering ASCII letters is enough and no
// locale is involved. The result is a string of its own: it does not depend on how long the
// caller's view stays valid.
std::string ascii_lower_trimmed(std::string_view tag) {
    // Trimming comes first and only narrows the view, so the padding is never lowered or copied
    // into the result. For example " FR-ca " is cut to "FR-ca" and then becomes "fr-ca". An empty
    // tag gives an empty string, which both callers take as no match.
    return format::ascii_lower(format::trim(tag));
}

}  // namespace

// The reference points at a constant with static storage, so it can be kept for the whole run and
// switching language means calling again, not altering a table. Two entries may read alike in one
// language and differ in the other: 46 and 55 are both "answered" in English but "répondues" and
// "répondue" in French, while 63 and 64 are both "À revoir" in French. Such pairs must not be
// merged. Entry 75 names the other language, in that language, so it reads "Français" in the
// English table.
const PlayerTexts& player_texts(Lang lang) {
    // English is the fallback: a Lang value other than French, including one added later, lands on
    // the English table without any compiler warning. A third language needs its own branch here
    // as well as its own table, and the same goes for lang_code.
    return lang == Lang::French ? kFrench : kEnglish;
}

// Gives the short tag for a language, in a form that lang_of_tag reads back: French becomes "fr",
// which maps to French again, and English does the same through "en". Keep the two functions in
// step when a language is added, or a tag written by one will not be understood by the other.
std::string_view lang_code(Lang lang) {
    // Both results are string literals, so the returned view never dangles and may be stored
    // without copying. As in player_texts, whatever is not French is reported as English, which
    // keeps the code and the wording in agreement.
    return lang == Lang::French ? "fr" : "en";
}

// A yes-or-no test on the beginning of the tag, looser than lang_of_tag. It looks at the first two
// letters and ignores what follows, so "fr_ca" and "french" pass here although lang_of_tag maps
// neither of them. Use lang_of_tag where an unknown language must be told apart from English,
// since a false result here covers both.
bool tag_is_french(std::string_view tag) {
    // The normalised copy is what lets the comparison below be written in lower case only: "FR",
    // "Fr-be" and " fr " must all pass, and starts_with compares characters exactly.
    const std::string t = ascii_lower_trimmed(tag);
    // Only the start counts, so "fr-CA" gives true while "en-FR", where the letters name a region,
    // gives false. An empty tag or a lone "f" is too short to match and gives false as well.
    return t.size() >= 2 && t.starts_with("fr");
}

// Maps a tag to one of the two languages that have a table, going by its primary part, the piece
// before the first hyphen. Script and region are dropped: "en-GB" and "en-US" both give English,
// as there is one English table. An unrecognised tag yields an empty optional rather than a
// default, which leaves the fallback to the caller; choose_paper_language relies on that to ignore
// such tags.
std::optional<Lang> lang_of_tag(std::string_view tag) {
    // This must be a named local: the view taken on the next line points into its characters.
    // Passing the call's result straight into a string_view would leave that view looking at a
    // string already destroyed.
    const std::string t = ascii_lower_trimmed(tag);
    // With "fr-ca", find returns 2 and the view is "fr". With plain "fr" there is no hyphen, find
    // returns npos, and substr clamps the length to the end, so the whole tag is kept and no
    // separate case is needed. A tag that is empty or starts with a hyphen gives an empty view,
    // which matches neither language. Working on a view avoids a second string copy.
    const std::string_view primary = std::string_view(t).substr(0, t.find('-'));
    // The whole primary part has to be equal, not just its beginning: "fra" or "french" is not
    // accepted. The hyphen is the only separator recognised, so "fr_ca" stays in one piece and is
    // not matched either.
    if (primary == "fr") return Lang::French;
    // English needs an explicit test here, unlike in player_texts and lang_code where it is the
    // remainder. Without it, a German tag could not be told from an English one.
    if (primary == "en") return Lang::English;
    // Reached for a tag such as "de" or an empty one. Returning English instead would make
    // choose_paper_language list a language that the paper never named.
    return std::nullopt;
}

// Works out the language to show a paper in and the list of languages it offers. The language in
// use wins whenever the paper offers it; otherwise the paper's own language is taken if it is
// among those offered, and failing that the first one offered. A paper that offers nothing
// recognisable falls back on its own tag, then on the language in use. For example, with English
// in use, own tag "fr" and tags "fr" and "de", the list holds French alone and French is chosen.
PaperLanguage choose_paper_language(std::string_view paper_lang, const std::vector<std::string>& languages,
                                    Lang current) {
    // Stays empty when the paper's tag is missing or names a language without a table, so each
    // later use has to test it before reading the value. It is read once here because both
    // fallback branches below need it.
    const std::optional<Lang> own = lang_of_tag(paper_lang);
    // Starting from the language in use makes "no change" the default: the branches below only
    // assign when there is a reason to leave it, and a paper with neither a known tag nor a known
    // offer keeps the player as it was.
    PaperLanguage out{current, {}};
    // The paper's order is preserved, and it has a meaning: the first language recognised becomes
    // the last-resort choice further down. Sorting the list or filling it in another order could
    // therefore change the language shown.
    for (const std::string& tag : languages) {
        // Tags are compared after mapping, not as text, so variants of one language count as the
        // same. The list "fr-CA", "fr", "de" yields French twice and then nothing.
        const std::optional<Lang> l = lang_of_tag(tag);
        // Two conditions keep the list clean: the tag must map to a language, and that language
        // must not be there yet. The test on l comes first because reading an empty optional is
        // undefined behaviour. For "fr-CA", "fr", "de" only the first tag adds an entry, the
        // second is a duplicate and the third is unknown. A linear search is enough, since
        // lang_of_tag can produce just two different values.
        if (l && std::find(out.offered.begin(), out.offered.end(), *l) == out.offered.end())
            out.offered.push_back(*l);
    }
    // The capture is by reference, so the lambda looks at the list inside out without copying it.
    // It is defined after the loop and used only below it, when the list is complete; asking
    // earlier would give answers that depend on how many tags had been read.
    const auto offers = [&](Lang l) {
        // On an empty list, find returns end() at once and the answer is false. The branch below
        // still treats the empty list separately, because there the paper's own language is
        // accepted without being offered.
        return std::find(out.offered.begin(), out.offered.end(), l) != out.offered.end();
    };
    // An empty list covers two situations handled alike: the paper gave no tags, or none of them
    // mapped to a language. Testing out.offered rather than the languages argument is what brings
    // them together, so a paper listing only "de" is treated like one listing nothing. This check
    // must also come first, because the other branch reads the front of the list.
    if (out.offered.empty()) {
        // With nothing offered, the paper's own tag decides even against the language in use: own
        // tag "fr" and English in use give French. The offered list is left empty all the same, so
        // the caller can still see that there is no choice to propose. An unknown own tag, "de"
        // for instance, leaves the language in use untouched.
        if (own) out.lang = *own;
    } else if (!offers(current)) {
        // The condition is own && offers(*own) taken as a whole, and its order matters: offers
        // reads the optional only once it is known to hold a value. With own tag "en", tags "fr"
        // and English in use, English is recognised but not offered, so the first offered
        // language, French, is taken. Calling front() is valid because this branch runs only on a
        // list that is not empty.
        out.lang = own && offers(*own) ? *own : out.offered.front();
    }
    // When the language in use is among those offered, neither branch has assigned anything and it
    // comes back unchanged, even if the paper's own tag names another one. A paper with own tag
    // "fr" that offers both languages thus stays in English for someone already using English.
    return out;
}

// Replaces each {name} in a text by its value, as many times as it occurs. Holes are found by
// name, not by position, so a translation is free to put them in another order; the names
// themselves must be the same in both tables and in the calling code. A misspelt name raises no
// error: the hole simply stays visible in the result.
std::string fill_template(std::string_view text, const TemplateValues& values) {
    // The work is done on a copy because the text is usually a view of a constant table entry,
    // which must stay intact for the next call. With no values to fill in, this copy is returned
    // as it is.
    std::string out(text);
    // Each pass handles one name over the whole text and hands its result to the next pass. A
    // later pass therefore also reads what earlier ones inserted: if a title contains "{file}" and
    // file comes after title in the list, that part of the title is replaced too. The order of the
    // values matters in that case only.
    for (const auto& [name, value] : values) {
        // The braces are part of what is searched, so the name d matches "{d}" and not each letter
        // d in the sentence. They also mean the searched string is at least two characters long,
        // even for an empty name; an empty one would be found at the same spot again and again,
        // and the loop below would never end.
        const std::string hole = "{" + std::string(name) + "}";
        // Declared inside the loop so that each name starts from an empty result. The pass reads
        // out and writes next; inserting into out directly would shift the positions still to be
        // searched and move the tail of the text at each replacement.
        std::string next;
        // Marks how much of out has already been carried over to next. It starts at 0 for each
        // name, because the text being searched is a new one after every pass.
        std::size_t at = 0;
        // Take "This question: {spent} of {budget}" with spent set to "1:05". The first search
        // finds the hole at 15, and at then moves to 15 + 7 = 22, just after the closing brace;
        // the next search finds nothing and the loop ends. Because the search goes on in the old
        // text, an inserted value is not scanned for its own hole, so a value of "{spent}" for
        // spent cannot loop for ever.
        for (std::size_t hit; (hit = out.find(hole, at)) != std::string::npos; at = hit + hole.size()) {
            // Copies the plain text between the previous hole and this one, which must happen
            // before the value is added or the two would change places. The length is hit - at, 15
            // - 0 in the example above. When two holes touch, or one opens the text, the length is
            // 0 and nothing is added.
            next.append(out, at, hit - at);
            // The value goes in as it stands, with no escaping or formatting. An empty value
            // simply removes the hole, while the spaces on either side of it remain.
            next += value;
        }
        // Adds what follows the last hole, or the entire text if this name does not occur in it.
        // Without this line, text after the last hole would be lost, and a name with no hole would
        // empty the string. When a hole closes the text, at equals the length of out; append
        // accepts that position and adds nothing.
        next.append(out, at);
        // The finished pass becomes the input of the next one. In the example, the pass for budget
        // starts from "This question: 1:05 of {budget}" and finds its hole at 23. Moving hands
        // over the buffer instead of copying it, and next goes out of scope right after, so its
        // emptied state is never read.
        out = std::move(next);
    }
    // Holes for which no value was given are still there, braces included, so a caller has to
    // supply each name that the chosen entry uses. Names that match no hole have had no effect,
    // which allows the same set of values to serve texts that use only some of them.
    return out;
}

}  // namespace kiv::player
