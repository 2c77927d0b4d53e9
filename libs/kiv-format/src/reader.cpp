/*
 * Parses the text of a paper into a ParsedPaper and records problems as diagnostics in English and
 * French rather than failing. parse_paper evens out the line ends, walks the lines with a
 * LineCursor, and hands header lines to header_line and the remaining ones to body_line on a
 * single PaperReader. The body is read as a state machine whose shared state is the current theme,
 * the open question, its latest option, the waiting text lines and the open code block. A question
 * reaches the paper only when the next heading or finish() closes it, so finish() must follow the
 * last body line. The value parsers at the end keep no state and return nullopt for input they
 * reject.
 */
#include "kiv/format/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "kiv/format/text.hpp"

namespace kiv::format {

namespace {

constexpr std::string_view kFence = "```";

// Keeps a heading word from matching as a mere prefix: after "## Q" the rest of "## Question"
// starts with "u", so that line is not a question heading.
bool starts_with_space_or_ends(std::string_view rest) {
    if (rest.empty()) return true;
    std::size_t pos = 0;
    return is_white_space(next_code_point(rest, pos));
}

// Both texts are filled from the same argument list, so their `{}` must stand for the same values
// in the same order.
struct Message {
    std::string_view code;
    Severity severity;
    std::string_view en;
    std::string_view fr;
};

// The reader's findings, with their fixed texts.
constexpr Message kEmptySource{"EMPTY_SOURCE", Severity::Error, "The file is empty.", "Le fichier est vide."};
constexpr Message kNoFrontmatter{
    "NO_FRONTMATTER", Severity::Error, "The file must start with a `---` header holding at least `title:`.",
    "Le fichier doit commencer par un en-tête `---` contenant au moins `title:`."};
constexpr Message kUnclosedFrontmatter{"UNCLOSED_FRONTMATTER", Severity::Error,
                                       "The `---` header is never closed.",
                                       "L'en-tête `---` n'est jamais fermé."};
constexpr Message kUnknownKey{"UNKNOWN_KEY", Severity::Warning, "Unknown header key `{}`: ignored.",
                              "Clé d'en-tête `{}` inconnue : ignorée."};
// Takes two arguments, the value first and then the key.
constexpr Message kBadValue{
    "BAD_VALUE", Severity::Warning, "Value `{}` is not valid for `{}`: the default is kept.",
    "La valeur `{}` n'est pas valide pour `{}` : la valeur par défaut est conservée."};
constexpr Message kUnknownLanguage{
    "UNKNOWN_LANGUAGE", Severity::Warning, "No interface texts in `{}`: students will not be offered it.",
    "Pas de textes d'interface en `{}` : cette langue ne sera pas proposée aux candidats."};
constexpr Message kThemeWithoutId{"THEME_WITHOUT_ID", Severity::Error, "Expected `# THEME id | title`.",
                                  "Forme attendue : `# THEME id | titre`."};
constexpr Message kDuplicateTheme{"DUPLICATE_THEME", Severity::Error, "Theme `{}` is declared twice.",
                                  "Le thème `{}` est déclaré deux fois."};
constexpr Message kBadLevel{"BAD_LEVEL", Severity::Warning, "Level `{}` is not between 1 and 5.",
                            "Le niveau `{}` n'est pas compris entre 1 et 5."};
constexpr Message kUnknownAttribute{"UNKNOWN_ATTRIBUTE", Severity::Warning,
                                    "Attribute `{}` is not understood: ignored.",
                                    "Attribut `{}` non compris : ignoré."};
// Shares its code with kUnknownAttribute, so only the text tells the two findings apart.
constexpr Message kBadAnswers{"UNKNOWN_ATTRIBUTE", Severity::Warning, "`answers {}` needs a count from 1.",
                              "`answers {}` attend un nombre à partir de 1."};
constexpr Message kOptionWithoutQuestion{"OPTION_WITHOUT_QUESTION", Severity::Error,
                                         "Option outside a question.", "Réponse hors d'une question."};
constexpr Message kOrphanExplanation{"ORPHAN_EXPLANATION", Severity::Warning,
                                     "Explanation line `>` not directly under an option: ignored.",
                                     "Ligne d'explication `>` pas juste sous une réponse : ignorée."};
constexpr Message kCodeOutsideQuestion{"CODE_OUTSIDE_QUESTION", Severity::Warning,
                                       "Code block outside a question: ignored.",
                                       "Bloc de code hors d'une question : ignoré."};
constexpr Message kUnknownMedia{"UNKNOWN_MEDIA", Severity::Warning,
                                "`{}` is not a supported image, sound or video: ignored.",
                                "`{}` n'est pas une image, un son ou une vidéo pris en charge : ignoré."};
constexpr Message kUnclosedCodeFence{"UNCLOSED_CODE_FENCE", Severity::Error,
                                     "A code block is never closed: check the ``` fences.",
                                     "Un bloc de code n'est jamais fermé : vérifiez les clôtures ```."};

// Course and Review differ only outside a question: inside one, keyword_line stores both as the
// review text.
enum class Keyword { Rule, Review, Course };

struct KeywordForm {
    std::string_view word;  // colon included
    Keyword kind;
};

// Matching is by prefix and case-sensitive. Because the colon is part of each word, "COURSE: x"
// cannot match "COURS:", and the order of the entries does not matter.
constexpr KeywordForm kKeywords[] = {
    {"COURS:", Keyword::Course},     {"COURSE:", Keyword::Course}, {"REVOIR:", Keyword::Review},
    {"REVIEW:", Keyword::Review},    {"REGLE:", Keyword::Rule},    {"RULE:", Keyword::Rule},
    {"EXPLICATION:", Keyword::Rule},
};

std::optional<KeywordForm> keyword_of(std::string_view t) {
    for (const KeywordForm& k : kKeywords)
        if (t.starts_with(k.word)) return k;
    return std::nullopt;
}

// The text is a view into the line it was read from; PaperReader::option copies it.
struct OptionLine {
    bool correct;
    std::string_view text;
};

// "-", optional white space, then "[x]", "[X]", "[ ]" or "[]".
std::optional<OptionLine> option_line_of(std::string_view t) {
    if (!t.starts_with('-')) return std::nullopt;
    const std::string_view rest = trim_start(t.substr(1));
    // In "[]" the character at index 1 is the closing bracket, so the test for "x" or "X" below
    // also gives false for the empty box.
    for (std::string_view box : {"[x]", "[X]", "[ ]", "[]"}) {
        if (rest.starts_with(box))
            return OptionLine{box[1] == 'x' || box[1] == 'X', trim(rest.substr(box.size()))};
    }
    return std::nullopt;
}

struct MediaLine {
    std::string_view alt;
    std::string_view path;
};

// "![alt](path)": the alt up to the first "](", the path up to the final ")".
std::optional<MediaLine> media_line_of(std::string_view t) {
    if (!t.starts_with("![") || !t.ends_with(')')) return std::nullopt;
    // The search starts after "![", so an empty alt as in "![](a.png)" is found at index 2.
    const std::size_t mid = t.find("](", 2);
    if (mid == std::string_view::npos) return std::nullopt;
    // For "![a](b.png)" mid is 3 and the size 11, so the path starts at 5 and is 11 - 1 - 5 = 5
    // long. The length cannot wrap, because the line's last character is ")" and so lies after the
    // "(".
    const std::string_view path = trim(t.substr(mid + 2, t.size() - 1 - (mid + 2)));
    // Without a path the line is no media line, and body_line goes on to treat it as ordinary
    // text.
    if (path.empty()) return std::nullopt;
    return MediaLine{trim(t.substr(2, mid - 2)), path};
}

// Caps at the largest 32-bit value instead of wrapping round to a small, misleading line number.
std::uint32_t line_number(std::size_t n) {
    return n > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(n);
}

// Walks the lines of a text split at every "\n".
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    // Turns true once the last piece has been handed out. Check it before each next(), which would
    // otherwise return the last piece again and still count it.
    bool done() const { return done_; }
    // The next line and its number from 1.
    std::string_view next() {
        const std::size_t end = text_.find('\n', pos_);
        std::string_view line;
        // A text ending in "\n" yields one more, empty line: "a\n" gives "a" and then "".
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            done_ = true;
        } else {
            line = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
        }
        ++number_;
        return line;
    }
    // The number of the line last returned by next(), or 0 before the first call.
    std::size_t number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
    bool done_ = false;
};

