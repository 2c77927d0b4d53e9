// Reading files and pasted text into an imported draft, and the notice of a
// merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <kiv/demo/recognise.hpp>
#include <kiv/edit/bundle.hpp>
#include <kiv/edit/paper.hpp>

#include "files/drop_paste.hpp"
#include "files/import.hpp"
#include "files/media.hpp"
#include "files/merge.hpp"
#include "files/prompts.hpp"
#include "startup/startup.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio;

// A missing file fails the test without stopping it, and the result is then empty, so later checks
// on the same file may fail too. The name in the message points to the first cause.
std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(KIV_STUDIO_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

// The empty string stands for a result that is not a refusal, which lets the tests print it in a
// message without first checking which alternative is held.
std::string reason_of(const FileReading& r) {
    const auto* reason = std::get_if<ImportReason>(&r);
    return reason ? reason->text : "";
}

// A refusal counts as 0 questions, so one comparison covers both accepted and refused files.
std::size_t questions_of(const FileReading& r) {
    const auto* d = std::get_if<ImportedDraft>(&r);
    return d ? d->draft.paper.questions.size() : 0;
}

TEST(ReadImportFile, EachKindOfFileOrItsReason) {
    // An empty reason means that the text is not compared. It is used for accepted files and for
    // broken.zuv.md, whose reason is examined after the loop.
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::size_t questions;  // 0: refused
        std::string reason;
    };
    // A new paper already holds one question, which is why the two bundle cases below expect 1.
    const auto bundle = edit::write_zuvz(edit::new_paper("B", "en")).value();
    auto two_papers = bundle;  // a bundle whose archive is rewritten below
    const std::vector<Case> cases = {
        {"lesson.zuv.md", fixture("lesson.zuv.md"), 2, ""},
        {"LESSON.ZUV.MD", fixture("lesson.zuv.md"), 2, ""},          // extension case ignored
        {"optics-moodle.xml", fixture("optics-moodle.xml"), 3, ""},  // the essay is skipped
        {"chapitre_2-les-ondes.gift", fixture("chapitre_2-les-ondes.gift"), 3, ""},
        {"geography-aiken.txt", fixture("geography-aiken.txt"), 2, ""},
        {"vocabulary.csv", fixture("vocabulary.csv"), 2, ""},
        {"paper.zuvz", bundle, 1, ""},
        {"paper.md", bundle, 1, ""},  // "PK" first: a bundle whatever the name
        {"truncated.zuvz", fixture("truncated.zuvz"), 0, "not a .zuvz or zip file"},
        {"latin1.gift", fixture("latin1.gift"), 0, "not UTF-8 text"},
        {"notes.txt", fixture("notes.txt"), 0, "unknown format"},
        {"broken.zuv.md", fixture("broken.zuv.md"), 0, ""},  // an error of the paper: checked below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = read_import_file(c.name, c.bytes, "en", Lang::En);
        // The reason is printed when the count is wrong, so an unexpected refusal explains itself.
        EXPECT_EQ(questions_of(r), c.questions) << reason_of(r);
        if (!c.reason.empty()) {
            EXPECT_EQ(reason_of(r), c.reason);
        }
    }
    const auto broken =
        reason_of(read_import_file("broken.zuv.md", fixture("broken.zuv.md"), "en", Lang::En));
    // An error of the paper starts with its place, unlike the fixed sentences of the cases above.
    EXPECT_TRUE(broken.starts_with("line ")) << broken;
    // The reason carries no final dot because reason_notice adds one when it builds the sentence.
    EXPECT_NE(broken.back(), '.');
    // The paper's language stays "en" and only the last argument changes: that one picks the
    // wording of the reason.
    const auto broken_fr =
        reason_of(read_import_file("broken.zuv.md", fixture("broken.zuv.md"), "en", Lang::Fr));
    EXPECT_TRUE(broken_fr.starts_with("ligne ")) << broken_fr;
    // French puts a space before the colon, so the place is followed by " : " and not by ": ".
    EXPECT_NE(broken_fr.find(" : "), std::string::npos);
}

