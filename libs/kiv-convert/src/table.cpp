/*
 * Reads a CSV or TSV question table into the import builder, one question per row below a header
 * row. The separator is guessed from the first line, the text is split into records, and the
 * header cells are matched to roles by their normalized names. Each row then either becomes a
 * question or is skipped with a note giving its line, so one bad row does not stop the import; an
 * unusable header does. looks_like_table runs the same detection on the first line alone, to tell
 * whether the text is a table of this kind.
 */
#include <string>
#include <vector>

#include "kiv/convert/builder.hpp"
#include "kiv/convert/imported_text.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/text.hpp"
#include "readers.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;
using format::AtLine;

namespace {

// The key lists are compared with the output of normalize_header, which holds no "-" or "_": an
// entry written with either would never match.
constexpr std::string_view kQuestionKeys[] = {"question", "intitule", "enonce", "statement", "questiontext", "text", "texte"};
// Holds "answer", which is also an option word below. Alone it names the correct answer column,
// while "answer1" or "answera" is an option.
constexpr std::string_view kCorrectKeys[] = {"correctanswer", "correctanswers", "answer", "correct",
                                             "bonnereponse", "bonnesreponses", "reponsescorrectes",
                                             "reponsecorrecte", "solution", "key", "corrige"};
constexpr std::string_view kThemeKeys[] = {"theme", "category", "categorie", "topic", "chapitre"};
constexpr std::string_view kIdKeys[] = {"id"};
constexpr std::string_view kExplanationKeys[] = {"feedback", "explanation", "explication", "rule",
                                                 "regle", "answerexplanation", "justification"};
constexpr std::string_view kReviewKeys[] = {"review", "revoir", "course"};
constexpr std::string_view kLevelKeys[] = {"level", "niveau"};
constexpr std::string_view kTimeKeys[] = {"time", "timelimit", "timeinseconds", "temps", "duree", "seconds"};
constexpr std::string_view kTypeKeys[] = {"questiontype", "type", "typedequestion"};
// Prefixes, not whole names: a letter or a number has to follow for the column to be an option.
constexpr std::string_view kOptionWords[] = {"option", "answer", "reponse", "choice", "choix", "proposition"};
// Searched for anywhere in the normalized type, so "multiplechoice" is accepted for "multiple" and
// "truefalse" for "true".
constexpr std::string_view kTypeWords[] = {"multiple", "choice", "checkbox", "zuv", "single",
                                           "unique", "vrai", "true", "kiv"};

template <std::size_t N>
bool is_one_of(std::string_view key, const std::string_view (&keys)[N]) {
    for (std::string_view k : keys)
        if (key == k) return true;
    return false;
}

bool is_option_letter(char c) { return c >= 'a' && c <= 'h'; }

// Accepts a lone letter from a to h, or an option word followed by such a letter or by digits:
// "b", "optionb" and "option12" pass, while "optional" fails because "al" is neither.
bool is_option_key(std::string_view key) {
    if (key.size() == 1 && is_option_letter(key[0])) return true;
    for (std::string_view word : kOptionWords) {
        // A bare word is passed over, so the rest is never empty below; an empty rest would count
        // as all digits.
        if (!key.starts_with(word) || key.size() == word.size()) continue;
        const std::string_view rest = key.substr(word.size());
        if (rest.size() == 1 && is_option_letter(rest[0])) return true;
        bool digits = true;
        for (char c : rest) digits = digits && ascii_digit(c);
        if (digits) return true;
    }
    return false;
}

// Returns a view into the text, without its line break, whether "\n" or "\r\n". Text without a
// line break is returned whole.
std::string_view first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

bool is_blank(std::string_view s) { return format::trim(s).empty(); }

// A role that no header cell took and a row too short to reach the column both read as an empty
// cell, so callers need no bounds check of their own.
std::string cell(const std::vector<std::string>& cells, std::optional<std::size_t> column) {
    if (!column || *column >= cells.size()) return {};
    return trimmed(cells[*column]);
}

// Finds the option that a token names: by its number from 1, then by its letter, then by its text.
// "2" and "b" both give index 1. The order matters, as a number or a single letter is settled by
// position and never falls through to the text.
std::optional<std::size_t> name_option(std::string_view token, const std::vector<std::string>& options) {
    if (const auto n = parse_u32(token)) {
        if (*n == 0 || *n > options.size()) return std::nullopt;
        return *n - 1;
    }
    if (token.size() == 1 && ascii_alpha(token[0])) {
        // Setting bit 0x20 turns an ASCII capital into its small letter and leaves a small one
        // alone, so "C" and "c" both give index 2. The test for a letter must come first, as the
        // bit would alter other characters.
        const char lower = static_cast<char>(token[0] | 0x20);
        const std::size_t index = static_cast<std::size_t>(lower - 'a');
        if (index >= options.size()) return std::nullopt;
        return index;
    }
    for (std::size_t i = 0; i < options.size(); ++i)
        if (iequals_ascii(options[i], token)) return i;
    return std::nullopt;
}

// Returns the indexes of the correct options without repeats, or nothing when the cell is empty or
// a token names no option. The caller takes an empty result as a reason to skip the row.
std::vector<std::size_t> correct_answers(std::string_view correct, const std::vector<std::string>& options) {
    // The whole cell is tried as an option's text before it is cut up, so an answer with spaces or
    // commas can be quoted in full. It also settles numeric options: with "3", "1", "2" and the
    // cell "2", the third option is right, not the second.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (iequals_ascii(options[i], correct)) return {i};
    std::vector<std::size_t> answers;
    for (const std::string& token : split_correct_cell(correct)) {
        const auto index = name_option(token, options);
        // One unknown token rejects the whole cell, since keeping the others would import a
        // question with a partial answer key.
        if (!index) return {};
        bool seen = false;
        for (std::size_t a : answers) seen = seen || a == *index;
        if (!seen) answers.push_back(*index);
    }
    return answers;
}

// 0 stands for no level: it is returned for an empty or unreadable cell and for a number above 5,
// so a bad level does not cost the row.
std::uint8_t read_level(std::string_view cell_text) {
    const auto n = parse_u32(format::trim(cell_text));
    return n && *n <= 5 ? static_cast<std::uint8_t>(*n) : 0;
}

// Allows a trailing unit "s": "90 s" loses the letter, then the space, and gives 90. Anything that
// still does not parse gives 0, meaning no time set.
std::uint32_t read_seconds(std::string_view cell_text) {
    std::string_view t = format::trim(cell_text);
    while (t.ends_with('s')) t.remove_suffix(1);
    return parse_u32(format::trim(t)).value_or(0);
}

// Locations hold 32 bits while the lines are counted on 64; a larger number is held at the maximum
// instead of wrapping round to a small, misleading one.
std::uint32_t line_of(std::uint64_t line) { return line > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(line); }

// Reports an error about the file as a whole, hence no location. It does not end the import: the
// caller still has to return through finish_import.
void note_unreadable(ImportBuilder& builder, std::string en, std::string fr) {
    builder.notes.push_back(format::Diagnostic{format::Nowhere{}, std::move(en), std::move(fr), "IMPORT_UNREADABLE",
                                               format::Severity::Error});
}

}  // namespace