// Writes straight into the ParsedPaper it is given, which must outlive it. The text behind the
// lines must live until finish() as well, since pending_ keeps views into it.
class PaperReader {
  public:
    explicit PaperReader(ParsedPaper& out) : out_(out), paper_(out.paper) {}

    void emit(const Message& m, std::size_t line, std::initializer_list<std::string_view> args = {}) {
        DiagnosticLocation location = Nowhere{};
        if (line != 0) location = AtLine{line_number(line)};
        out_.diagnostics.push_back(Diagnostic{std::move(location), fill_message(m.en, args),
                                              fill_message(m.fr, args), std::string(m.code), m.severity});
    }

    void header_line(std::string_view t, std::size_t n);
    void body_line(std::string_view raw, std::size_t n);
    void finish();

  private:
    void theme_heading(std::string_view rest, std::size_t n);
    void question_heading(std::string_view rest, std::size_t n);
    void attribute(std::string_view part, std::size_t n);
    void keyword_line(const KeywordForm& k, std::string_view t);
    void open_code(std::string_view t, std::size_t n);
    void close_code();
    void append_code_line(std::string_view raw);
    void option(const OptionLine& o, std::size_t n);
    void explanation(std::string_view t, std::size_t n);
    void media(const MediaLine& m, std::size_t n);
    void text_line(std::string_view t);
    void flush_pending();
    void finish_question();