// A bank that yields no question is a bank of its format all the same: the
// notice says so and gives every reason its reader found, in both languages.
TEST(ReadImportFile, ABankWithoutQuestionsSaysWhy) {
    // The reasons field is the exact number of notes the reader must return, and the two first_
    // fields are the start of the first note in each language.
    struct EmptyCase {
        const char* name;
        const char* format;
        std::size_t reasons;
        const char* first_en;
        const char* first_fr;
    };
    const EmptyCase cases[] = {
        {"short-answers.gift", "GIFT", 6, "“Paris” is a short answer question", "« Paris » est une question à réponse courte"},
        {"shortanswer-moodle.xml", "Moodle XML", 2, "“Boiling point” is a short answer question",
         "« Boiling point » est une question à réponse courte"},
        {"one-option-aiken.txt", "Aiken", 1, "The question of line 1 has fewer than two options.",
         "La question de la ligne 1 a moins de deux réponses."},
        {"columns.csv", "CSV", 1, "No “question” column", "Pas de colonne « question »"},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Lang lang : {Lang::En, Lang::Fr}) {
            const auto r = read_import_file(c.name, fixture(c.name), "en", lang);
            const auto* reason = std::get_if<ImportReason>(&r);
            // This must stop the test, since the pointer is followed on the next lines.
            ASSERT_NE(reason, nullptr);
            EXPECT_EQ(reason->bank, c.format);
            EXPECT_EQ(reason->notes.size(), c.reasons);
            // The lead text given here gives way to a sentence naming the bank's format, because
            // reason->bank is set. The last check of this test shows the other path, where the
            // lead is kept.
            const std::string notice = reason_notice(texts_for(lang)[48], *reason, lang);
            const std::string lead = lang == Lang::Fr
                                         ? std::string("Aucune question n'a pu être importée de cette banque ") + c.format + ". "
                                         : std::string("No question could be taken from this ") + c.format + " bank. ";
            EXPECT_TRUE(notice.starts_with(lead + (lang == Lang::Fr ? c.first_fr : c.first_en))) << notice;
            EXPECT_EQ(notice.find("neither"), std::string::npos);
            EXPECT_EQ(notice.find(" ni "), std::string::npos);
            // Four reasons at a glance, the others each on a line below.
            const auto lines = static_cast<std::size_t>(std::count(notice.begin(), notice.end(), '\n'));
            // The first four reasons share the opening line, so the line feeds count the
            // remainder: the six reasons of the GIFT file give 2, and the other files give 0.
            EXPECT_EQ(lines, c.reasons > 4 ? c.reasons - 4 : 0) << notice;
        }
    }
    // Pasted, a table is named by its separator.
    const auto pasted = read_pasted_text("question\toption 1\toption 2\n\ta\tb\n", "x", "en", Lang::En);
    ASSERT_TRUE(std::holds_alternative<ImportReason>(pasted));
    EXPECT_EQ(std::get<ImportReason>(pasted).bank, "TSV");
    // A reason that is not a bank's keeps the file's sentence.
    EXPECT_EQ(reason_notice("Lead", ImportReason{"unknown format"}, Lang::En), "Lead: unknown format.");
}

TEST(ReadImportFile, ABankIsFiledUnderATheme) {
    const auto r =
        read_import_file("chapitre_2-les-ondes.gift", fixture("chapitre_2-les-ondes.gift"), "fr", Lang::Fr);
    const auto& d = std::get<ImportedDraft>(r);
    ASSERT_EQ(d.draft.paper.themes.size(), 2u);
    EXPECT_EQ(d.draft.paper.themes[0].title, "Ondes");
    // The language passed to the reader becomes that of the new paper.
    EXPECT_EQ(d.draft.paper.lang, "fr");
}

TEST(CheckImport, TheFirstErrorGivesTheReasonWithoutItsDots) {
    ImportedDraft d{edit::new_paper("x", "en"), {}};
    // The warning comes first to show that the search goes by severity and not by position; the
    // later error E2 shows that it stops at the first one.
    d.diagnostics.push_back({format::Nowhere{}, "just a warning", "", "W", format::Severity::Warning});
    d.diagnostics.push_back(
        {format::AtLine{12}, "Wrong here...", "Faux ici...", "E", format::Severity::Error});
    d.diagnostics.push_back({format::Nowhere{}, "later", "", "E2", format::Severity::Error});
    // All three final dots are removed, not just one, and the place of the diagnostic is put in
    // front.
    EXPECT_EQ(reason_of(check_import(d, Lang::En)), "line 12: Wrong here");
    EXPECT_EQ(reason_of(check_import(d, Lang::Fr)), "ligne 12 : Faux ici");
    d.diagnostics[1].fr.clear();  // no French message: the English one
    // The message falls back to English while the place stays in French, so the two parts are
    // chosen separately.
    EXPECT_EQ(reason_of(check_import(d, Lang::Fr)), "ligne 12 : Wrong here");
    // Erasing from index 1 to the end takes out both errors and leaves the warning alone.
    d.diagnostics.erase(d.diagnostics.begin() + 1, d.diagnostics.end());
    EXPECT_TRUE(std::holds_alternative<ImportedDraft>(check_import(d, Lang::En)));  // warnings never stop it
}

