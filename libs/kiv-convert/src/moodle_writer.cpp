/*
 * Turns a paper into a Moodle XML question bank, appending everything to one string in the order
 * an importer reads it. write_moodle_xml writes a category element first and the questions that
 * belong to it right after, because a question is filed under the last category read. For each
 * question the statement HTML and the embedded media are gathered before any XML is written, so
 * that they can be placed side by side in the same element. Whatever the bank cannot carry over,
 * such as missing media, quiz settings or scoring rules, becomes a bilingual note in the same
 * result instead of stopping the export.
 */
#include <cmath>
#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "kiv/convert/export.hpp"
#include "kiv/format/base64.hpp"
#include "kiv/format/text.hpp"
#include "readers.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;
using format::Diagnostic;
using format::Severity;
using format::TokenKind;

namespace {

// Takes severity and code first so that calls read well; Diagnostic itself is filled in the order
// location, English, French, code, severity. This is aggregate initialisation, so reordering the
// strings here would compile and swap the languages.
format::Diagnostic export_note(Severity severity, std::string code, format::DiagnosticLocation location,
                               std::string en, std::string fr) {
    return Diagnostic{std::move(location), std::move(en), std::move(fr), std::move(code), severity};
}

// Carries text through XML unchanged. Without "&", "<" or ">" it is written bare; otherwise a
// CDATA section holds it, so the caller must not escape for XML beforehand. Escaping done by a
// caller survives the parser and is read as HTML.
std::string write_text_element(std::string_view text) {
    if (!contains_any(text, "&<>")) return "<text>" + std::string(text) + "</text>";
    // A CDATA section ends at the first "]]>", so that sequence is cut over two sections: "a]]>b"
    // becomes "a]]" in the first and ">b" in the second, which a parser joins back together.
    return "<text><![CDATA[" + replace_all(text, "]]>", "]]]]><![CDATA[>") + "]]></text>";
}

void line(std::string& xml, int indent, std::string_view text) {
    xml.append(static_cast<std::size_t>(indent), ' ');
    xml.append(text);
    xml += '\n';
}

// A category is a question element of type "category" that holds no question. The path must arrive
// with its names already escaped, since a "/" in it separates levels; the description is Markdown
// and the idnumber raw text, both converted here.
void write_category(std::string& xml, std::string_view path, std::string_view description, std::string_view idnumber) {
    line(xml, 2, "<question type=\"category\">");
    line(xml, 4, "<category>");
    line(xml, 6, write_text_element(path));
    line(xml, 4, "</category>");
    line(xml, 4, "<info format=\"html\">");
    line(xml, 6, write_text_element(markdown_inline_html(description)));
    line(xml, 4, "</info>");
    line(xml, 4, "<idnumber>" + escape_xml(idnumber) + "</idnumber>");
    line(xml, 2, "</question>");
}

// A null result means that the run gets no span and keeps the default colour of the page. The
// caller has to test for it before joining the colour to a string.
const char* token_colour(TokenKind kind) {
    switch (kind) {
        case TokenKind::Keyword: return "#a626a4";
        case TokenKind::Type: return "#8a5c00";
        case TokenKind::Function: return "#2a62d9";
        case TokenKind::String: return "#2f6e2c";
        case TokenKind::Number: return "#7d5500";
        case TokenKind::Constant: return "#016a96";
        case TokenKind::Comment: return "#65666b";
        default: return nullptr;
    }
}

// Returns views into the code, valid as long as the block's text lives. There is always at least
// one line: empty code gives one empty line, and "a\n" gives "a" and "", so joining the lines with
// "\n" restores the text exactly.
std::vector<std::string_view> split_code_lines(std::string_view code) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = code.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(code.substr(start));
            return lines;
        }
        lines.push_back(code.substr(start, end - start));
        start = end + 1;
    }
}