    ParsedPaper& out_;
    Paper& paper_;

    std::optional<std::size_t> theme_;                        // index into paper_.themes
    std::unordered_map<std::string, std::size_t> theme_ids_;  // id -> index
    // The question being built. While it is set, text, code, media and options go to it;
    // finish_question moves it into the paper.
    std::optional<Question> question_;
    std::optional<std::size_t> option_state_;  // set in the option state: the option's index
    // Text lines of the open question not yet turned into a block. They must be flushed before
    // another block is added, or the blocks would lose their source order.
    std::vector<std::string_view> pending_;

    bool code_open_ = false;
    // Set for a code block opened outside a question: its lines are still consumed up to the
    // closing fence, but dropped.
    bool code_outside_ = false;
    // The line of the opening fence, where an unclosed block is reported.
    std::size_t code_line_ = 0;
    std::string code_language_;
    std::vector<std::uint32_t> code_lines_;
    std::string code_;
    bool code_empty_ = true;  // no raw line collected yet
};

// Handles one trimmed `key: value` line. A rejected value leaves the field as it was, whether that
// is the default or the result of an earlier line with the same key.
void PaperReader::header_line(std::string_view t, std::size_t n) {
    // Only the first colon splits, so `title: Part 1: Basics` keeps "Part 1: Basics". A line
    // without a colon is skipped with no finding.
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos) return;
    const std::string key = ascii_lower(trim(t.substr(0, colon)));
    std::string_view value = trim(t.substr(colon + 1));
    while (value.starts_with('"')) value.remove_prefix(1);
    while (value.ends_with('"')) value.remove_suffix(1);

    auto bad_value = [&] { emit(kBadValue, n, {value, key}); };
    auto set_flag = [&](bool& field) {
        if (const auto b = parse_boolean_value(value))
            field = *b;
        else
            bad_value();
    };
    auto set_decimal = [&](float& field) {
        if (const auto d = parse_decimal_value(value))
            field = *d;
        else
            bad_value();
    };

    if (key == "title") {
        paper_.title = value;
    } else if (key == "description") {
        paper_.description = value;
    } else if (key == "lang") {
        paper_.lang = ascii_lower(value);
    } else if (key == "languages") {
        // A repeated key replaces the earlier list instead of adding to it.
        paper_.languages.clear();
        std::unordered_set<std::string> seen;  // a long list must not cost its square
        std::size_t start = 0;
        // "<=" lets the loop also take the piece after a final comma, which is empty and skipped.
        // At the last piece comma equals the size, so start ends one past it and the loop stops.
        while (start <= value.size()) {
            std::size_t comma = value.find(',', start);
            if (comma == std::string_view::npos) comma = value.size();
            std::string item = ascii_lower(trim(value.substr(start, comma - start)));
            start = comma + 1;
            if (item.empty()) continue;
            if (!seen.insert(item).second) continue;
            // A language without interface texts is only warned about; it still enters the list.
            if (item != "en" && item != "fr") emit(kUnknownLanguage, n, {item});
            paper_.languages.push_back(std::move(item));
        }
    } else if (key == "duration") {
        if (const auto u = parse_unsigned_value(value))
            paper_.duration = *u;
        else
            bad_value();
    } else if (key == "penalty") {
        set_decimal(paper_.penalty);
    } else if (key == "unansweredpenalty") {
        set_decimal(paper_.unanswered_penalty);
    } else if (key == "scoring") {
        const std::string s = ascii_lower(value);
        if (s == "partial")
            paper_.partial = true;
        else if (s == "all-or-nothing")
            paper_.partial = false;
        else
            bad_value();
    } else if (key == "shufflequestions") {
        set_flag(paper_.shuffle_questions);
    } else if (key == "shuffleoptions") {
        set_flag(paper_.shuffle_options);
    } else if (key == "showanswercount") {
        set_flag(paper_.show_answer_count);
    } else if (key == "extratime") {
        set_flag(paper_.extra_time);
    } else {
        emit(kUnknownKey, n, {key});
    }
}