TEST(ReadPastedText, AnAiAnswerABankOrNothing) {
    // The prompt's own example, pasted back inside an answer, is a paper.
    const auto example = std::string(prompt_english().substr(
        prompt_english().find("---\ntitle"),
        prompt_english().find("=== END OF EXAMPLE") - prompt_english().find("---\ntitle")));
    // The sentences before and after the paper stand for the chat around an AI answer, and must
    // neither prevent recognition nor add questions.
    const auto pasted =
        read_pasted_text("Sure!\n\n" + example + "\nAnything else?", "Imported questions", "en", Lang::En);
    ASSERT_TRUE(std::holds_alternative<ImportedDraft>(pasted));
    EXPECT_EQ(std::get<ImportedDraft>(pasted).draft.paper.questions.size(), 3u);

    const auto bank = read_pasted_text("What? {=yes ~no}", "Imported questions", "en", Lang::En);
    ASSERT_TRUE(std::holds_alternative<ImportedDraft>(bank));
    // The bank names no category, so the title given by the caller becomes the name of its theme.
    EXPECT_EQ(std::get<ImportedDraft>(bank).draft.paper.themes.at(0).title, "Imported questions");

    // Unrecognised text has its own result, distinct from ImportReason, so a caller can tell plain
    // words from a bank that failed.
    EXPECT_TRUE(std::holds_alternative<NothingRecognised>(read_pasted_text("", "x", "en", Lang::En)));
    EXPECT_TRUE(
        std::holds_alternative<NothingRecognised>(read_pasted_text("just words", "x", "en", Lang::En)));
}

TEST(AiPrompts, EachExampleIsAPaperWithoutErrors) {
    for (const auto prompt : {prompt_english(), prompt_french()}) {
        const auto start = prompt.find("---\ntitle");
        // The search begins at the front matter, past the line that opens the example, so the next
        // "=== " at the start of a line is the one that closes it.
        const auto end = prompt.find("\n=== ", start);
        ASSERT_NE(start, std::string_view::npos);
        const auto r =
            read_import_file("example.zuv.md", bytes_of(prompt.substr(start, end - start)), "", Lang::En);
        // Stopping here protects the std::get below, which throws if the example was refused.
        ASSERT_EQ(questions_of(r), 3u) << reason_of(r);
        for (const auto& d : std::get<ImportedDraft>(r).diagnostics)
            EXPECT_NE(d.severity, format::Severity::Error) << d.en;
        EXPECT_TRUE(prompt.ends_with("]\n"));
    }
}