// Builds the pre element line by line, so that highlighting and token colours can be combined.
// Tokens may be null; the code is then written escaped but uncoloured. The highlighted line
// numbers are also kept as they were given in data-lines.
std::string code_html(const format::CodeBlock& block, const format::CodeTokensBlock* tokens) {
    std::string html = "<pre";
    if (!block.lines.empty()) {
        html += " data-lines=\"";
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            if (i) html += ',';
            html += std::to_string(block.lines[i]);
        }
        html += '"';
    }
    html += "><code";
    if (!block.language.empty()) html += " class=\"language-" + escape_xml(block.language) + "\"";
    html += '>';
    const std::vector<std::string_view> lines = split_code_lines(block.code);
    // A set makes the lookup for each line cheap and repeated numbers harmless. A number beyond
    // the last line stays in data-lines but marks nothing.
    const std::set<std::uint32_t> highlighted(block.lines.begin(), block.lines.end());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) html += '\n';
        // Block line numbers start at 1 and the index at 0: with lines {2} and the code "a\nb",
        // index 1 gives 2 and "b" is marked. The line break is added before the span opens, so no
        // span runs over two lines.
        const bool marked = highlighted.count(static_cast<std::uint32_t>(i + 1)) > 0;
        if (marked) html += "<span style=\"background-color: #fff1c2\">";
        bool coloured = false;
        // The tokens may cover fewer lines than the code; the lines beyond them fall through to
        // the plain form.
        if (tokens && i < tokens->lines.size()) {
            std::string joined;
            for (const format::TokenRun& run : tokens->lines[i]) joined += run.text;
            // Colours are used just when the runs, put end to end, give the line back exactly. On
            // any difference the line is written from the block itself, so the text exported is
            // that of the block and never that of the tokens.
            if (joined == lines[i]) {
                coloured = true;
                for (const format::TokenRun& run : tokens->lines[i]) {
                    if (const char* colour = token_colour(run.kind))
                        html += std::string("<span style=\"color: ") + colour + "\">" + escape_xml(run.text) + "</span>";
                    else html += escape_xml(run.text);
                }
            }
        }
        if (!coloured) html += escape_xml(lines[i]);
        if (marked) html += "</span>";
    }
    html += "</code></pre>";
    return html;
}