// Tries the line forms in a fixed order, and the first match wins. The open code block comes
// first, so that headings, options and blank lines inside a listing stay part of the code.
void PaperReader::body_line(std::string_view raw, std::size_t n) {
    const std::string_view t = trim(raw);
    if (code_open_) {
        // A line that starts with the fence closes the block, even if more text follows it.
        if (t.starts_with(kFence))
            close_code();
        else
            append_code_line(raw);
        return;
    }
    if (t.starts_with(kFence)) return open_code(t, n);
    if (t.starts_with("# THEME") && starts_with_space_or_ends(t.substr(7)))
        return theme_heading(t.substr(7), n);
    if (t.starts_with("## Q") && starts_with_space_or_ends(t.substr(4)))
        return question_heading(t.substr(4), n);
    if (const auto k = keyword_of(t)) return keyword_line(*k, t);
    if (const auto o = option_line_of(t)) return option(*o, n);
    // Blank lines change no state: an explanation after one still belongs to the option above it,
    // and text lines on both sides of it end up in the same block.
    if (t.empty()) return;
    if (t.starts_with('>')) return explanation(t, n);
    if (const auto m = media_line_of(t)) return media(*m, n);
    text_line(t);
}

// Closes the open question first, so that the course and notes lines below the heading reach the
// theme rather than that question.
void PaperReader::theme_heading(std::string_view rest, std::size_t n) {
    finish_question();
    const std::size_t bar = rest.find('|');
    // With no bar, substr(0, npos) takes the whole rest as the id.
    const std::string_view id = trim(rest.substr(0, bar));
    const std::string_view title =
        bar == std::string_view::npos ? std::string_view{} : trim(rest.substr(bar + 1));
    if (id.empty()) {
        emit(kThemeWithoutId, n);
        // With no current theme, the questions that follow get no theme id and loose text goes to
        // the paper's own notes.
        theme_.reset();
        return;
    }
    // The index stored is the current size, which is the position the new theme takes in the
    // push_back below; nothing may be added to the themes in between.
    const auto [it, inserted] = theme_ids_.try_emplace(std::string(id), paper_.themes.size());
    if (!inserted) {
        emit(kDuplicateTheme, n, {id});
        // The first declaration stays as it is and becomes current again, so that the questions
        // below are still attached to it. The repeated title is dropped.
        theme_ = it->second;
        return;
    }
    paper_.themes.push_back(Theme{
        .id = std::string(id), .title = std::string(title.empty() ? id : title), .course = {}, .notes = {}});
    theme_ = paper_.themes.size() - 1;
}