// Each prompt: 95 lines ended by a line feed, its sections in the same order
// in both languages, eleven rules on the content, ten on the format and
// three checks before answering.
TEST(AiPrompts, SectionsAndRulesInOrder) {
    // The sections are listed in the order expected in the prompt, and the checks below refer to
    // them by index: 0 is the settings, 1 the content, 2 the format and 5 the checks before
    // answering.
    const struct {
        std::string_view prompt;
        std::vector<std::string_view> sections;
    } cases[] = {
        {prompt_english(),
         {"SETTINGS (", "CONTENT", "FORMAT",
          "=== EXAMPLE ===", "=== END OF EXAMPLE ===", "REVIEW BEFORE ANSWERING", "ANSWER", "COURSE:"}},
        {prompt_french(),
         {"RÉGLAGES (", "CONTENU", "FORMAT", "=== EXEMPLE ===", "=== FIN DE L'EXEMPLE ===",
          "RELECTURE AVANT DE RÉPONDRE", "RÉPONSE", "COURS :"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> lines;
        for (std::size_t pos = 0; pos < c.prompt.size();) {
            const auto nl = c.prompt.find('\n', pos);
            // Stopping here also keeps the loop finite: with npos, pos would wrap to 0 and the
            // prompt would be read again without end.
            ASSERT_NE(nl, std::string_view::npos) << "the last line has no line feed";
            lines.push_back(c.prompt.substr(pos, nl - pos));
            pos = nl + 1;
        }
        EXPECT_EQ(lines.size(), 95u);
        // Where each section starts, and how many numbered or dashed lines follow it.
        std::vector<std::size_t> starts;
        for (const auto section : c.sections) {
            // Each search starts one line after the previous section, so finding them all proves
            // the order as well as the presence.
            const std::size_t from = starts.empty() ? 0 : starts.back() + 1;
            std::size_t at = from;
            while (at < lines.size() && !lines[at].starts_with(section)) ++at;
            ASSERT_LT(at, lines.size()) << section;
            starts.push_back(at);
        }
        // Counts the matching lines from the one after the heading to the first empty line. A
        // blank line inserted inside a list would therefore end the count early.
        const auto items = [&](std::size_t section, std::string_view mark) {
            std::size_t n = 0;
            for (std::size_t i = starts[section] + 1; i < lines.size() && !lines[i].empty(); ++i) {
                const auto line = lines[i];
                // Only the first character is tested, which is enough for rules 10 and 11 since
                // both start with 1.
                const bool numbered = !line.empty() && line[0] >= '1' && line[0] <= '9';
                if (mark.empty() ? numbered : line.starts_with(mark)) ++n;  // no mark: numbered lines
            }
            return n;
        };
        EXPECT_EQ(items(0, "- "), 3u);
        EXPECT_EQ(items(1, ""), 11u);
        EXPECT_EQ(items(2, ""), 10u);
        EXPECT_EQ(items(5, "- "), 3u);
        // The last heading is the next-to-last line, leaving exactly one line after it: the
        // bracketed place for the course.
        EXPECT_EQ(starts.back(), lines.size() - 2);
        EXPECT_TRUE(lines.back().starts_with("[")) << lines.back();
    }
}

TEST(ImportNames, ThemesFromFileNamesAndRoutes) {
    EXPECT_EQ(theme_name_from_file("chapitre_2-les-ondes"), "Chapitre 2 les ondes");
    // A run of separators becomes one space, those at both ends go, and the first letter is put in
    // upper case.
    EXPECT_EQ(theme_name_from_file("__a--b  c_"), "A b c");
    // A name made only of separators leaves an empty title, which a caller has to expect.
    EXPECT_EQ(theme_name_from_file("-_ -"), "");
    EXPECT_EQ(theme_name_from_file("élan"), "Élan");
    EXPECT_EQ(theme_name_from_file("ßtraße"), "SStraße");  // full upper-casing of the first letter

    for (const char* name : {"a.zuvz", "A.ZIP", "x.md", "b.gift", "c.XML", "d.txt", "e.csv", "f.Tsv"})
        EXPECT_TRUE(is_importable_name(name)) << name;
    // The last extension decides, so "a.md.bak" is refused, and "gift" without a dot is a bare
    // name and not an extension.
    for (const char* name : {"a.kivpack", "photo.png", "gift", "", "a.md.bak"})
        EXPECT_FALSE(is_importable_name(name)) << name;
    for (const char* name : {"copy.KIVRES", "p.kivpack", "x.kivres"})
        EXPECT_TRUE(is_sealed_file_name(name)) << name;
    // As above, the dot is required, the extension must be complete and it must come last.
    for (const char* name : {"kivres", "", ".kivre", "a.kivpack.txt"})
        EXPECT_FALSE(is_sealed_file_name(name)) << name;
}

TEST(HasContent, OnlyWhatTheTeacherWrote) {
    auto d = edit::new_paper("Title", "en");
    // The course, the rule, the explanation and a block of blanks are all filled in, yet none of
    // them counts as content. The copies below each add one thing to this draft, so each check
    // rests on that thing alone.
    d.paper.themes.front().course = "notes";
    d.paper.questions.front().rule = "rule";
    d.paper.questions.front().options[0].explanation = "why";
    d.paper.questions.front().blocks.push_back(format::TextBlock{" \n\t"});
    EXPECT_FALSE(kiv::demo::has_content(d));
    auto with_code = d;
    with_code.paper.questions.front().blocks.push_back(format::CodeBlock{});  // even empty
    EXPECT_TRUE(kiv::demo::has_content(with_code));
    auto with_option = d;
    // The index relies on a new paper's question having at least three options.
    with_option.paper.questions.front().options[2].text = "x";
    EXPECT_TRUE(kiv::demo::has_content(with_option));
    auto with_media = d;
    with_media.media["media/a.png"] = {1};
    EXPECT_TRUE(kiv::demo::has_content(with_media));
}

TEST(MergeNotice, FirstSentenceThemesAndAtMostFourWarnings) {
    format::Paper imported;
    imported.themes = {{"optics", "Optics", "", ""}};
    std::vector<format::Diagnostic> notes;
    for (int i = 1; i <= 6; ++i)
        notes.push_back({format::Nowhere{}, "skipped `q" + std::to_string(i) + "`.", "", "IMPORT_SKIPPED",
                         format::Severity::Warning});
    // The summary is information and not a warning, so it must be missing from the notice and must
    // not use one of the four places.
    notes.push_back({format::Nowhere{}, "summary", "", "IMPORT_SUMMARY", format::Severity::Info});
    const std::string en = merge_notice("Paper imported.", Origin::Bank, imported, notes, Lang::En);
    // Four warnings at a glance; every other one on a line of its own, listed
    // under the notice, so that none is lost.
    EXPECT_EQ(en,
              "Paper imported. Theme of the imported questions: “Optics”. Rename in Settings if needed. "
              "skipped “q1”. "
              "skipped “q2”. skipped “q3”. skipped “q4”.\nskipped “q5”.\nskipped “q6”.");
    const std::string fr = merge_notice("Sujet importé.", Origin::Bank, imported, {}, Lang::Fr);
    EXPECT_EQ(fr,
              "Sujet importé. Thème des questions importées : « Optics ». Renommez dans Réglages si besoin.");
    // A paper brings themes its author named, so the sentence about renaming the theme is left out
    // for this origin.
    EXPECT_EQ(merge_notice("Paper imported.", Origin::Paper, imported, {}, Lang::En), "Paper imported.");

    const Texts& texts = texts_for(Lang::En);
    // The first 44 characters end right after the 5, so the rest of the sentence is free to
    // change. One question takes the singular, two the plural below.
    EXPECT_EQ(merge_question_text(Arrival::File, 1, 5, texts).substr(0, 44),
              "Your paper has 1 question; the file brings 5");
    EXPECT_TRUE(merge_question_text(Arrival::Pasted, 2, 5, texts)
                    .starts_with("Your paper has 2 questions; the pasted"));

    // The note coded IMPORT_X goes to the first list, and the paper's own NO_TITLE goes to the
    // second.
    auto [import_notes, others] =
        split_import_notes({{format::Nowhere{}, "a", "", "IMPORT_X", format::Severity::Info},
                            {format::Nowhere{}, "b", "", "NO_TITLE", format::Severity::Error}});
    ASSERT_EQ(import_notes.size(), 1u);
    EXPECT_EQ(others.at(0).code, "NO_TITLE");
}

TEST(StartupKeys, LanguageTagsAndOpenPaths) {
    // Case, outer blanks and an underscore as separator are accepted. The first part of the tag
    // decides, so "de-fr" is not French.
    for (const char* tag : {"fr", "fr-CA", " FR-be ", "fr_FR"}) EXPECT_TRUE(tag_is_french(tag)) << tag;
    for (const char* tag : {"", "en", "de-fr", "f"}) EXPECT_FALSE(tag_is_french(tag)) << tag;
    for (const char* path : {"/", "/papers/a.zuv.md", "/~me/x_y-z.gift"})
        EXPECT_TRUE(is_open_path(path)) << path;
    // A path starting with two slashes would be read by a browser as a host name, which is why
    // "//host/a" is refused although it starts with a slash.
    for (const char* path : {"", "papers/a", "//host/a", "/a/../b", "/a b", "/a?b", "/é", "-"})
        EXPECT_FALSE(is_open_path(path)) << path;
}

}  // namespace

namespace {

TEST(MediaLimits, AFileTheBundleCouldNotHoldIsRefused) {
    using kiv::edit::MAX_ENTRY_BYTES;
    using kiv::edit::MAX_TOTAL_BYTES;
    auto d = kiv::edit::new_paper("P", "en");
    // The limit itself is allowed, and one byte more is refused.
    EXPECT_FALSE(kiv::studio::too_large_for_bundle(d, MAX_ENTRY_BYTES));
    EXPECT_TRUE(kiv::studio::too_large_for_bundle(d, MAX_ENTRY_BYTES + 1));
    // Two files at the limit of one entry fill the whole bundle with the paper's text.
    d.media["media/a.png"] = kiv::edit::Bytes(MAX_ENTRY_BYTES);
    // The two files alone add up to exactly MAX_TOTAL_BYTES, so it is the paper's text that goes
    // over. The small file after it shows that the stored one is not refused by itself.
    EXPECT_TRUE(kiv::studio::too_large_for_bundle(d, MAX_TOTAL_BYTES - MAX_ENTRY_BYTES));
    EXPECT_FALSE(kiv::studio::too_large_for_bundle(d, 1024));
}

}  // namespace