// Picks the most frequent of the three separators on the first line. A tie goes to the tab over
// the semicolon and to the comma over both, so a line with none of them gives a comma: "a;b;c,d"
// has two semicolons against one comma and gives ";".
char detect_separator(std::string_view text) {
    const std::string_view line = first_line(text);
    std::size_t semicolons = 0, tabs = 0, commas = 0;
    for (char c : line) {
        semicolons += c == ';';
        tabs += c == '\t';
        commas += c == ',';
    }
    char separator = ';';
    std::size_t best = semicolons;
    if (tabs >= best) {
        separator = '\t';
        best = tabs;
    }
    if (commas >= best) separator = ',';
    return separator;
}

// Goes through the text once, with one flag for being inside quotes, where separators and line
// breaks are ordinary text. Each record remembers the line it starts on, for the notes shown to
// the user.
std::vector<CsvRecord> split_csv_records(std::string_view text, char separator) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string current;
    bool quoted = false;
    std::uint64_t line = 1;
    record.line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one quote character, and the extra step
                // over the second keeps it from closing the cell.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    current += '"';
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            if (c == '\n') ++line;
            current += c;
            continue;
        }
        // Dropped outside quotes, so "\r\n" ends a record just as "\n" does; within a quoted cell
        // it is kept.
        if (c == '\r') continue;
        // A quote opens a quoted cell when nothing but white space precedes it, and that space is
        // discarded. After other text it is an ordinary character, as in 5" pipe.
        if (c == '"' && is_blank(current)) {
            current.clear();
            quoted = true;
            continue;
        }
        if (c == separator) {
            record.cells.push_back(std::move(current));
            current.clear();
            continue;
        }
        if (c == '\n') {
            record.cells.push_back(std::move(current));
            current.clear();
            records.push_back(std::move(record));
            record = CsvRecord{};
            ++line;
            record.line = line;
            continue;
        }
        current += c;
    }
    // The last record may lack a final line break. The test on the cells keeps a last line that
    // ends in a separator, whose final cell is empty.
    if (!current.empty() || !record.cells.empty()) {
        record.cells.push_back(std::move(current));
        records.push_back(std::move(record));
    }
    // Blank rows go last, once the lines are numbered, so they still count in the positions of the
    // others. This also makes the first record left the header, even after blank lines.
    std::erase_if(records, [](const CsvRecord& r) {
        for (const std::string& c : r.cells)
            if (!is_blank(c)) return false;
        return true;
    });
    return records;
}