// Keeps what follows the last "/", or the whole path when there is none: "img/port.png" gives
// "port.png". Files are embedded under this bare name with the path "/", so the statement must
// refer to them by the same name.
std::string file_name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Works in two stages: the blocks are first turned into a statement and a list of file elements,
// then the XML is written from top to bottom. The question's id serves as both its name and its
// idnumber.
void write_moodle_question(std::string& xml, const edit::Draft& draft, const std::vector<format::CodeTokensBlock>& code,
                           const format::Question& q, std::vector<Diagnostic>& notes) {
    std::string statement;
    std::string files;
    std::set<std::string> handled;
    // Counts code blocks alone, not blocks of every kind, to match the ordinal of the tokens. In a
    // question made of text, code, image, code, the second code block has ordinal 1.
    std::uint32_t code_ordinal = 0;
    for (const format::Block& block : q.blocks) {
        if (const auto* text = std::get_if<format::TextBlock>(&block)) {
            statement += markdown_to_export_html(text->text);
        } else if (const auto* c = std::get_if<format::CodeBlock>(&block)) {
            // Stays null when no tokens bear this question id and ordinal, which code_html
            // accepts. The first match wins.
            const format::CodeTokensBlock* tokens = nullptr;
            for (const format::CodeTokensBlock& t : code) {
                if (t.question_id == q.id && t.ordinal == code_ordinal) {
                    tokens = &t;
                    break;
                }
            }
            statement += code_html(*c, tokens);
            ++code_ordinal;
        } else {
            // Text and code are ruled out above, so the block must hold media; std::get would
            // throw if a further kind of block were added without its own branch.
            const auto& media = std::get<format::MediaBlock>(block);
            const std::string name = file_name_of(media.path);
            // @@PLUGINFILE@@ is Moodle's placeholder for the file area of the text; the import
            // replaces it with the real address of the embedded file.
            const std::string source = "@@PLUGINFILE@@/" + name;
            const std::string alt = escape_xml(media.alt);
            if (media.kind == format::MediaKind::Image) {
                statement += "<p><img src=\"" + source + "\" alt=\"" + alt + "\"></p>";
            } else {
                const std::string tag = media.kind == format::MediaKind::Sound ? "audio" : "video";
                statement += "<p><" + tag + " controls=\"controls\" title=\"" + alt + "\"><source src=\"" + source +
                             "\">" + alt + "</" + tag + "></p>";
            }
            // The markup is already in the statement, so a name met again needs nothing more: a
            // picture shown twice is embedded once, and a missing one is noted once.
            if (!handled.insert(name).second) continue;
            // The draft's media are looked up by the full path, not by the bare name used in the
            // export. When the file is absent the reference stays in the statement and a warning
            // tells the user.
            if (const auto file = draft.media.find(media.path); file != draft.media.end()) {
                files += "      <file name=\"" + escape_xml(name) + "\" path=\"/\" encoding=\"base64\">" +
                         encode_base64(file->second) + "</file>\n";
            } else {
                notes.push_back(export_note(Severity::Warning, "EXPORT_MEDIA_MISSING", format::AtQuestion{q.id},
                                            "`" + media.path + "` is not in the paper folder: it is not embedded.",
                                            "`" + media.path +
                                                "` n'est pas dans le dossier du sujet : il n'est pas intégré."));
            }
        }
    }

    std::string feedback;
    if (!q.rule.empty()) feedback = markdown_to_export_html(q.rule);
    if (!q.review.empty()) feedback += "<p class=\"kiv-review\">" + markdown_inline_html(q.review) + "</p>";

    // Decides the weights, the single or multiple form and the warning below, so it is computed
    // once before them.
    const std::size_t correct = format::correct_option_count(q);
    if (correct > 10)
        notes.push_back(export_note(Severity::Warning, "EXPORT_WEIGHTS", format::AtQuestion{q.id},
                                    "Moodle offers answer weights for up to 10 correct answers: check this question "
                                    "after the import.",
                                    "Moodle propose des pondérations pour 10 bonnes réponses au plus : "
                                    "vérifiez cette question après l'import."));

    line(xml, 2, "<question type=\"multichoice\">");
    line(xml, 4, "<name>");
    // Escaped for HTML first, then wrapped for XML: the id "a&b" becomes "a&amp;b" inside CDATA
    // and is displayed as "a&b". The idnumber further down is plain text and is escaped just once.
    line(xml, 6, write_text_element(escape_xml(q.id)));
    line(xml, 4, "</name>");
    line(xml, 4, "<questiontext format=\"html\">");
    line(xml, 6, write_text_element(statement));
    // The file elements must follow the text element inside questiontext, next to it and not
    // within it. They already carry their indentation and line breaks, hence no call to line.
    xml += files;
    line(xml, 4, "</questiontext>");
    line(xml, 4, "<generalfeedback format=\"html\">");
    line(xml, 6, write_text_element(feedback));
    line(xml, 4, "</generalfeedback>");
    line(xml, 4, "<defaultgrade>1.0000000</defaultgrade>");
    line(xml, 4, "<penalty>0.3333333</penalty>");
    line(xml, 4, "<hidden>0</hidden>");
    line(xml, 4, "<idnumber>" + escape_xml(q.id) + "</idnumber>");
    // With zero or one correct option the question is single-choice. From two on, Moodle must let
    // students tick several answers.
    line(xml, 4, std::string("<single>") + (correct < 2 ? "true" : "false") + "</single>");
    line(xml, 4, std::string("<shuffleanswers>") + (draft.paper.shuffle_options ? "true" : "false") + "</shuffleanswers>");
    line(xml, 4, "<answernumbering>abc</answernumbering>");
    line(xml, 4, "<showstandardinstruction>0</showstandardinstruction>");
    for (std::string_view element : {"correctfeedback", "partiallycorrectfeedback", "incorrectfeedback"}) {
        line(xml, 4, "<" + std::string(element) + " format=\"html\">");
        line(xml, 6, "<text></text>");
        line(xml, 4, "</" + std::string(element) + ">");
    }
    // The correct options share 100 percent and each wrong one takes away the same share. With 4
    // correct options these are "25" and "-25"; with 3, "33.33333" and "-33.33333". With a single
    // correct option a wrong answer costs nothing here.
    const std::string right = correct > 1 ? format_fraction(100.0 / static_cast<double>(correct)) : "100";
    const std::string wrong = correct > 1 ? format_fraction(-100.0 / static_cast<double>(correct)) : "0";
    for (const format::AnswerOption& option : q.options) {
        line(xml, 4, "<answer fraction=\"" + (option.correct ? right : wrong) + "\" format=\"html\">");
        line(xml, 6, write_text_element(markdown_inline_html(option.text)));
        line(xml, 6, "<feedback format=\"html\">");
        line(xml, 8, write_text_element(markdown_to_export_html(option.explanation)));
        line(xml, 6, "</feedback>");
        line(xml, 4, "</answer>");
    }
    // Level and time have no field of their own in the element, so they travel as tags. A level
    // outside 1 to 5 or a time of 0 counts as not set, and with neither the tags element is left
    // out.
    std::vector<std::string> tags;
    if (q.level >= 1 && q.level <= 5) tags.push_back("kiv-level-" + std::to_string(q.level));
    if (q.seconds != 0) tags.push_back("kiv-time-" + std::to_string(q.seconds));
    if (!tags.empty()) {
        line(xml, 4, "<tags>");
        for (const std::string& tag : tags) line(xml, 6, "<tag>" + write_text_element(tag) + "</tag>");
        line(xml, 4, "</tags>");
    }
    line(xml, 2, "</question>");
}

// Tells whether the notes about multiple-answer questions concern this paper at all; it stops at
// the first question with two or more correct options.
bool has_multiple_right(const format::Paper& paper) {
    for (const format::Question& q : paper.questions)
        if (format::correct_option_count(q) >= 2) return true;
    return false;
}

}  // namespace

std::string encode_base64(const std::vector<std::uint8_t>& bytes) { return format::base64_encode(bytes); }