// Splits the heading at its bars. In "## Q q1 | level 3 | 45s" the id is "q1", and attribute is
// called with " level 3" and then " 45s".
void PaperReader::question_heading(std::string_view rest, std::size_t n) {
    finish_question();
    question_.emplace();
    Question& q = *question_;
    const std::size_t bar = rest.find('|');
    q.id = trim(rest.substr(0, bar));
    // Copied now, so the question keeps this theme whatever headings come later.
    if (theme_) q.theme_id = paper_.themes[*theme_].id;
    q.source_line = n;
    option_state_.reset();
    for (std::size_t at = bar; at != std::string_view::npos;) {
        const std::size_t next = rest.find('|', at + 1);
        // For the last part next is npos, which is passed as it is so that substr runs to the end
        // of the line.
        attribute(rest.substr(at + 1, next == std::string_view::npos ? next : next - at - 1), n);
        at = next;
    }
}

// Needs an open question. Matching is done on the lower-cased text, which is also what the
// findings quote. When an attribute is repeated, the last accepted value stands.
void PaperReader::attribute(std::string_view part, std::size_t n) {
    const std::string a = to_lower(trim(part));
    if (a.empty()) return;
    Question& q = *question_;
    const std::string_view av = a;
    if (av.starts_with("niveau") || av.starts_with("level")) {
        // Skips 6 characters for "niveau" and 5 for "level"; the space before the number is
        // optional, so "level3" works too.
        const std::string_view rest = trim(av.substr(av.starts_with("niveau") ? 6 : 5));
        const auto level = parse_unsigned_value(rest);
        if (level && *level >= 1 && *level <= 5)
            q.level = static_cast<std::uint8_t>(*level);
        else
            emit(kBadLevel, n, {rest});
        return;
    }
    // Must be tested before the seconds form, since a bare "answers" also ends in "s".
    if (av.starts_with("answers")) {
        const std::string_view rest = trim(av.substr(7));
        const auto count = parse_unsigned_value(rest);
        if (count && *count >= 1)
            q.answers = *count;
        else
            emit(kBadAnswers, n, {rest});
        return;
    }
    // "45s" and "45 s" both give 45 seconds. When what precedes the "s" is no number, the part
    // falls through to the unknown attribute finding.
    if (av.ends_with('s')) {
        const std::string_view number = trim(av.substr(0, av.size() - 1));
        if (const auto seconds = parse_unsigned_value(number)) {
            q.seconds = *seconds;
            return;
        }
    }
    emit(kUnknownAttribute, n, {av});
}

// Inside a question, a Rule keyword sets the rule and the other two kinds set the review. Outside
// one, only Course has an effect, and only with a current theme. A repeated keyword replaces the
// earlier value.
void PaperReader::keyword_line(const KeywordForm& k, std::string_view t) {
    const std::string_view value = trim(t.substr(k.word.size()));
    if (question_) {
        if (k.kind == Keyword::Rule)
            question_->rule = value;
        else
            question_->review = value;
        // Ends the option state, so a ">" line after a keyword line is reported as an orphan
        // instead of joining the last option.
        option_state_.reset();
        return;
    }
    if (k.kind == Keyword::Course && theme_) paper_.themes[*theme_].course = value;
}