// Reduces different spellings of a header to one key: the slugs "option-1" and "option_1" both
// become "option1". Question types go through it as well.
std::string normalize_header(std::string_view cell_text) {
    std::string key = edit::slugify(cell_text);
    std::erase_if(key, [](char c) { return c == '-' || c == '_'; });
    return key;
}

// Gives each header cell at most one role, tested in the order below; cells that match nothing are
// ignored. Option columns keep their order from left to right, which is the order the answer
// numbers refer to.
TableColumns classify_columns(const std::vector<std::string>& header) {
    TableColumns columns;
    // The first column to claim a role keeps it; a later one with the same role is ignored and
    // does not become an option.
    auto keep = [](std::optional<std::size_t>& role, std::size_t index) {
        if (!role) role = index;
    };
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string key = normalize_header(header[i]);
        if (is_one_of(key, kQuestionKeys)) keep(columns.question, i);
        else if (is_one_of(key, kCorrectKeys)) keep(columns.correct, i);
        else if (is_one_of(key, kThemeKeys)) keep(columns.theme, i);
        else if (is_one_of(key, kIdKeys)) keep(columns.id, i);
        else if (is_one_of(key, kExplanationKeys)) keep(columns.explanation, i);
        else if (is_one_of(key, kReviewKeys)) keep(columns.review, i);
        else if (is_one_of(key, kLevelKeys)) keep(columns.level, i);
        else if (is_one_of(key, kTimeKeys) || key.starts_with("timelimit")) keep(columns.time, i);
        else if (is_one_of(key, kTypeKeys)) keep(columns.type, i);
        else if (is_option_key(key)) columns.options.push_back(i);
    }
    return columns;
}