// Moodle splits a category path at single slashes and reads a doubled one as a slash in the name,
// so the theme "Sea/Air" is written "Sea//Air". Apply it to each name before joining; on a whole
// path it would double the separators too.
std::string escape_category_name(std::string_view name) { return replace_all(name, "/", "//"); }

// Writes five decimals, then drops trailing zeros and a bare point: 50 becomes "50.00000", then
// "50.", then "50".
std::string format_fraction(double value) {
    // to_chars, unlike printf, never takes the decimal comma of the user's locale.
    char buf[400];
    // The largest double has 309 digits before the point; with a sign, the point and five decimals
    // it still fits in the buffer.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 5);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    // Zeros are dropped after a decimal point alone. The fallback "0" has no point and would
    // otherwise be emptied.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        while (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

// Finds the questions whose theme_id matches no theme, which the loop over themes would leave out.
// The pointers refer to the paper's own questions, so the paper must outlive them and its question
// list must not change meanwhile.
std::vector<const format::Question*> questions_without_theme(const format::Paper& paper) {
    std::vector<const format::Question*> out;
    for (const format::Question& q : paper.questions)
        if (!format::theme_by_id(paper, q.theme_id)) out.push_back(&q);
    return out;
}

// The questions come out grouped by theme, in the order of the themes, and within a theme in the
// order of the paper. The draft is read but not changed.
MoodleExport write_moodle_xml(const edit::Draft& draft, const std::vector<format::CodeTokensBlock>& code) {
    const format::Paper& paper = draft.paper;
    MoodleExport result;
    std::string& xml = result.xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    const std::string_view title = format::trim(paper.title);
    // Category names and question names are shown as HTML by the program that
    // imports the bank: escaped as the text of a statement is.
    const std::string root =
        "$course$/top/" + escape_category_name(title.empty() ? std::string("Paper") : escape_xml(title));
    // The root comes first so that its description is set before any child category names it in
    // its path.
    write_category(xml, root, paper.description, "");
    for (const format::Theme& theme : paper.themes) {
        write_category(xml, root + "/" + escape_category_name(escape_xml(theme.title)), theme.course, theme.id);
        for (const format::Question& q : paper.questions)
            if (q.theme_id == theme.id) write_moodle_question(xml, draft, code, q, result.notes);
    }
    // By now the last theme is the current category. The root is written again to move back to it;
    // without this, the loose questions would land in that last theme.
    if (const auto loose = questions_without_theme(paper); !loose.empty()) {
        write_category(xml, root, paper.description, "");
        for (const format::Question* q : loose) write_moodle_question(xml, draft, code, *q, result.notes);
    }
    xml += "</quiz>\n";

    // The two lists run in parallel: each setting adds one entry to both, so the English and
    // French sentences name the same things.
    std::vector<std::string> en, fr;
    if (paper.duration != 0) en.push_back("duration"), fr.push_back("la durée");
    if (paper.penalty != 0 || paper.unanswered_penalty != 0)
        en.push_back("penalties"), fr.push_back("les pénalités");
    if (!paper.shuffle_questions) en.push_back("question order"), fr.push_back("l'ordre des questions");
    bool notes = !paper.notes.empty();
    // Notes may sit on the paper or on a theme; one of either is enough to mention them.
    for (const format::Theme& theme : paper.themes) notes = notes || !theme.notes.empty();
    if (notes) en.push_back("author notes"), fr.push_back("les notes d'auteur");
    if (!en.empty())
        result.notes.push_back(export_note(
            Severity::Info, "EXPORT_SETTINGS", format::Nowhere{},
            "A Moodle question bank holds questions, not quiz settings: " + join(en, ", ") +
                " stay behind. Set them in the Moodle quiz.",
            "Une banque de questions Moodle contient des questions, pas les réglages du test : " + join(fr, ", ") +
                " restent en arrière. Réglez-les dans le test Moodle."));
    // The two notes below make sense just for questions with several correct options, so a paper
    // without any gets neither.
    const bool multiple = has_multiple_right(paper);
    if (paper.show_answer_count && multiple)
        result.notes.push_back(export_note(
            Severity::Info, "EXPORT_ANSWER_COUNT", format::Nowhere{},
            "Moodle cannot tell students how many answers are correct before they answer: this paper's count stays "
            "behind.",
            "Moodle ne peut pas annoncer aux candidats le nombre de bonnes réponses avant qu'ils répondent : "
            "celui de ce sujet reste en arrière."));
    if (!paper.partial && multiple)
        result.notes.push_back(export_note(
            Severity::Warning, "EXPORT_SCORING", format::Nowhere{},
            "Moodle gives partial credit on multiple-answer questions; this paper grades them all or nothing.",
            "Moodle donne un crédit partiel aux questions à choix multiples ; ce sujet les note en tout ou "
            "rien."));
    return result;
}

}  // namespace kiv::convert