void PaperReader::open_code(std::string_view t, std::size_t n) {
    // Set even outside a question, so that body_line does not read the lines of the listing as
    // headings or options.
    code_open_ = true;
    code_line_ = n;
    code_.clear();
    code_empty_ = true;
    code_language_.clear();
    code_lines_.clear();
    if (!question_) {
        emit(kCodeOutsideQuestion, n);
        code_outside_ = true;
        return;
    }
    code_outside_ = false;
    // The text gathered so far comes before the code in the source, so its block has to be added
    // first.
    flush_pending();
    option_state_.reset();
    const std::string_view fence = trim(t.substr(kFence.size()));
    std::string_view language = fence;
    const std::size_t brace = fence.find('{');
    if (brace != std::string_view::npos) {
        language = fence.substr(0, brace);
        const std::size_t close = fence.find('}', brace + 1);
        // Without a closing brace no lines are marked, but the language before the brace is still
        // used.
        if (close != std::string_view::npos)
            code_lines_ = parse_line_list(fence.substr(brace + 1, close - brace - 1));
    }
    // The first word of the language text.
    language = trim_start(language);
    std::size_t pos = 0;
    while (pos < language.size()) {
        std::size_t next = pos;
        if (is_white_space(next_code_point(language, next))) break;
        pos = next;
    }
    code_language_ = language.substr(0, pos);
}

void PaperReader::append_code_line(std::string_view raw) {
    if (code_outside_) return;
    // The flag is needed because an empty code_ may already hold a first, blank line: "" followed
    // by "a" must give "\na", not "a".
    if (!code_empty_) code_.push_back('\n');
    code_empty_ = false;
    // Tabs become four spaces so that the listing keeps its indentation everywhere.
    std::size_t pos = 0;
    while (true) {
        const std::size_t tab = raw.find('\t', pos);
        if (tab == std::string_view::npos) {
            code_.append(raw.substr(pos));
            break;
        }
        code_.append(raw.substr(pos, tab - pos));
        // A fixed replacement, not an alignment to tab stops: a tab after two characters also
        // becomes four spaces.
        code_.append("    ");
        pos = tab + 1;
    }
}

// Adds the collected block to the question; a block opened outside a question adds nothing. Empty
// lines at the end of the listing are dropped, while those at its start stay.
void PaperReader::close_code() {
    code_open_ = false;
    if (code_outside_ || !question_) return;
    while (!code_.empty() && code_.back() == '\n') code_.pop_back();
    question_->blocks.emplace_back(
        CodeBlock{std::move(code_language_), std::move(code_lines_), std::move(code_)});
    // A moved-from string or vector has an unspecified value, so all three are put back to empty.
    code_language_.clear();
    code_lines_.clear();
    code_.clear();
}

// Waiting text is not flushed here, so text before and after the options can end up in one block.
void PaperReader::option(const OptionLine& o, std::size_t n) {
    if (!question_) {
        emit(kOptionWithoutQuestion, n);
        return;
    }
    Question& q = *question_;
    std::string id = q.id;
    id += "-o";
    // Options are numbered from 1 in source order: the second one of question "q1" gets the id
    // "q1-o2".
    id += std::to_string(q.options.size() + 1);
    q.options.push_back(AnswerOption{
        .id = std::move(id), .text = std::string(o.text), .explanation = {}, .correct = o.correct});
    // An index rather than a pointer, since the vector may move its elements when it grows.
    option_state_ = q.options.size() - 1;
}

// Joins consecutive lines with a space, while a bare ">" starts a new line: "> a", "> b", ">", ">
// c" gives "a b\nc".
void PaperReader::explanation(std::string_view t, std::size_t n) {
    if (!question_ || !option_state_) {
        emit(kOrphanExplanation, n);
        return;
    }
    std::string& e = question_->options[*option_state_].explanation;
    const std::string_view piece = trim(t.substr(1));
    if (!piece.empty()) {
        if (!e.empty() && e.back() != '\n') e.push_back(' ');
        e.append(piece);
        return;
    }
    // Several bare ">" lines in a row add a single line break, and one before any text adds none.
    if (!e.empty() && e.back() != '\n') e.push_back('\n');
}

// Outside a question the line is dropped without a finding. A path of unknown kind is reported and
// leaves the waiting text and the option state untouched.
void PaperReader::media(const MediaLine& m, std::size_t n) {
    if (!question_) return;
    const auto kind = media_kind_of_path(m.path);
    if (!kind) {
        emit(kUnknownMedia, n, {m.path});
        return;
    }
    flush_pending();
    question_->blocks.emplace_back(MediaBlock{std::string(m.path), std::string(m.alt), *kind});
    option_state_.reset();
}

