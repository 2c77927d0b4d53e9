/*
 * Holds the interface's wording as constant tables, one set for each language, and hands out the
 * set for a given language. A set joins the main entries with pointers to its correction and tour
 * tables and a language tag, so one reference gives access to all three. An entry is known by its
 * position alone, which makes order the link between the languages: the same position must carry
 * the same message in both. Parts in braces, such as {n} or {n:copy|copies}, are written in the
 * form that fill_text replaces, and their names must agree with the pairs given to it.
 */
#include "texts/texts.hpp"

// The interface tables, English then French, entry by entry. Texts naming
// the hosted player leave its address out while the build gives none.
#ifndef KIV_SITE_ADDRESS
#define KIV_SITE_ADDRESS ""
#endif

namespace kiv::studio {

namespace {

// The size of a literal counts its closing null, so it is above 1 as soon as the address has one
// character. Being a constant, it lets the tables below choose their wording while they are built.
// Both wordings are compiled in either case and the address is joined to its neighbours as a
// literal, so the macro must expand to a string literal and not to a variable. The texts add
// "/kivalde/player/" straight after it, so an address ending in a slash would show two.
constexpr bool has_site = sizeof(KIV_SITE_ADDRESS) > 1;

// The numbers in the comments are the positions, 0 to 122, and nothing checks them: an entry
// inserted in the middle shifts all those after it, here and for the code that reads them.
// Neighbouring literals join into one entry until a comma, so a lost comma merges two entries and
// shifts the rest. A choice may hold more than a noun: in entry 28 it carries the verb, "question
// of this theme has" or "questions of this theme have". Entry 75 chooses twice, on different
// names: with changes at 2 and away at 1 it reads "2 answer changes" and "1 exit".
constexpr CorrectTexts correct_en{{{
    /* 0 */
    "The paper is the last one you published from this computer, or the package you load. Then add the "
    "candidates' copies: they open with your identity only. Everything stays on this computer.",
    /* 1 */ "Load a package (.kivpack)",
    /* 2 */ "Use the last paper published",
    /* 3 */ "Add copies (.kivres)",
    /* 4 */
    "All the copies at once: select them together in their folder (Ctrl+A), or drop the whole lot anywhere "
    "on the page, the package with them.",
    /* 5 */ "{n} {n:file|files} waiting for your identity.",
    /* 6 */ "Paper: {title}",
    /* 7 */ "{n} {n:copy|copies} opened.",
    /* 8 */ "Not taken",
    /* 9 */ "not a package or a copy",
    /* 10 */ "made for another teacher's identity",
    /* 11 */ "this copy is already in",
    /* 12 */ "damaged or altered file",
    /* 13 */ "Start again",
    /* 14 */ "{n} {n:copy|copies} · mean {mean}/20 · median {median}/20 · mean time {minutes}",
    /* 15 */ "Reliability of the paper (KR-20): {value}, {level}.",
    /* 16 */ "very low: marks say little",
    /* 17 */ "low: read the marks with care",
    /* 18 */ "fair",
    /* 19 */ "good",
    /* 20 */ "What do these figures mean?",
    /* 21 */
    "D, from -1 to 1: how much better the strongest copies do on a question than the weakest. Near 0, the "
    "question hardly separates them; below 0, the strongest miss it more, often the sign of a doubtful key.",
    /* 22 */
    "Reliability (KR-20), from 0 to 1: whether the questions measure the same thing together. From 0.7, the "
    "marks can support a decision.",
    /* 23 */ "A wrong option is one of the answers offered that are not right (also called a distractor).",
    /* 24 */ "Fewer than 30 copies: the figures below are trends to confirm, not verdicts.",
    /* 25 */ "Fewer than 8 copies: D and reliability are not computed.",
    /* 26 */ "1 · To teach again",
    /* 27 */ "{theme}: {rate} % success, {share} % of the class not there yet",
    /* 28 */
    "Check first: {n} {n:question of this theme has|questions of this theme have} a doubtful key or were "
    "reported by students ({ids}); the notion may be fine.",
    /* 29 */ "No theme is under the threshold for this class.",
    /* 30 */ "{theme} has only {n} {n:question|questions}: its rate is not usable.",
    /* 31 */ "2 · Shared confusions",
    /* 32 */ "{rate} % chose «{option}» ({question})",
    /* 33 */ "No wrong option drew a quarter of the answers or more, well beyond what chance would give it.",
    /* 34 */ "3 · Questions to review",
    /* 35 */ "{question} · key or wording to check: the strongest students prefer «{rival}»",
    /* 36 */ "{question} · the strongest students miss it more than the others (D = {d}): probably ambiguous",
    /* 37 */
    "{question} · reported as unclear or wrong by {n} {n:student|students}: reread the statement and the key",
    /* 38 */ "{question} · missed by {pct} % of the class",
    /* 39 */ "{question} · missed by {pct} %, left blank by {blank} % of the class",
    /* 40 */ "{question} · left blank by {blank} % of the class",
    /* 41 */ "{question} · {n} {n:wrong option|wrong options} never chosen",
    /* 42 */ "{question} · succeeded by everyone",
    /* 43 */ "{question} · separates strong and weak students poorly (D = {d})",
    /* 44 */ "No question needs rewriting.",
    /* 45 */ "Neutralize",
    /* 46 */ "Accept «{option}»",
    /* 47 */
    "Neutralize takes the question out of the marks; Accept makes that option the right answer. Every copy "
    "is marked again at once, and you can undo.",
    /* 48 */ "Your decisions on the key",
    /* 49 */ "{question} neutralized: out of the marks, every copy is marked on {n} {n:question|questions}",
    /* 50 */ "{question}: key corrected, right answer «{options}»",
    /* 51 */ "Undo",
    /* 52 */ "4 · Copies to look at closely",
    /* 53 */ "An anomaly is a reason to ask a question, never a verdict.",
    /* 54 */ "{name}: a copy of another paper, left out",
    /* 55 */ "{name}: {n} copies under this name",
    /* 56 */ "{name}: {n} {n:answer|answers} to questions missing from the key",
    /* 57 */ "{first} and {second}: the same answers, {n} identical {n:mistake|mistakes} among them",
    /* 58 */ "{name}: left the exam window {n} {n:time|times} ({minutes} away)",
    /* 59 */ "{name}: {minutes} over the time limit (the mark ignores it)",
    /* 60 */ "{name}: a very good copy handed in after {minutes}",
    /* 61 */ "{name}: extra time declared ({extension}), to check against your list of arrangements",
    /* 62 */ "{name}: extra time without limit declared, to check against your list of arrangements",
    /* 63 */ "5 · Marks",
    /* 64 */ "Name",
    /* 65 */ "Mark /20",
    /* 66 */ "Correct",
    /* 67 */ "Partly correct",
    /* 68 */ "Wrong",
    /* 69 */ "Blank",
    /* 70 */ "Time",
    /* 71 */ "Sheet",
    /* 72 */ "Timeline",
    /* 73 */ "Timeline of the copy",
    /* 74 */ "Facts to talk about with the student, never a verdict.",
    /* 75 */
    "{changes} answer {changes:change|changes}: {rw} from right to wrong, {wr} from wrong to right, {ww} "
    "from wrong to wrong. {away} {away:exit|exits} from the exam window, {minutes} away.",
    /* 76 */ "Nothing was recorded for this copy.",
    /* 77 */ "{question}: «{options}»",
    /* 78 */ "right",
    /* 79 */ "partly right",
    /* 80 */ "wrong",
    /* 81 */ "replaces a right answer",
    /* 82 */ "corrects a wrong answer",
    /* 83 */ "changes a wrong answer",
    /* 84 */ "{question}: answer cleared",
    /* 85 */ "leaves the exam window ({duration})",
    /* 86 */ "leaves the exam window (not back before hand-in)",
    /* 87 */ "hands in the copy",
    /* 88 */ "Export notes.csv",
    /* 89 */ "Export themes.csv",
    /* 90 */ "Export questions.csv",
    /* 91 */ "What to review",
    /* 92 */ "Where I stand",
    /* 93 */ "My mistakes ({n})",
    /* 94 */ "None. Nothing to review on this paper.",
    /* 95 */ "My answer:",
    /* 96 */ "I did not answer",
    /* 97 */ "The right answer:",
    /* 98 */ "Your teacher is checking the key of this question: ask in class.",
    /* 99 */ "To remember:",
    /* 100 */ "Revise:",
    /* 101 */ "Where to start",
    /* 102 */ "(too few questions to conclude)",
    /* 103 */ "acquired",
    /* 104 */ "fragile",
    /* 105 */ "to relearn",
    /* 106 */ "Print this sheet",
    /* 107 */ "Export",
    /* 108 */ "Export the class results",
    /* 109 */ "Revision sheet of this student",
    /* 110 */ "Timeline of this copy",
    /* 111 */ "Undo this decision",
    /* 112 */ "Print",
    /* 113 */ "Close",
    /* 114 */ "Opening copies: {n} of {total}",
    /* 115 */ "{n} {n:copy|copies} opened, {left} of another paper left out of the marks.",
    /* 116 */
    "{n} {n:file|files} kept for after the sample class: {n:it opens|they open} in your own correction "
    "when you leave it.",
    /* 117 */ "Candidates {from} to {to} of {n}",
    /* 118 */ "Previous candidates",
    /* 119 */ "Next candidates",
    /* 120 */ "Anomalies {from} to {to} of {n}",
    /* 121 */ "Previous anomalies",
    /* 122 */ "Next anomalies",
}}};

// Entries 5 to 20 go in pairs, a step's title and then its text: 5 and 6 for writing, 7 and 8 for
// checking, up to 19 and 20 for import and export. A new step therefore needs two entries side by
// side, in both languages. This table has no marks to fill: the 32 copies are written out in
// entries 0, 1 and 14, and again in entry 34 of the main table, so a sample class of another size
// means changing each of them, in French too.
constexpr TourTexts tour_en{{{
    /* 0 */ "Preparing the sample class: paper, package and 32 fictional copies...",
    /* 1 */ "Sample class ready: the paper is in the editor, 32 fictional copies wait in Correct.",
    /* 2 */ "The sample class could not be prepared.",
    /* 3 */ "Sample class tour",
    /* 4 */ "A fictional paper and class. Click a step to go there.",
    /* 5 */ "Write.",
    /* 6 */
    "Edit a question; the preview shows it as a student will, on a phone or in the dark theme, with its "
    "formulas, picture and coloured code.",
    /* 7 */ "Check.",
    /* 8 */ "The live check flags every problem, question by question, before anything is published.",
    /* 9 */ "Set up.",
    /* 10 */ "Duration, scoring, penalties, shuffling, and the themes with their course references.",
    /* 11 */ "Publish.",
    /* 12 */
    "Create your identity, then publish: a signed package, its opening code and a room sheet to print.",
    /* 13 */ "Correct.",
    /* 14 */
    "32 fictional copies are already in: what to reteach, shared confusions, questions to read again, "
    "then the marks.",
    /* 15 */ "Settle a doubtful key.",
    /* 16 */
    "A box ticked by mistake puts the key in doubt: accept the answer the strongest students chose, and "
    "every mark is computed again.",
    /* 17 */ "Look at a copy.",
    /* 18 */
    "Identical copies, exits from the window, overtime: open a student's timeline or revision sheet, "
    "export the marks as CSV.",
    /* 19 */ "Import and export.",
    /* 20 */
    "In the top bar: import a GIFT, Moodle XML, Aiken or CSV bank, export to Moodle or as a paper without "
    "answers.",
    /* 21 */
    "The copies are opened with a public sample identity that serves them only. To publish a real paper, "
    "create your own identity.",
    /* 22 */ "Open the sample class? Your draft is set aside and comes back when you leave the tour.",
    /* 23 */ "Open the sample class",
    /* 24 */ "Leave the sample class",
    /* 25 */
    "Leave the tour? The paper in the editor is your own work: it will be replaced, and your set-aside "
    "draft comes back.",
    /* 26 */ "Tour over: your draft is back in the editor.",
}}};

// Entries 0 to 264 are known by number; the ten after them carry a constant's name in their
// comment, and their order here must match the values of those constants. Some words stand at
// several positions on purpose, since each place in the interface has its own entry: 220 and 228
// are the same in English but differ in French, so merging them would lose a wording. In entry 24
// the choice hangs on count, which is not itself shown: 1 gives "Theme", 2 gives "Themes". The two
// pointers at the end need tables that are defined above and last for the whole run.
constexpr Texts texts_en{
    {{
        /* 0 */ "Kivalde Studio",
        /* 1 */ "Write",
        /* 2 */ "Settings",
        /* 3 */ "Publish",
        /* 4 */ "New",
        /* 5 */ "New paper",
        /* 6 */ "Replace the current paper? Export it first to keep it.",
        /* 7 */ "Import",
        /* 8 */ "Paste",
        /* 9 */ "Paste a paper copied from an AI's answer or a text editor",
        /* 10 */
        "The browser did not give access to the clipboard: click an empty part of the page and press Ctrl+V.",
        /* 11 */
        "The clipboard holds no paper the Studio can read. Pasted as text, it reads: the whole answer of an "
        "AI given the Studio's prompt (Help menu), a .zuv.md paper, and Moodle XML, GIFT, Aiken or CSV banks "
        "(CSV with its header row). For a file, use Import.",
        /* 12 */ "The pasted text could not be read",
        /* 13 */ "Imported questions",
        /* 14 */ "Help",
        /* 15 */ "Help: getting started, writing guide, AI prompt",
        /* 16 */ "Getting started (website)",
        /* 17 */ "Writing a good quiz (website)",
        /* 18 */
        "Your paper has {mine} {mine:question|questions}; the file brings {theirs}. Add them after yours, or "
        "replace your paper?",
        /* 19 */
        "Your paper has {mine} {mine:question|questions}; the pasted text brings {theirs}. Add them after "
        "yours, or replace your paper?",
        /* 20 */ "Add to my paper",
        /* 21 */ "Replace my paper",
        /* 22 */ "Cancel",
        /* 23 */ "{n} {n:question added|questions added} at the end of your paper.",
        /* 24 */ "{count:Theme|Themes} of the imported questions: {themes}. Rename in Settings if needed.",
        /* 25 */ "Why?",
        /* 26 */ "Write a quiz",
        /* 27 */
        "Four ways to start. Whatever you pick, everything stays on this computer: no account, no server.",
        /* 28 */ "Write a question",
        /* 29 */ "Type it here: the validator comments as you write and the student preview follows below.",
        /* 30 */ "A paper (.zuvz, .zuv.md) or a Moodle XML, GIFT, Aiken or CSV bank.",
        /* 31 */ "Copy the AI prompt",
        /* 32 */
        "Paste it into your AI with your course at the end, copy its whole answer, then press Paste.",
        /* 33 */ "See a sample class",
        /* 34 */ "A fictional paper and 32 copies already corrected, with a short tour.",
        /* 35 */
        "Prompt copied: paste it into your AI, add your course at the end, then press Paste here with its "
        "answer.",
        /* 36 */
        "The browser kept the clipboard to itself: the prompt was saved as a text file to open and copy.",
        /* 37 */ "kivalde-ai-prompt.txt",
        /* 38 */ "The validator comments on the question as soon as you write it.",
        /* 39 */ "Export .zuvz",
        /* 40 */ "Export .zuv.md",
        /* 41 */ "Paper without answers",
        /* 42 */ "Export Moodle XML",
        /* 43 */ "Light",
        /* 44 */ "Dark",
        /* 45 */ "Your draft was restored from this computer.",
        /* 46 */ "Paper imported.",
        /* 47 */ "The paper named by the link could not be loaded.",
        /* 48 */ "This file is neither a paper (.zuvz, .zuv.md) nor a bank (GIFT, Moodle XML, Aiken, CSV)",
        /* 49 */ "Only images, sounds and videos can be added to a statement.",
        /* 50 */ "Select a question before adding media.",
        /* 51 */ "The microphone is not available (refused or missing).",
        /* 52 */ "Saved on this computer",
        /* 53 */ "Close",
        /* 54 */ "Start a new, empty paper",
        /* 55 */ "Import a paper (.zuvz, .zuv.md, Moodle XML, GIFT, CSV)",
        /* 56 */ "Export",
        /* 57 */ "Export your paper to a file",
        /* 58 */ "Switch to the light theme",
        /* 59 */ "Switch to the dark theme",
        /* 60 */ "Write and edit your questions",
        /* 61 */ "Settings of the paper: title, time, scoring, themes",
        /* 62 */ "Publish your paper for your students",
        /* 63 */ "Correct your students' copies",
        /* 64 */ "Add a question to this theme",
        /* 65 */ "Add an answer",
        /* 66 */ "Add a theme",
        /* 67 */ "Add a text paragraph",
        /* 68 */ "Add a code block",
        /* 69 */ "Add a formula",
        /* 70 */ "Add a media: image, sound or video",
        /* 71 */ "Record a sound with the microphone",
        /* 72 */ "Move this question up",
        /* 73 */ "Move this question down",
        /* 74 */ "Duplicate this question",
        /* 75 */ "Delete this question",
        /* 76 */ "Move this answer up",
        /* 77 */ "Move this answer down",
        /* 78 */ "Remove",
        /* 79 */ "Stop",
        /* 80 */ "Move this theme up",
        /* 81 */ "Move this theme down",
        /* 82 */ "Preview on a computer",
        /* 83 */ "Preview on a phone",
        /* 84 */ "Preview in the light theme",
        /* 85 */ "Preview in the dark theme",
        /* 86 */ "Print",
        /* 87 */ "Download",
        /* 88 */ "Download the package again",
        /* 89 */ "Questions",
        /* 90 */ "Question",
        /* 91 */ "Drag onto another theme to move it there.",
        /* 92 */ "(no statement yet)",
        /* 93 */ "error",
        /* 94 */ "to check",
        /* 95 */ "ready",
        /* 96 */ "Question type",
        /* 97 */ "No question yet: add one from the list.",
        /* 98 */ "Question",
        /* 99 */ "Id",
        /* 100 */ "An id cannot be empty.",
        /* 101 */ "No space and no | in an id.",
        /* 102 */ "Another question already has this id.",
        /* 103 */ "Theme",
        /* 104 */ "Level",
        /* 105 */
        "Bloom's levels: what the question asks of the student, from 1 (remember a fact) to 5 (evaluate, "
        "judge); it also sets the estimated time.",
        /* 106 */ "Not set",
        /* 107 */ "1 Remember",
        /* 108 */ "2 Understand",
        /* 109 */ "3 Apply",
        /* 110 */ "4 Analyse",
        /* 111 */ "5 Evaluate",
        /* 112 */ "Time (s)",
        /* 113 */ "from level",
        /* 114 */ "Single answer",
        /* 115 */ "Multiple answers",
        /* 116 */ "True or false",
        /* 117 */ "Up",
        /* 118 */ "Down",
        /* 119 */ "Duplicate",
        /* 120 */ "Delete",
        /* 121 */ "Statement",
        /* 122 */ "Text",
        /* 123 */ "Code",
        /* 124 */ "Formula",
        /* 125 */ "Formulas: $x^2$ inside a sentence, $$x^2$$ on their own line, \\$ for a dollar sign.",
        /* 126 */ "Media",
        /* 127 */ "Record",
        /* 128 */ "Stop recording",
        /* 129 */ "Drop or paste an image, a sound or a video anywhere.",
        /* 130 */ "Text",
        /* 131 */ "Code",
        /* 132 */ "Language",
        /* 133 */ "Highlighted lines",
        /* 134 */ "Text alternative",
        /* 135 */ "What a student who cannot see or hear it should know.",
        /* 136 */ "Move this block up",
        /* 137 */ "Move this block down",
        /* 138 */ "Remove this block",
        /* 139 */ "Answers",
        /* 140 */ "Tick the correct answers.",
        /* 141 */ "Tick the correct answer.",
        /* 142 */ "Answer",
        /* 143 */ "Why this answer is right or wrong",
        /* 144 */ "Correct answer",
        /* 145 */ "Answer",
        /* 146 */ "Remove this answer",
        /* 147 */ "Rule to remember",
        /* 148 */ "Where to revise",
        /* 149 */ "Validator",
        /* 150 */ "The class's results",
        /* 151 */
        "Got right by {percent} % of {asked} {asked:copy|copies} · {blank} blank · {seconds} s on average",
        /* 152 */ "Small class: a tendency to confirm.",
        /* 153 */ "{percent} % ({picked})",
        /* 154 */ "correct in the key",
        /* 155 */ "new answer, no figure",
        /* 156 */ "Nothing to fix.",
        /* 157 */ "Error",
        /* 158 */ "Warning",
        /* 159 */ "Info",
        /* 160 */ "paper",
        /* 161 */ "line",
        /* 162 */ "question",
        /* 163 */ "theme",
        /* 164 */ "Rules guide",
        /* 165 */ "Student preview",
        /* 166 */ "Computer",
        /* 167 */ "Phone",
        /* 168 */ "Paper",
        /* 169 */ "Title of the paper",
        /* 170 */ "Introduction shown to students",
        /* 171 */ "Language of the paper",
        /* 172 */ "Interface languages offered to students",
        /* 173 */ "None ticked: no language switch, the interface follows the paper's language.",
        /* 174 */ "Author notes (never shown to students)",
        /* 175 */ "Time",
        /* 176 */ "Duration in minutes (0: no limit)",
        /* 177 */ "Estimated answering time:",
        /* 178 */
        "From each question's level, plus a fifth for margin; the length of a statement, a calculation or "
        "code is not counted. A question that takes longer gets its own time in its More settings.",
        /* 179 */ "The time never closes a copy: going over is only noted on it, the mark does not change.",
        /* 180 */ "Not set",
        /* 181 */ "min",
        /* 182 */ "Scoring",
        /* 183 */ "All or nothing",
        /* 184 */ "Partial credit",
        /* 185 */ "Points lost per wrong answer",
        /* 186 */ "Points lost per blank question",
        /* 187 */ "Exam",
        /* 188 */ "Shuffle the questions",
        /* 189 */ "Shuffle the answers",
        /* 190 */ "Tell how many answers to tick",
        /* 191 */ "Let students declare extra time (a third, a half, double, untimed); their copy shows it",
        /* 192 */ "More settings: id and time",
        /* 193 */ "Themes",
        /* 194 */ "Name of the theme",
        /* 195 */ "Where to revise",
        /* 196 */ "Theme",
        /* 197 */ "New theme",
        /* 198 */ "Delete this empty theme",
        /* 199 */ "About the whole paper",
        /* 200 */ "Fix the errors shown in Write before publishing.",
        /* 201 */ "Teacher identity",
        /* 202 */
        "It signs your papers and is the only key to your students' copies. Keep the file and its "
        "passphrase: without them, copies cannot be read.",
        /* 203 */ "Load my identity (.kivid)",
        /* 204 */ "Passphrase",
        /* 205 */ "Unlock",
        /* 206 */ "Create an identity",
        /* 207 */ "New passphrase (12 characters or more)",
        /* 208 */ "Same passphrase again",
        /* 209 */ "Create and download",
        /* 210 */ "Identity ready. Fingerprint:",
        /* 211 */
        "The fingerprint is a short code that names your identity: students see it when they open your paper "
        "and can check it against the room sheet, so a paper signed by someone else shows.",
        /* 212 */
        "Your identity was saved as teacher.kivid, in the folder you chose. Keep it somewhere safe (a USB "
        "key, your cloud storage): with its passphrase, it is the only key to your students' copies.",
        /* 213 */ "Download my identity again",
        /* 214 */ "Your identity is kept on this computer: type its passphrase to unlock it.",
        /* 215 */ "Forget the identity kept on this computer",
        /* 216 */ "Create another identity",
        /* 217 */
        "Careful: the copies of the papers published with your current identity open with it alone. Create "
        "another one only if you have lost it for good.",
        /* 218 */ "Keep my identity on this computer (still locked by its passphrase)",
        /* 219 */
        "The validator still has {n} {n:warning|warnings}: you can publish, but read them in Write first.",
        /* 220 */ "How students take it",
        /* 221 */ "Send {file} to your students (school platform, email, USB key) or put it online.",
        /* 222 */
        has_site ? "They open it in the player, in any browser, nothing to install: " KIV_SITE_ADDRESS
                   "/kivalde/player/ (or in the Kivalde app)."
                 : "They open it in the player, the Kivalde app.",
        /* 223 */ "When the exam starts, give the opening code: it is on the room sheet below.",
        /* 224 */
        "At the end, each student saves their copy (a .kivres file) and sends it to you: open them in "
        "Correct.",
        /* 225 */ "Wrong passphrase, or not an identity file.",
        /* 226 */ "The two passphrases differ.",
        /* 227 */ "12 characters or more.",
        /* 228 */ "How students take it",
        /* 229 */ "Exam: answers hidden, each student hands in a copy",
        /* 230 */ "Practice: no code, the correction shows as soon as the student finishes",
        /* 231 */ "Opening code",
        /* 232 */
        "The paper stays unreadable until you give this code, on the board when the exam starts. Useful when "
        "the file reaches students beforehand, or when another class takes the same paper later.",
        /* 233 */ "End code",
        /* 234 */
        "Once every copy is in, you reveal this code and each student reads their detailed correction. "
        "Without it, students only hand in and never see the correction.",
        /* 235 */ "Publish",
        /* 236 */ "Encrypting...",
        /* 237 */ "Package downloaded:",
        /* 238 */ "Download again",
        /* 239 */ "Opening code",
        /* 240 */ "End code",
        /* 241 */ "Keep it secret until every copy is in.",
        /* 242 */ "Teacher fingerprint",
        /* 243 */ "Print the room sheet",
        /* 244 */ "Questions",
        /* 245 */ "Duration",
        /* 246 */ "no limit",
        /* 247 */
        has_site ? "Open the paper in the player: " KIV_SITE_ADDRESS "/kivalde/player/ (or the Kivalde app)."
                 : "Open the paper in the player, the Kivalde app.",
        /* 248 */ "Check that the fingerprint shown is the one on this sheet.",
        /* 249 */ "Type your name, then the opening code.",
        /* 250 */ "When done, hand in, save your copy and send the file to your teacher.",
        /* 251 */ "Type your name.",
        /* 252 */ "The correction opens with a code given after the exam.",
        /* 253 */ "Practice paper: no code, the correction shows at the end.",
        /* 254 */ "Correct",
        /* 255 */
        "The draft stored on this computer could not be read. It is kept as it was: save it as a file before "
        "you start a new paper.",
        /* 256 */ "Save the unreadable draft",
        /* 257 */
        "This file would make the paper larger than a .zuvz bundle can hold (100 MB for one file, 200 MB in "
        "all): it was not added.",
        /* 258 */ "The identity file is not saved yet: download it again and keep it somewhere safe.",
        /* 259 */ "The package is not saved yet: download it again before you send it.",
        /* 260 */
        "Another identity is kept on this computer. Keep this one in its place? The copies of papers "
        "published "
        "with the other one open with it alone.",
        /* 261 */ "This is the sample class's public identity: it cannot sign or open your own papers.",
        /* 262 */ "No question could be taken from this {format} bank.",
        /* 263 */ "{n} more {n:note|notes}",
        /* 264 */ "Status",
        /* TEXT_RESTORING_DRAFT */ "Restoring your draft from this computer…",
        /* TEXT_ADDING_MEDIA */ "Adding the media…",
        /* TEXT_DRAFT_NOT_SAVED */ "Not saved on this computer: use Export .zuvz to keep your work",
        /* TEXT_DROP_ON_PUBLISH */
        "Publish takes no such file: images, sounds and videos go to a statement in Write; an identity "
        "(.kivid) is loaded with «Load my identity (.kivid)».",
        /* TEXT_DROP_ON_CORRECT */
        "Correct takes a package (.kivpack) and its copies (.kivres); an identity (.kivid) is loaded with "
        "«Load my identity (.kivid)».",
        /* TEXT_FILE_NOT_HANDED_OVER */ "«{name}» did not reach the Studio: drop or paste it again.",
        /* TEXT_PUBLISH_MEDIA_MISSING */
        "The paper names a media file that is missing: {path}. Add it again in Write, or remove its block.",
        /* TEXT_PUBLISH_NOT_SEALED */ "The package could not be sealed:",
        /* TEXT_KEPT_IDENTITY_DAMAGED */
        "The identity kept on this computer is damaged: it no longer reads as an identity file. Forget it, "
        "then load your identity file (.kivid) or create another identity.",
        /* TEXT_ALREADY_OPEN */
        "Kivalde Studio is already open on this computer. Go on in the window that is open; you can close this one.",
    }},
    &correct_en,
    &tour_en,
    Lang::En};

// Follows the English table position by position and uses the same names in its marks, because the
// caller fills both languages with the same pairs; a renamed mark would stay on screen in braces.
// The words inside a choice may differ, as French makes more of them agree: entry 7 puts the
// participle inside, "copie ouverte" or "copies ouvertes", where English leaves "opened" outside.
// The first form serves the value 1 only, so 0 gives "0 copies ouvertes". A form cannot contain a
// bar or a closing brace, which would end it early.
constexpr CorrectTexts correct_fr{{{
    /* 0 */
    "Le sujet est le dernier que vous avez publié depuis cet ordinateur, ou le paquet que vous chargez. "
    "Ajoutez ensuite les copies des candidats : elles ne s'ouvrent qu'avec votre identité. Tout reste sur "
    "cet ordinateur.",
    /* 1 */ "Charger un paquet (.kivpack)",
    /* 2 */ "Reprendre le dernier sujet publié",
    /* 3 */ "Ajouter des copies (.kivres)",
    /* 4 */
    "Toutes les copies d'un coup : sélectionnez-les ensemble dans leur dossier (Ctrl+A), ou glissez le lot "
    "entier n'importe où sur la page, le paquet avec.",
    /* 5 */ "{n} {n:fichier|fichiers} en attente de votre identité.",
    /* 6 */ "Sujet : {title}",
    /* 7 */ "{n} {n:copie ouverte|copies ouvertes}.",
    /* 8 */ "Non pris",
    /* 9 */ "ni un paquet ni une copie",
    /* 10 */ "fait pour l'identité d'un autre professeur",
    /* 11 */ "cette copie est déjà là",
    /* 12 */ "fichier abîmé ou modifié",
    /* 13 */ "Recommencer",
    /* 14 */ "{n} {n:copie|copies} · moyenne {mean}/20 · médiane {median}/20 · durée moyenne {minutes}",
    /* 15 */ "Fiabilité du sujet (KR-20) : {value}, {level}.",
    /* 16 */ "très faible : les notes disent peu",
    /* 17 */ "faible : notes à lire avec prudence",
    /* 18 */ "correcte",
    /* 19 */ "bonne",
    /* 20 */ "Que veulent dire ces chiffres ?",
    /* 21 */
    "D, de -1 à 1 : à quel point les meilleures copies réussissent mieux la question que les plus faibles. "
    "Proche de 0, la question les sépare mal ; sous 0, les meilleurs la ratent davantage, souvent le signe "
    "d'un corrigé douteux.",
    /* 22 */
    "Fiabilité (KR-20), de 0 à 1 : les questions mesurent-elles ensemble la même chose ? À partir de 0,7, "
    "les notes peuvent appuyer une décision.",
    /* 23 */
    "Une mauvaise réponse est une des options proposées qui ne sont pas justes (on dit aussi « distracteur "
    "»).",
    /* 24 */ "Moins de 30 copies : les chiffres ci-dessous sont des tendances à confirmer, pas des verdicts.",
    /* 25 */ "Moins de 8 copies : D et fiabilité ne sont pas calculés.",
    /* 26 */ "1 · À réenseigner",
    /* 27 */ "{theme} : {rate} % de réussite, {share} % de la classe non acquis",
    /* 28 */
    "À vérifier d'abord : {n} {n:question de ce thème a un corrigé douteux ou a été signalée|questions de ce "
    "thème ont un corrigé douteux ou ont été signalées} par des candidats ({ids}) ; la notion est peut-être "
    "acquise.",
    /* 29 */ "Aucun thème n'est sous le seuil pour cette classe.",
    /* 30 */ "{theme} n'a que {n} {n:question|questions} : son taux n'est pas exploitable.",
    /* 31 */ "2 · Idées fausses partagées",
    /* 32 */ "{rate} % ont choisi «{option}» ({question})",
    /* 33 */
    "Aucune mauvaise réponse n'a attiré le quart des réponses ou plus, bien au-delà de ce que le hasard lui "
    "donnerait.",
    /* 34 */ "3 · Questions à revoir",
    /* 35 */ "{question} · corrigé ou énoncé à vérifier : les meilleurs préfèrent «{rival}»",
    /* 36 */ "{question} · les meilleurs la ratent plus que les autres (D = {d}) : probablement ambiguë",
    /* 37 */
    "{question} · signalée floue ou erronée par {n} {n:candidat|candidats} : relire l'énoncé et le corrigé",
    /* 38 */ "{question} · ratée par {pct} % de la classe",
    /* 39 */ "{question} · ratée par {pct} %, laissée vide par {blank} % de la classe",
    /* 40 */ "{question} · laissée vide par {blank} % de la classe",
    /* 41 */ "{question} · {n} {n:mauvaise réponse jamais choisie|mauvaises réponses jamais choisies}",
    /* 42 */ "{question} · réussie par tout le monde",
    /* 43 */ "{question} · sépare mal les forts et les faibles (D = {d})",
    /* 44 */ "Aucune question ne demande de réécriture.",
    /* 45 */ "Neutraliser",
    /* 46 */ "Accepter «{option}»",
    /* 47 */
    "Neutraliser retire la question du barème ; Accepter fait de cette option la bonne réponse. Toutes les "
    "copies sont re-notées aussitôt, et c'est annulable.",
    /* 48 */ "Vos décisions sur le corrigé",
    /* 49 */ "{question} neutralisée : hors barème, chaque copie est notée sur {n} {n:question|questions}",
    /* 50 */ "{question} : corrigé rectifié, bonne réponse «{options}»",
    /* 51 */ "Annuler",
    /* 52 */ "4 · Copies à regarder de près",
    /* 53 */ "Une anomalie est une raison de poser une question, jamais un verdict.",
    /* 54 */ "{name} : copie d'un autre sujet, écartée",
    /* 55 */ "{name} : {n} copies sous ce nom",
    /* 56 */ "{name} : {n} {n:réponse|réponses} à des questions absentes du corrigé",
    /* 57 */ "{first} et {second} : mêmes réponses, dont {n} {n:erreur identique|erreurs identiques}",
    /* 58 */ "{name} : {n} {n:sortie|sorties} de la fenêtre d'épreuve ({minutes} dehors)",
    /* 59 */ "{name} : temps dépassé de {minutes} (la note n'en tient pas compte)",
    /* 60 */ "{name} : très bonne copie rendue en {minutes}",
    /* 61 */ "{name} : temps majoré déclaré ({extension}), à vérifier avec votre liste d'aménagements",
    /* 62 */ "{name} : temps majoré sans limite déclaré, à vérifier avec votre liste d'aménagements",
    /* 63 */ "5 · Notes",
    /* 64 */ "Nom",
    /* 65 */ "Note /20",
    /* 66 */ "Justes",
    /* 67 */ "En partie justes",
    /* 68 */ "Fausses",
    /* 69 */ "Sans réponse",
    /* 70 */ "Durée",
    /* 71 */ "Fiche",
    /* 72 */ "Chronologie",
    /* 73 */ "Chronologie de la copie",
    /* 74 */ "Des faits à discuter avec le candidat, jamais un verdict.",
    /* 75 */
    "{changes} {changes:changement|changements} de réponse : {rw} de juste à faux, {wr} de faux à juste, "
    "{ww} de faux à faux. {away} {away:sortie|sorties} de la fenêtre de l'épreuve, {minutes} d'absence.",
    /* 76 */ "Rien n'a été enregistré pour cette copie.",
    /* 77 */ "{question} : «{options}»",
    /* 78 */ "juste",
    /* 79 */ "partiellement juste",
    /* 80 */ "faux",
    /* 81 */ "remplace une réponse juste",
    /* 82 */ "corrige une réponse fausse",
    /* 83 */ "change une réponse fausse",
    /* 84 */ "{question} : réponse effacée",
    /* 85 */ "quitte la fenêtre de l'épreuve ({duration})",
    /* 86 */ "quitte la fenêtre de l'épreuve (pas revenu avant la remise)",
    /* 87 */ "rend la copie",
    /* 88 */ "Exporter notes.csv",
    /* 89 */ "Exporter themes.csv",
    /* 90 */ "Exporter questions.csv",
    /* 91 */ "Ce qu'il faut revoir",
    /* 92 */ "Où j'en suis",
    /* 93 */ "Mes erreurs ({n})",
    /* 94 */ "Aucune. Rien à revoir sur ce sujet.",
    /* 95 */ "Ma réponse :",
    /* 96 */ "Je n'ai pas répondu",
    /* 97 */ "La bonne réponse :",
    /* 98 */ "Votre enseignant vérifie le corrigé de cette question : demandez en classe.",
    /* 99 */ "À retenir :",
    /* 100 */ "Réviser :",
    /* 101 */ "Par où commencer",
    /* 102 */ "(trop peu de questions pour conclure)",
    /* 103 */ "acquis",
    /* 104 */ "fragile",
    /* 105 */ "à reprendre",
    /* 106 */ "Imprimer cette fiche",
    /* 107 */ "Exporter",
    /* 108 */ "Exporter les résultats de la classe",
    /* 109 */ "Fiche de révision de ce candidat",
    /* 110 */ "Chronologie de cette copie",
    /* 111 */ "Annuler cette décision",
    /* 112 */ "Imprimer",
    /* 113 */ "Fermer",
    /* 114 */ "Ouverture des copies : {n} sur {total}",
    /* 115 */ "{n} {n:copie ouverte|copies ouvertes}, dont {left} d'un autre sujet, hors des notes.",
    /* 116 */
    "{n} {n:fichier gardé|fichiers gardés} pour après la classe d'exemple : {n:il s'ouvrira|ils "
    "s'ouvriront} dans votre propre correction quand vous la quitterez.",
    /* 117 */ "Candidats {from} à {to} sur {n}",
    /* 118 */ "Candidats précédents",
    /* 119 */ "Candidats suivants",
    /* 120 */ "Anomalies {from} à {to} sur {n}",
    /* 121 */ "Anomalies précédentes",
    /* 122 */ "Anomalies suivantes",
}}};

// Keeps the pairs of the English tour: a title at an odd position from 5 to 19, its text just
// after. Where a text runs over several source lines, each piece but the last ends with a space;
// without it two words would run together, as "la" and "visite." would in entry 22. Entry 1 sends
// the reader to Corriger, the name given by entry 254 of the main French table, so the two have to
// change together.
constexpr TourTexts tour_fr{{{
    /* 0 */ "Préparation de la classe d'exemple : sujet, paquet et 32 copies fictives...",
    /* 1 */
    "Classe d'exemple prête : le sujet est dans l'éditeur, 32 copies fictives attendent dans Corriger.",
    /* 2 */ "La classe d'exemple n'a pas pu être préparée.",
    /* 3 */ "Visite de la classe d'exemple",
    /* 4 */ "Un sujet et une classe fictifs. Cliquez une étape pour y aller.",
    /* 5 */ "Rédiger.",
    /* 6 */
    "Modifiez une question ; l'aperçu la montre comme le candidat la verra, sur téléphone ou en thème "
    "sombre, avec ses formules, son image et son code coloré.",
    /* 7 */ "Vérifier.",
    /* 8 */ "Le contrôle en direct signale chaque problème, question par question, avant toute publication.",
    /* 9 */ "Régler.",
    /* 10 */ "Durée, barème, pénalités, mélange, et les thèmes avec leur renvoi de cours.",
    /* 11 */ "Publier.",
    /* 12 */
    "Créez votre identité, puis publiez : un paquet signé, son code d'ouverture et une fiche de salle à "
    "imprimer.",
    /* 13 */ "Corriger.",
    /* 14 */
    "32 copies fictives sont déjà là : ce qu'il faut retravailler, les confusions partagées, les "
    "questions à relire, puis les notes.",
    /* 15 */ "Trancher une clé douteuse.",
    /* 16 */
    "Une case cochée par erreur fait douter de la clé : acceptez la réponse choisie par les meilleurs "
    "candidats, et toutes les notes sont recalculées.",
    /* 17 */ "Examiner une copie.",
    /* 18 */
    "Copies identiques, sorties de fenêtre, dépassement de temps : ouvrez la chronologie d'un candidat ou "
    "sa fiche de révision, exportez les notes en CSV.",
    /* 19 */ "Importer et exporter.",
    /* 20 */
    "Dans la barre du haut : importez une banque GIFT, Moodle XML, Aiken ou CSV, exportez vers Moodle ou "
    "en sujet sans réponses.",
    /* 21 */
    "Les copies sont ouvertes avec une identité d'exemple publique, qui ne sert qu'à elles. Pour publier "
    "un vrai sujet, créez votre propre identité.",
    /* 22 */
    "Ouvrir la classe d'exemple ? Votre brouillon est mis de côté et revient quand vous quittez la "
    "visite.",
    /* 23 */ "Ouvrir la classe d'exemple",
    /* 24 */ "Quitter la classe d'exemple",
    /* 25 */
    "Quitter la visite ? Le sujet dans l'éditeur est votre propre travail : il sera remplacé, et votre "
    "brouillon mis de côté revient.",
    /* 26 */ "Visite terminée : votre brouillon est revenu dans l'éditeur.",
}}};

// Several entries quote the label of a button or view that is itself an entry:
// TEXT_DRAFT_NOT_SAVED quotes entry 39, TEXT_DROP_ON_PUBLISH and TEXT_DROP_ON_CORRECT quote entry
// 203, and entry 200 names the view of entry 1. Renaming a label means renaming it in those
// sentences too, in each language, or they will point to something that is not on screen. Entries
// 222 and 247 depend on has_site as in English, so both forms need care when the wording changes.
// The tag at the end has to match the tables it stands beside, because texts_equal compares it as
// well.
constexpr Texts texts_fr{
    {{
        /* 0 */ "Kivalde Studio",
        /* 1 */ "Écrire",
        /* 2 */ "Réglages",
        /* 3 */ "Publier",
        /* 4 */ "Nouveau",
        /* 5 */ "Nouveau sujet",
        /* 6 */ "Remplacer le sujet en cours ? Exportez-le d'abord pour le garder.",
        /* 7 */ "Importer",
        /* 8 */ "Coller",
        /* 9 */ "Coller un ZUV copié depuis la réponse d'une IA ou un éditeur de texte",
        /* 10 */
        "Le navigateur n'a pas donné accès au presse-papiers : cliquez sur une zone vide de la page et "
        "appuyez sur Ctrl+V.",
        /* 11 */
        "Le presse-papiers ne contient pas de ZUV lisible. Collé en texte, le Studio lit : la réponse "
        "entière d'une IA à qui l'on a donné son prompt (menu Aide), un sujet .zuv.md, et les banques Moodle "
        "XML, GIFT, Aiken ou CSV (le CSV avec sa ligne d'en-tête). Pour un fichier, utilisez Importer.",
        /* 12 */ "Le texte collé n'a pas pu être lu",
        /* 13 */ "Questions importées",
        /* 14 */ "Aide",
        /* 15 */ "Aide : prise en main, guide d'écriture, prompt pour l'IA",
        /* 16 */ "Prise en main (site)",
        /* 17 */ "Écrire un bon ZUV (site)",
        /* 18 */
        "Votre sujet compte {mine} {mine:question|questions} ; le fichier en apporte {theirs}. Les ajouter "
        "après les vôtres, ou remplacer votre sujet ?",
        /* 19 */
        "Votre sujet compte {mine} {mine:question|questions} ; le texte collé en apporte {theirs}. Les "
        "ajouter après les vôtres, ou remplacer votre sujet ?",
        /* 20 */ "Ajouter à mon sujet",
        /* 21 */ "Remplacer mon sujet",
        /* 22 */ "Annuler",
        /* 23 */ "{n} {n:question ajoutée|questions ajoutées} à la fin de votre sujet.",
        /* 24 */ "{count:Thème|Thèmes} des questions importées : {themes}. Renommez dans Réglages si besoin.",
        /* 25 */ "Pourquoi ?",
        /* 26 */ "Écrire un ZUV",
        /* 27 */
        "Quatre façons de commencer. Quel que soit votre choix, tout reste sur cet ordinateur : ni compte, "
        "ni serveur.",
        /* 28 */ "Écrire une question",
        /* 29 */
        "Tapez-la ici : le validateur la commente au fil de l'écriture et l'aperçu candidat suit en dessous.",
        /* 30 */ "Un sujet (.zuvz, .zuv.md) ou une banque Moodle XML, GIFT, Aiken ou CSV.",
        /* 31 */ "Copier le prompt pour l'IA",
        /* 32 */
        "Collez-le dans votre IA avec votre cours à la fin, copiez toute sa réponse, puis appuyez sur "
        "Coller.",
        /* 33 */ "Voir une classe d'exemple",
        /* 34 */ "Un sujet fictif et 32 copies déjà corrigées, avec une courte visite.",
        /* 35 */
        "Prompt copié : collez-le dans votre IA, ajoutez votre cours à la fin, puis appuyez ici sur Coller "
        "avec sa réponse.",
        /* 36 */
        "Le navigateur a gardé le presse-papiers pour lui : le prompt est enregistré dans un fichier texte à "
        "ouvrir et copier.",
        /* 37 */ "kivalde-prompt-ia.txt",
        /* 38 */ "Le validateur commente la question dès que vous l'écrivez.",
        /* 39 */ "Exporter .zuvz",
        /* 40 */ "Exporter .zuv.md",
        /* 41 */ "Sujet sans réponses",
        /* 42 */ "Exporter Moodle XML",
        /* 43 */ "Clair",
        /* 44 */ "Sombre",
        /* 45 */ "Votre brouillon a été restauré depuis cet ordinateur.",
        /* 46 */ "Sujet importé.",
        /* 47 */ "Le sujet indiqué par le lien n'a pas pu être chargé.",
        /* 48 */ "Ce fichier n'est ni un sujet (.zuvz, .zuv.md) ni une banque (GIFT, Moodle XML, Aiken, CSV)",
        /* 49 */ "Seuls les images, sons et vidéos s'ajoutent à un énoncé.",
        /* 50 */ "Choisissez une question avant d'ajouter un média.",
        /* 51 */ "Le micro n'est pas disponible (refusé ou absent).",
        /* 52 */ "Enregistré sur cet ordinateur",
        /* 53 */ "Fermer",
        /* 54 */ "Commencer un nouveau ZUV vide",
        /* 55 */ "Importer un ZUV (.zuvz, .zuv.md, Moodle XML, GIFT, CSV)",
        /* 56 */ "Exporter",
        /* 57 */ "Exporter votre ZUV dans un fichier",
        /* 58 */ "Passer en thème clair",
        /* 59 */ "Passer en thème sombre",
        /* 60 */ "Écrire et modifier vos questions",
        /* 61 */ "Réglages du ZUV : titre, durée, barème, thèmes",
        /* 62 */ "Publier votre ZUV pour vos candidats",
        /* 63 */ "Corriger les copies de vos candidats",
        /* 64 */ "Ajouter une question à ce thème",
        /* 65 */ "Ajouter une réponse",
        /* 66 */ "Ajouter un thème",
        /* 67 */ "Ajouter un paragraphe de texte",
        /* 68 */ "Ajouter un bloc de code",
        /* 69 */ "Ajouter une formule",
        /* 70 */ "Ajouter un média : image, son ou vidéo",
        /* 71 */ "Enregistrer un son au micro",
        /* 72 */ "Monter cette question",
        /* 73 */ "Descendre cette question",
        /* 74 */ "Dupliquer cette question",
        /* 75 */ "Supprimer cette question",
        /* 76 */ "Monter cette réponse",
        /* 77 */ "Descendre cette réponse",
        /* 78 */ "Retirer",
        /* 79 */ "Arrêter",
        /* 80 */ "Monter ce thème",
        /* 81 */ "Descendre ce thème",
        /* 82 */ "Aperçu sur ordinateur",
        /* 83 */ "Aperçu sur téléphone",
        /* 84 */ "Aperçu en thème clair",
        /* 85 */ "Aperçu en thème sombre",
        /* 86 */ "Imprimer",
        /* 87 */ "Télécharger",
        /* 88 */ "Télécharger à nouveau le paquet",
        /* 89 */ "Questions",
        /* 90 */ "Question",
        /* 91 */ "Glissez sur un autre thème pour l'y déplacer.",
        /* 92 */ "(pas encore d'énoncé)",
        /* 93 */ "erreur",
        /* 94 */ "à revoir",
        /* 95 */ "prête",
        /* 96 */ "Type de question",
        /* 97 */ "Aucune question : ajoutez-en une depuis la liste.",
        /* 98 */ "Question",
        /* 99 */ "Identifiant",
        /* 100 */ "Un identifiant ne peut pas être vide.",
        /* 101 */ "Ni espace ni | dans un identifiant.",
        /* 102 */ "Une autre question porte déjà cet identifiant.",
        /* 103 */ "Thème",
        /* 104 */ "Niveau",
        /* 105 */
        "Niveaux de Bloom : ce que la question demande au candidat, de 1 (se souvenir d'un fait) à 5 "
        "(évaluer, juger) ; ils fixent aussi le temps estimé.",
        /* 106 */ "Non précisé",
        /* 107 */ "1 Se souvenir",
        /* 108 */ "2 Comprendre",
        /* 109 */ "3 Appliquer",
        /* 110 */ "4 Analyser",
        /* 111 */ "5 Évaluer",
        /* 112 */ "Temps (s)",
        /* 113 */ "selon le niveau",
        /* 114 */ "Choix unique",
        /* 115 */ "Choix multiples",
        /* 116 */ "Vrai ou faux",
        /* 117 */ "Monter",
        /* 118 */ "Descendre",
        /* 119 */ "Dupliquer",
        /* 120 */ "Supprimer",
        /* 121 */ "Énoncé",
        /* 122 */ "Texte",
        /* 123 */ "Code",
        /* 124 */ "Formule",
        /* 125 */
        "Formule : $x^2$ dans une phrase, $$x^2$$ sur sa propre ligne, \\$ pour un signe dollar.",
        /* 126 */ "Média",
        /* 127 */ "Enregistrer",
        /* 128 */ "Arrêter l'enregistrement",
        /* 129 */ "Glissez ou collez une image, un son ou une vidéo n'importe où.",
        /* 130 */ "Texte",
        /* 131 */ "Code",
        /* 132 */ "Langage",
        /* 133 */ "Lignes surlignées",
        /* 134 */ "Texte alternatif",
        /* 135 */ "Ce que doit savoir un candidat qui ne peut ni le voir ni l'entendre.",
        /* 136 */ "Monter ce bloc",
        /* 137 */ "Descendre ce bloc",
        /* 138 */ "Retirer ce bloc",
        /* 139 */ "Réponses",
        /* 140 */ "Cochez les bonnes réponses.",
        /* 141 */ "Cochez la bonne réponse.",
        /* 142 */ "Réponse",
        /* 143 */ "Pourquoi cette réponse est juste ou fausse",
        /* 144 */ "Bonne réponse",
        /* 145 */ "Réponse",
        /* 146 */ "Retirer cette réponse",
        /* 147 */ "Règle à retenir",
        /* 148 */ "Où réviser",
        /* 149 */ "Validateur",
        /* 150 */ "Résultats de la classe",
        /* 151 */
        "Réussie par {percent} % de {asked} {asked:copie|copies} · {blank} sans réponse · {seconds} s en "
        "moyenne",
        /* 152 */ "Petite classe : tendance à confirmer.",
        /* 153 */ "{percent} % ({picked})",
        /* 154 */ "juste dans le corrigé",
        /* 155 */ "réponse nouvelle, sans chiffre",
        /* 156 */ "Rien à corriger.",
        /* 157 */ "Erreur",
        /* 158 */ "Avertissement",
        /* 159 */ "Info",
        /* 160 */ "sujet",
        /* 161 */ "ligne",
        /* 162 */ "question",
        /* 163 */ "thème",
        /* 164 */ "Guide des règles",
        /* 165 */ "Aperçu candidat",
        /* 166 */ "Ordinateur",
        /* 167 */ "Téléphone",
        /* 168 */ "Sujet",
        /* 169 */ "Titre du sujet",
        /* 170 */ "Introduction montrée aux candidats",
        /* 171 */ "Langue du sujet",
        /* 172 */ "Langues d'interface proposées aux candidats",
        /* 173 */ "Aucune cochée : pas de choix de langue, l'interface suit la langue du sujet.",
        /* 174 */ "Notes d'auteur (jamais montrées aux candidats)",
        /* 175 */ "Temps",
        /* 176 */ "Durée en minutes (0 : sans limite)",
        /* 177 */ "Temps de réponse estimé :",
        /* 178 */
        "D'après le niveau de chaque question, plus un cinquième de marge ; la longueur d'un énoncé, un "
        "calcul ou du code ne sont pas comptés. Une question plus longue reçoit son propre temps dans ses "
        "réglages avancés.",
        /* 179 */
        "Le temps ne ferme jamais une copie : un dépassement est seulement noté dessus, la note ne change "
        "pas.",
        /* 180 */ "Non précisée",
        /* 181 */ "min",
        /* 182 */ "Barème",
        /* 183 */ "Tout ou rien",
        /* 184 */ "Crédit partiel",
        /* 185 */ "Points perdus par réponse fausse",
        /* 186 */ "Points perdus par question sans réponse",
        /* 187 */ "Passation",
        /* 188 */ "Mélanger les questions",
        /* 189 */ "Mélanger les réponses",
        /* 190 */ "Annoncer le nombre de réponses à cocher",
        /* 191 */
        "Laisser les candidats déclarer un temps majoré (tiers-temps, moitié, double, sans limite) ; leur "
        "copie l'indique",
        /* 192 */ "Plus de réglages : identifiant et temps",
        /* 193 */ "Thèmes",
        /* 194 */ "Nom du thème",
        /* 195 */ "Où réviser",
        /* 196 */ "Thème",
        /* 197 */ "Nouveau thème",
        /* 198 */ "Supprimer ce thème vide",
        /* 199 */ "Sur l'ensemble du sujet",
        /* 200 */ "Corrigez les erreurs signalées dans Écrire avant de publier.",
        /* 201 */ "Identité du professeur",
        /* 202 */
        "Elle signe vos sujets et elle seule ouvre les copies. Gardez le fichier et sa phrase de passe : "
        "sans eux, les copies sont illisibles.",
        /* 203 */ "Charger mon identité (.kivid)",
        /* 204 */ "Phrase de passe",
        /* 205 */ "Déverrouiller",
        /* 206 */ "Créer une identité",
        /* 207 */ "Nouvelle phrase de passe (12 caractères au moins)",
        /* 208 */ "La même phrase, encore",
        /* 209 */ "Créer et télécharger",
        /* 210 */ "Identité prête. Empreinte :",
        /* 211 */
        "L'empreinte est un code court qui désigne votre identité : les candidats la voient en ouvrant votre "
        "sujet et la comparent à la fiche de salle, ce qui trahit un sujet signé par quelqu'un d'autre.",
        /* 212 */
        "Votre identité est enregistrée sous teacher.kivid, dans le dossier choisi. Gardez-la en lieu sûr "
        "(clé USB, stockage en ligne) : avec sa phrase de passe, elle seule ouvre les copies de vos "
        "candidats.",
        /* 213 */ "Télécharger à nouveau mon identité",
        /* 214 */
        "Votre identité est gardée sur cet ordinateur : tapez sa phrase de passe pour la déverrouiller.",
        /* 215 */ "Oublier l'identité gardée sur cet ordinateur",
        /* 216 */ "Créer une autre identité",
        /* 217 */
        "Attention : les copies des sujets publiés avec votre identité actuelle ne s'ouvriront qu'avec elle. "
        "N'en créez une autre que si vous l'avez perdue pour de bon.",
        /* 218 */ "Garder mon identité sur cet ordinateur (toujours verrouillée par sa phrase de passe)",
        /* 219 */
        "Le validateur signale encore {n} {n:avertissement|avertissements} : vous pouvez publier, mais "
        "relisez-les d'abord dans Écrire.",
        /* 220 */ "Comment les candidats le passent",
        /* 221 */ "Envoyez {file} à vos candidats (ENT, messagerie, clé USB) ou mettez-le en ligne.",
        /* 222 */
        has_site ? "Ils l'ouvrent dans le lecteur, dans n'importe quel navigateur, sans rien installer "
                   ": " KIV_SITE_ADDRESS "/kivalde/player/ (ou dans l'application Kivalde)."
                 : "Ils l'ouvrent dans le lecteur, l'application Kivalde.",
        /* 223 */
        "Au début de l'épreuve, donnez le code d'ouverture : il est sur la fiche de salle ci-dessous.",
        /* 224 */
        "À la fin, chaque candidat enregistre sa copie (un fichier .kivres) et vous l'envoie : ouvrez-les "
        "dans Corriger.",
        /* 225 */ "Phrase de passe incorrecte, ou ce n'est pas un fichier d'identité.",
        /* 226 */ "Les deux phrases diffèrent.",
        /* 227 */ "12 caractères au moins.",
        /* 228 */ "Passation",
        /* 229 */ "Examen : corrigé caché, chaque candidat rend une copie",
        /* 230 */ "Entraînement : sans code, la correction s'affiche dès que le candidat a fini",
        /* 231 */ "Code d'ouverture",
        /* 232 */
        "Le sujet reste illisible tant que vous n'avez pas donné ce code, au tableau au début de l'épreuve. "
        "Utile si le fichier arrive chez les candidats avant, ou si une autre classe passe le même sujet "
        "plus tard.",
        /* 233 */ "Code de fin",
        /* 234 */
        "Quand toutes les copies sont rendues, vous révélez ce code et chaque candidat lit sa correction "
        "détaillée. Sans lui, les candidats rendent leur copie et ne voient jamais la correction.",
        /* 235 */ "Publier",
        /* 236 */ "Chiffrement en cours...",
        /* 237 */ "Paquet téléchargé :",
        /* 238 */ "Télécharger à nouveau",
        /* 239 */ "Code d'ouverture",
        /* 240 */ "Code de fin",
        /* 241 */ "Gardez-le secret jusqu'à la remise de toutes les copies.",
        /* 242 */ "Empreinte du professeur",
        /* 243 */ "Imprimer la fiche de salle",
        /* 244 */ "Questions",
        /* 245 */ "Durée",
        /* 246 */ "sans limite",
        /* 247 */
        has_site ? "Ouvrez le sujet dans le lecteur : " KIV_SITE_ADDRESS
                   "/kivalde/player/ (ou l'application Kivalde)."
                 : "Ouvrez le sujet dans le lecteur, l'application Kivalde.",
        /* 248 */ "Vérifiez que l'empreinte affichée est celle de cette fiche.",
        /* 249 */ "Saisissez votre nom, puis le code d'ouverture.",
        /* 250 */ "À la fin, rendez votre copie, enregistrez-la et envoyez le fichier à votre enseignant.",
        /* 251 */ "Saisissez votre nom.",
        /* 252 */ "La correction s'ouvrira avec un code donné après l'épreuve.",
        /* 253 */ "Sujet d'entraînement : aucun code, la correction s'affiche à la fin.",
        /* 254 */ "Corriger",
        /* 255 */
        "Le brouillon enregistré sur cet ordinateur n'a pas pu être lu. Il est gardé tel quel : "
        "enregistrez-le dans un fichier avant de commencer un nouveau sujet.",
        /* 256 */ "Enregistrer le brouillon illisible",
        /* 257 */
        "Ce fichier rendrait le sujet plus lourd qu'un paquet .zuvz ne peut contenir (100 Mo par fichier, "
        "200 Mo en tout) : il n'a pas été ajouté.",
        /* 258 */
        "Le fichier d'identité n'est pas encore enregistré : téléchargez-le à nouveau et gardez-le en lieu "
        "sûr.",
        /* 259 */ "Le paquet n'est pas encore enregistré : téléchargez-le à nouveau avant de l'envoyer.",
        /* 260 */
        "Une autre identité est gardée sur cet ordinateur. Garder celle-ci à sa place ? Les copies des "
        "sujets "
        "publiés avec l'autre ne s'ouvrent qu'avec elle.",
        /* 261 */
        "C'est l'identité publique de la classe exemple : elle ne peut ni signer ni ouvrir vos propres "
        "sujets.",
        /* 262 */ "Aucune question n'a pu être importée de cette banque {format}.",
        /* 263 */ "{n} {n:autre remarque|autres remarques}",
        /* 264 */ "État",
        /* TEXT_RESTORING_DRAFT */ "Restauration de votre brouillon depuis cet ordinateur…",
        /* TEXT_ADDING_MEDIA */ "Ajout du média…",
        /* TEXT_DRAFT_NOT_SAVED */
        "Non enregistré sur cet ordinateur : utilisez Exporter .zuvz pour garder votre travail",
        /* TEXT_DROP_ON_PUBLISH */
        "Publier ne prend pas ce fichier : images, sons et vidéos vont dans un énoncé, sous Écrire ; une "
        "identité (.kivid) se charge avec «Charger mon identité (.kivid)».",
        /* TEXT_DROP_ON_CORRECT */
        "Corriger prend un paquet (.kivpack) et ses copies (.kivres) ; une identité (.kivid) se charge avec "
        "«Charger mon identité (.kivid)».",
        /* TEXT_FILE_NOT_HANDED_OVER */
        "«{name}» n'est pas parvenu au Studio : déposez-le ou collez-le à nouveau.",
        /* TEXT_PUBLISH_MEDIA_MISSING */
        "Le sujet nomme un fichier média qui manque : {path}. Ajoutez-le à nouveau dans Écrire, ou retirez "
        "son bloc.",
        /* TEXT_PUBLISH_NOT_SEALED */ "Le paquet n'a pas pu être chiffré :",
        /* TEXT_KEPT_IDENTITY_DAMAGED */
        "L'identité gardée sur cet ordinateur est abîmée : elle ne se lit plus comme un fichier d'identité. "
        "Oubliez-la, puis chargez votre fichier d'identité (.kivid) ou créez une autre identité.",
        /* TEXT_ALREADY_OPEN */
        "Kivalde Studio est déjà ouvert sur cet ordinateur. Continuez dans la fenêtre ouverte ; vous pouvez "
        "fermer celle-ci.",
    }},
    &correct_fr,
    &tour_fr,
    Lang::Fr};

}  // namespace

// Returns a reference to a table that lasts for the whole run, so it may be kept and nothing is
// copied or freed. It does not follow a later change of language: the caller has to ask again with
// the new one. Any value other than Fr gets the English set, so a language added to the
// enumeration would show English until it has a branch here.
const Texts& texts_for(Lang lang) {
    return lang == Lang::Fr ? texts_fr : texts_en;
}

// Compares the correction and tour tables by their entries and not by the pointers that lead to
// them, so two sets with equal contents in different places count as equal. The main entries are
// compared first, and the other tables are looked at only when those agree. A table added to Texts
// has to be added here too, or a difference in it would go unnoticed.
bool texts_equal(const Texts& a, const Texts& b) {
    return a.entries == b.entries && a.correct().entries == b.correct().entries &&
           a.tour().entries == b.tour().entries && a.lang == b.lang;
}

// The address as the build gives it, without the "/kivalde/player/" that the texts append. The
// view leads to a literal and stays valid for the whole run. It is empty exactly when has_site is
// false, so a caller that builds a link must test for that first; otherwise it would get a path
// with no host.
std::string_view site_address() {
    return KIV_SITE_ADDRESS;
}

}  // namespace kiv::studio