// Leaves out empty cells, so a question may have fewer options than the table has columns. The
// indexes of the correct answers refer to this list, not to the columns.
std::vector<std::string> row_option_texts(const std::vector<std::string>& cells, const std::vector<std::size_t>& columns) {
    std::vector<std::string> texts;
    for (std::size_t column : columns) {
        std::string text = cell(cells, column);
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

// Cuts the cell at commas, semicolons, bars, spaces and slashes. "A, C" gives "A", an empty piece
// and "C"; the empty piece is dropped.
std::vector<std::string> split_correct_cell(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    // Runs one step past the end, so that the last token is closed like the others.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && std::string_view(",;| /").find(text[i]) == std::string_view::npos) continue;
        std::string token = trimmed(text.substr(start, i - start));
        if (!token.empty()) tokens.push_back(std::move(token));
        start = i + 1;
    }
    return tokens;
}

// Asks for the same columns as read_table does: a question and at least two options. A correct
// answer column is not required, though without one every row is skipped later.
bool looks_like_table(std::string_view text) {
    const std::string_view rest = format::trim_start(skip_boms(text));
    if (rest.empty()) return false;
    const std::string_view line = first_line(rest);
    const auto records = split_csv_records(line, detect_separator(line));
    if (records.empty()) return false;
    const TableColumns columns = classify_columns(records.front().cells);
    return columns.question && columns.options.size() >= 2;
}

// Always returns through finish_import, even when nothing could be read, so the notes gathered so
// far reach the caller.
ImportResult read_table(std::string_view text, const ImportSource& source) {
    ImportBuilder builder = import_builder_new(source);
    const std::string_view body = skip_boms(text);
    // Leading white space is skipped for the guess alone, since a blank first line would hold no
    // separator to count. The records are split from the full text to keep their line numbers true
    // to the file.
    const char separator = detect_separator(format::trim_start(body));
    const auto records = split_csv_records(body, separator);
    if (records.empty()) {
        note_unreadable(builder, "The file is empty.", "Le fichier est vide.");
        return finish_import(std::move(builder));
    }
    const TableColumns columns = classify_columns(records.front().cells);
    if (!columns.question) {
        note_unreadable(builder,
                        "No `question` column: the first row must name the columns (see the import guide).",
                        "Pas de colonne `question` : la première ligne doit nommer les colonnes (voir le guide "
                        "d'import).");
        return finish_import(std::move(builder));
    }
    if (columns.options.size() < 2) {
        note_unreadable(builder, "Fewer than two option columns: name them `option 1`, `option 2`... or `A`, `B`...",
                        "Moins de deux colonnes de réponses : nommez-les `option 1`, `option 2`... ou `A`, `B`...");
        return finish_import(std::move(builder));
    }

    // Starts at 1 because record 0 is the header.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        const std::vector<std::string>& cells = record.cells;
        const std::uint32_t line = line_of(record.line);
        const std::string l = std::to_string(record.line);
        const std::string question_text = cell(cells, columns.question);
        const std::string label = first_chars(squash_whitespace(question_text), 40);

        // An empty type cell, or no type column, accepts the row. Otherwise the type must contain
        // one of the known words: "essay" contains none, so the row is skipped with a note.
        if (const std::string type = cell(cells, columns.type); !type.empty()) {
            const std::string key = normalize_header(type);
            bool taken = false;
            for (std::string_view word : kTypeWords) taken = taken || key.find(word) != std::string::npos;
            if (!taken) {
                note_skipped(builder, AtLine{line}, "Line " + l + ", `" + label + "`: the type `" + key + "` is not imported.",
                             "Ligne " + l + ", `" + label + "` : le type `" + key + "` n'est pas importé.");
                continue;
            }
        }
        const std::vector<std::string> options = row_option_texts(cells, columns.options);
        if (question_text.empty() || options.size() < 2) {
            note_skipped(builder, AtLine{line}, "Line " + l + ": a question and at least two options are needed.",
                         "Ligne " + l + " : il faut une question et au moins deux réponses.");
            continue;
        }
        // The answers are resolved against the row's own options, once it is known that there are
        // at least two.
        const std::vector<std::size_t> answers = correct_answers(cell(cells, columns.correct), options);
        if (answers.empty()) {
            note_skipped(builder, AtLine{line},
                         "Line " + l + ", `" + label + "`: the correct answer column names no option.",
                         "Ligne " + l + ", `" + label +
                             "` : la colonne de la bonne réponse ne désigne aucune réponse.");
            continue;
        }

        ImportedQuestion imported;
        imported.wanted_id = cell(cells, columns.id);
        // A reference into the imported question, which is moved away at the end of the loop; it
        // must not be used after that.
        format::Question& q = imported.question;
        q.blocks = plain_text_blocks(question_text);
        // Table cells are plain text while the paper holds Markdown, so special characters are
        // escaped to show as typed, and line breaks are squashed since the field takes inline
        // text.
        q.rule = squash_whitespace(escape_inline_markdown(cell(cells, columns.explanation)));
        q.review = squash_whitespace(escape_inline_markdown(cell(cells, columns.review)));
        q.level = read_level(cell(cells, columns.level));
        q.seconds = read_seconds(cell(cells, columns.time));
        for (std::size_t i = 0; i < options.size(); ++i) {
            bool right = false;
            for (std::size_t a : answers) right = right || a == i;
            push_import_option(imported, squash_whitespace(escape_inline_markdown(options[i])), right, {});
        }
        const std::string theme = cell(cells, columns.theme);
        // The theme is asked for after all the checks, so a skipped row never requests one from
        // the builder. A row without a theme goes to the default one.
        const std::string theme_id = theme.empty() ? default_theme_id(builder) : theme_for_category(builder, theme, "");
        add_imported_question(builder, theme_id, std::move(imported));
    }
    return finish_import(std::move(builder));
}

}  // namespace kiv::convert