void PaperReader::text_line(std::string_view t) {
    if (question_) {
        pending_.push_back(t);
        option_state_.reset();
        return;
    }
    // Outside a question, text becomes a line in the notes of the current theme, or of the paper
    // when there is none.
    std::string& notes = theme_ ? paper_.themes[*theme_].notes : paper_.notes;
    if (!notes.empty()) notes.push_back('\n');
    notes.append(t);
}

// Needs an open question whenever lines are waiting; this holds because text_line adds to them
// only while one is open and finish_question flushes before it resets.
void PaperReader::flush_pending() {
    if (pending_.empty()) return;
    std::size_t size = 0;
    for (std::string_view line : pending_) size += line.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (std::string_view line : pending_) {
        if (!joined.empty()) joined.push_back('\n');
        joined.append(line);
    }
    pending_.clear();
    // Lines are trimmed and never empty, so the joined text needs no trimming.
    if (!joined.empty()) question_->blocks.emplace_back(TextBlock{std::move(joined)});
}

// Does nothing when no question is open, so each heading can call it first.
void PaperReader::finish_question() {
    if (!question_) return;
    flush_pending();
    paper_.questions.push_back(std::move(*question_));
    question_.reset();
    // The index refers to the options of the question just moved away and must not carry over to
    // the next one.
    option_state_.reset();
}

void PaperReader::finish() {
    if (code_open_) {
        emit(kUnclosedCodeFence, code_line_);
        // Keeps what was collected up to the end of the text. This must come before
        // finish_question, because the block is added to the open question.
        close_code();
    }
    finish_question();
}

// Lines are split at "\n" after a byte-order mark is dropped and "\r\n" and
// lone "\r" are read as "\n".
std::string_view normalise(std::string_view text, std::string& storage) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Without a "\r" the result is a view into the input and nothing is copied; otherwise it
    // points into storage. The caller must keep both alive while it uses the result.
    if (text.find('\r') == std::string_view::npos) return text;
    storage.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            storage.push_back(text[i]);
            continue;
        }
        storage.push_back('\n');
        // Skips the "\n" of a pair, so that "a\r\nb\rc" becomes "a\nb\nc" and line numbers do not
        // count a pair twice.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return storage;
}

}  // namespace

ParsedPaper parse_paper(std::string_view text) {
    ParsedPaper out;
    PaperReader reader(out);
    if (trim(text).empty()) {
        reader.emit(kEmptySource, 0);
        return out;
    }
    std::string storage;
    LineCursor lines(normalise(text, storage));

    std::string_view first;
    while (!lines.done()) {
        first = lines.next();
        if (!trim(first).empty()) break;
        // A line of spaces is not an empty view, so it is cleared here; otherwise the check after
        // the loop would take it for a first line of content.
        first = {};
    }
    if (first.empty()) return out;  // only blank lines after the byte-order mark

    if (trim(first) != "---") {
        reader.emit(kNoFrontmatter, lines.number());
        // Without a header, the first line already belongs to the body. Reading goes on, so the
        // findings further down are reported in the same run.
        reader.body_line(first, lines.number());
    } else {
        const std::size_t opening = lines.number();
        bool closed = false;
        while (!lines.done()) {
            const std::string_view t = trim(lines.next());
            if (t == "---") {
                closed = true;
                break;
            }
            reader.header_line(t, lines.number());
        }
        if (!closed) {
            // Reported at the opening line. The search for the end has consumed the whole text as
            // header lines, so no body is left to read.
            reader.emit(kUnclosedFrontmatter, opening);
            return out;
        }
    }
    while (!lines.done()) {
        // Read in a statement of its own, because number() must be called after next() and the
        // evaluation order of function arguments is not fixed.
        const std::string_view raw = lines.next();
        reader.body_line(raw, lines.number());
    }
    reader.finish();
    return out;
}

// Accepts one optional "+" and then digits only, up to 4294967295; empty text, signs alone and
// surrounding spaces give nullopt.
std::optional<std::uint32_t> parse_unsigned_value(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value never gets near its own limit, however
        // long the text is.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Takes a comma or a point as the decimal mark and an optional exponent. The text is checked by
// hand first, which keeps out forms such as "inf" and "nan" that from_chars would accept.
std::optional<float> parse_decimal_value(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    std::size_t i = 0;
    bool negative = false;
    // The sign is kept apart because from_chars does not accept a leading "+".
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t number_start = i;
    // The decimal exponent of the first non-zero digit tells an underflow from
    // an overflow when the float conversion reports the value out of range.
    bool point = false;
    bool nonzero = false;
    std::size_t digits = 0;
    long long int_digits = 0;
    long long frac_digits = 0;
    long long first_at = 0;  // int digits so far (integer part) or -fraction index
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        if (point)
            ++frac_digits;
        else
            ++int_digits;
        if (c != '0' && !nonzero) {
            nonzero = true;
            first_at = point ? -frac_digits : int_digits;
        }
    }
    if (digits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        std::size_t exp_digits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++exp_digits)
            exponent = std::min<long long>(exponent * 10 + (s[i] - '0'), 1'000'000'000);
        if (exp_digits == 0) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    // Zero returns early, since it has no first non-zero digit from which to work out a magnitude.
    if (!nonzero) return negative ? -0.0f : 0.0f;
    // The power of ten of the first non-zero digit: "123e40" gives 3 - 1 + 40 = 42, and "0.05e-60"
    // gives -2 - 60 = -62.
    const long long magnitude = (first_at > 0 ? int_digits - first_at : first_at) + exponent;

    float value = 0;
    const char* begin = s.data() + number_start;
    const char* end = s.data() + s.size();
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars reports the same error for both directions and leaves value unchanged, so the
    // sign of the magnitude decides.
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude >= 0) return std::nullopt;  // beyond the largest float
        value = 0.0f;                             // below the smallest one: rounds to zero
    } else if (result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    if (negative) value = -value;
    // Negative numbers are refused, but "-0" passes because -0.0f is not less than zero.
    if (value < 0.0f) return std::nullopt;
    return value;
}

// Ignores ASCII case but does not trim, so callers pass a trimmed value.
std::optional<bool> parse_boolean_value(std::string_view text) {
    const std::string s = ascii_lower(text);
    if (s == "true" || s == "yes" || s == "oui" || s == "1") return true;
    if (s == "false" || s == "no" || s == "non" || s == "0") return false;
    return std::nullopt;
}

// Returns distinct line numbers in ascending order: "4-6,2,5-7" gives 2, 4, 5, 6, 7. Items that
// cannot be read are skipped without a finding.
std::vector<std::uint32_t> parse_line_list(std::string_view text) {
    // Ranges are merged before they are expanded, so that a list repeating the
    // same range costs what its distinct lines cost.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view item = trim(text.substr(start, comma - start));
        start = comma + 1;
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            if (const auto n = parse_unsigned_value(item)) ranges.emplace_back(*n, *n);
            continue;
        }
        const auto from = parse_unsigned_value(trim(item.substr(0, dash)));
        const auto to = parse_unsigned_value(trim(item.substr(dash + 1)));
        // The order test comes before the subtraction, which would wrap for a reversed range. A
        // range may cover at most 1000 lines: "1-1000" is kept and "1-1001" dropped.
        if (!from || !to || *to < *from || *to - *from > 999) continue;
        ranges.emplace_back(*from, *to);
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::uint32_t> lines;
    std::uint64_t next = 1;  // the smallest line not yet taken; 0 is never a line
    for (const auto& [from, to] : ranges) {
        // Counting in 64 bits lets the loop end even when the range reaches the largest 32-bit
        // value.
        for (std::uint64_t n = std::max<std::uint64_t>(from, next); n <= to; ++n)
            lines.push_back(static_cast<std::uint32_t>(n));
        // The maximum keeps a range lying inside an earlier one from moving next back: after 1-10,
        // the range 2-3 leaves it at 11.
        next = std::max<std::uint64_t>(next, static_cast<std::uint64_t>(to) + 1);
    }
    return lines;
}

}  // namespace kiv::format
