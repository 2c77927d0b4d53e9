/*
 * Turns imported plain text or Markdown into content blocks, and flattens blocks back into one
 * line or several. Plain text is trimmed, escaped for inline syntax and then protected at each
 * line start, so it reads literally; Markdown keeps its inline markup, is split at code fences and
 * has its text lines protected. The inline escaper recognises formulas first and rewrites their
 * delimiters to dollar signs, leaving their content unescaped. The flattening functions share the
 * whitespace squasher, and the variants that take blocks by rvalue move the string out when no
 * change is needed.
 */
#include "kiv/convert/imported_text.hpp"

#include <algorithm>
#include <array>

#include "kiv/format/text.hpp"
#include "text_steps.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;
using format::Block;
using format::CodeBlock;
using format::MediaBlock;
using format::TextBlock;

namespace {

// protect_trimmed_line relies on the shape of these words: the first letter lies in C to R, the
// second is a capital and the last character is the colon. A keyword of another shape needs the
// filters there and kFormStart changed too.
constexpr std::string_view kKeywords[] = {"COURS:", "COURSE:", "REVOIR:", "REVIEW:", "REGLE:", "RULE:", "EXPLICATION:"};

// The space after the dash is optional, so both "- [x] yes" and "-[x] yes" count.
bool is_option_line(std::string_view t) {
    if (!t.starts_with('-')) return false;
    const std::string_view rest = format::trim_start(t.substr(1));
    return rest.starts_with("[x]") || rest.starts_with("[X]") || rest.starts_with("[ ]") || rest.starts_with("[]");
}

// Code point at `pos` without moving; kInvalidCodePoint past the end.
char32_t peek(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return format::kInvalidCodePoint;
    return format::next_code_point(s, pos);
}

// The code point that ends just before `pos` (0 at the start).
char32_t previous_code_point(std::string_view s, std::size_t pos) {
    if (pos == 0) return 0;
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    const char32_t cp = format::next_code_point(s, at);
    // Decoding from the byte found must end exactly at `pos`; a stray or cut sequence ends
    // elsewhere and counts as invalid.
    return at == pos ? cp : format::kInvalidCodePoint;
}

bool is_alnum(char32_t cp) { return format::is_alphabetic(cp) || format::is_numeric(cp); }

// Judges by shape alone: "&amp;" and "&#233;" match, and so does an unknown name such as "&foo;".
// `amp` must be the index of the ampersand.
bool looks_like_reference(std::string_view s, std::size_t amp) {
    // The short window bounds the cost of each ampersand, however far the next semicolon is.
    const std::size_t window = s.substr(amp + 1, 32).find(';');
    if (window == std::string_view::npos) return false;
    const std::size_t semi = amp + 1 + window;
    const std::string_view body = s.substr(amp + 1, semi - amp - 1);
    if (body.empty() || body.size() > 31) return false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (i == 0 && c == '#') continue;
        if (!ascii_alpha(c) && !ascii_digit(c)) return false;
    }
    return true;
}

// The next closer of one formula notation, remembered between openers so
// that a text of many openers and no closer is read in linear time.
struct ClosingSearch {
    std::size_t from = 0;
    std::size_t found = std::string_view::npos;
    bool searched = false;

    // `found` is the first closer at or after `from`, so it also answers any start between the
    // two, and a failed search answers every later start. Outside that range the search runs
    // again. One object must serve a single text and a single closer.
    std::size_t find(std::string_view s, std::string_view closer, std::size_t start) {
        const bool reusable = searched && start >= from && (found == std::string_view::npos || found >= start);
        if (!reusable) {
            from = start;
            found = s.find(closer, start);
            searched = true;
        }
        return found;
    }
};

std::string code_span(std::string_view code) { return "`" + squash_whitespace(code) + "`"; }

}  // namespace

namespace {

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// Whether the line is made only of `mark` and spaces or tabs, with at least
// `least` marks: a thematic break or a heading underline.
bool is_rule_line(std::string_view line, char mark, std::size_t least) {
    std::size_t marks = 0;
    for (char c : line) {
        if (c == mark) ++marks;
        else if (!is_space_or_tab(c)) return false;
    }
    return marks >= least;
}

// Where a backslash keeps the line from starting a list item, a thematic break
// or a heading underline, or npos when the line starts none of them.
std::size_t block_start_escape(std::string_view line) {
    if (line.empty()) return std::string_view::npos;
    const char first = line.front();
    if (first == '-' || first == '+' || first == '*') {
        // A marker alone on its line is an empty list item, so it is escaped as well.
        if (line.size() == 1 || is_space_or_tab(line[1])) return 0;
        // One dash is enough here because a heading underline may be of any length, while a break
        // of stars or underscores needs three marks.
        if (first == '-' && is_rule_line(line, '-', 1)) return 0;
        if (first == '*' && is_rule_line(line, '*', 3)) return 0;
        return std::string_view::npos;
    }
    if (first == '_' && is_rule_line(line, '_', 3)) return 0;
    if (first == '=' && is_rule_line(line, '=', 1)) return 0;
    // An ordered item: one to nine digits, then "." or ")", then a space or the end.
    std::size_t digits = 0;
    while (digits < line.size() && ascii_digit(line[digits])) ++digits;
    // Markdown allows at most nine digits in an item number, so a longer number is ordinary text.
    if (digits == 0 || digits > 9 || digits == line.size()) return std::string_view::npos;
    if (line[digits] != '.' && line[digits] != ')') return std::string_view::npos;
    if (digits + 1 < line.size() && !is_space_or_tab(line[digits + 1])) return std::string_view::npos;
    // The backslash goes before the delimiter, since Markdown does not let a digit be escaped:
    // "12. x" gives 2 and becomes "12\. x".
    return digits;
}

}  // namespace

// The first characters of every line form a plain line is protected from:
// a list item, a rule, a heading underline, an ordered item (above), a
// quote, a heading, a medium, a fence and the keywords (protect_trimmed_line).
constexpr std::array<bool, 256> kFormStart = [] {
    // Must cover the first characters tested by block_start_escape and protect_trimmed_line, or
    // protect_plain_line returns before reaching them. A superfluous entry just costs the slower
    // checks.
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view("-+*_=0123456789>#!`")) table[c] = true;
    for (unsigned char c = 'C'; c <= 'R'; ++c) table[c] = true;
    return table;
}();

void protect_plain_line(std::string& line, std::size_t text_start) {
    // Most lines start with a character that begins no form: one look at it.
    if (text_start == 0 && (line.empty() || !kFormStart[static_cast<unsigned char>(line.front())])) return;
    if (text_start <= line.size()) {
        // The block check looks at `text_start`, the later one at the front of the whole line.
        // When both are the same place nothing is escaped twice: "- [x] a" becomes "\- [x] a" here
        // and then starts with a backslash, which protect_trimmed_line ignores. "-[x] a" is no
        // list item and is left to that second step.
        const std::size_t at = block_start_escape(std::string_view(line).substr(text_start));
        if (at != std::string_view::npos) line.insert(text_start + at, 1, '\\');
    }
    protect_trimmed_line(line);
}

// Inline markup is left as it is; the line start alone is protected.
std::string escape_line_syntax(std::string_view line) {
    std::string out(trim_text(line));
    protect_trimmed_line(out);
    return out;
}

// Expects a line without leading white space, because each test looks at the very first character.
// At most one form is escaped.
void protect_trimmed_line(std::string& t) {
    if (t.empty()) return;
    // Only lines that begin with one of these characters can be protected.
    const char first = t.front();
    if (first != '-' && first != '>' && first != '#' && first != '!' && first != '`' && !(first >= 'C' && first <= 'R'))
        return;
    if (is_option_line(t) || first == '>' || first == '#' || t.starts_with("![")) {
        t.insert(t.begin(), '\\');
        return;
    }
    // Every keyword is in capitals: a line whose second character is not
    // one starts none of them.
    const bool capital_second = t.size() > 1 && t[1] >= 'A' && t[1] <= 'Z';
    for (std::string_view keyword : kKeywords) {
        if (!capital_second || !t.starts_with(keyword)) continue;
        // The backslash lands before the colon, so "COURS: x" becomes "COURS\: x" and no longer
        // starts with the keyword.
        t.insert(keyword.size() - 1, 1, '\\');
        return;
    }
    if (t.starts_with("```")) t.replace(0, 3, "\\`\\`\\`");
}

// The table must mark each character that a rule in append_escaped_inline handles, formula openers
// included; unmarked characters are copied without reaching the rules.
bool is_special(char c) { return kEscapeSpecial[static_cast<unsigned char>(c)]; }

// Accepts bytes marked in the table and single inner spaces: with letters marked, "a b" passes
// while "a  b" and " a" do not.
bool own_inline_form(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    // The usual byte, a letter or a digit, is one look in the table.
    bool space = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (kOwnFormByte[byte]) {
            space = false;
            continue;
        }
        if (byte != ' ' || space) return false;
        space = true;
    }
    return true;
}

std::string escape_inline_markdown(std::string_view s) {
    std::string out;
    append_escaped_inline(out, s);
    return out;
}

// `s` is judged by itself: its start and end count as open sides for a run of marks, whatever
// `out` already ends with.
void append_escaped_inline(std::string& out, std::string_view s) {
    struct Span {
        std::string_view open, close;
        bool display;
    };
    // A single dollar is not an opener here, so it is escaped as text further down. The three
    // openers differ, so at most one can match at a position.
    static constexpr Span kSpans[] = {{"$$", "$$", true}, {"\\(", "\\)", false}, {"\\[", "\\]", true}};

    // Most pieces of text hold no character that any rule looks at: they are
    // their own escaped form.
    const auto first_special = std::find_if(s.begin(), s.end(), is_special);
    if (first_special == s.end()) {
        out.append(s);
        return;
    }
    out.reserve(out.size() + s.size() + s.size() / 8);
    ClosingSearch closers[std::size(kSpans)];
    std::size_t pos = static_cast<std::size_t>(first_special - s.begin());
    out.append(s.substr(0, pos));
    while (pos < s.size()) {
        bool formula = false;
        for (std::size_t k = 0; k < std::size(kSpans); ++k) {
            const Span& span = kSpans[k];
            if (s[pos] != span.open[0]) continue;
            if (!s.substr(pos).starts_with(span.open)) continue;
            const std::size_t close = closers[k].find(s, span.close, pos + span.open.size());
            // Without a closer the opener is plain text and falls through to the character rules.
            if (close == std::string_view::npos) break;
            const std::string_view inner =
                trim_text(s.substr(pos + span.open.size(), close - pos - span.open.size()));
            // An empty formula is text too. For "$$$$" the first pair finds a closer but nothing
            // inside, the later positions find no closer, and all four dollars come out escaped.
            if (inner.empty()) break;
            out += span.display ? "$$" : "$";
            // The content is copied unescaped, since a star or underscore in a formula belongs to
            // it: "\( a_1 \)" becomes "$a_1$".
            out.append(inner);
            out += span.display ? "$$" : "$";
            pos = close + span.close.size();
            formula = true;
            break;
        }
        if (formula) continue;

        const char c = s[pos];
        if (!is_special(c)) {
            // A run of characters that no rule below touches is copied at once.
            std::size_t end = pos + 1;
            while (end < s.size() && !is_special(s[end])) ++end;
            out.append(s.substr(pos, end - pos));
            pos = end;
            continue;
        }
        // A run of equal marks is handled whole, because Markdown decides from the characters on
        // both sides of the run whether it can open or close emphasis.
        if (c == '*' || c == '_' || c == '~') {
            std::size_t end = pos;
            while (end < s.size() && s[end] == c) ++end;
            const char32_t before = previous_code_point(s, pos);
            const char32_t after = peek(s, end);
            const bool open_before = pos == 0 || white_space(before);
            const bool open_after = end == s.size() || white_space(after);
            // Markdown gives underscores inside a word no meaning, so "snake_case" stays as it is.
            // Stars do work inside words and get no such exception.
            const bool in_word = c == '_' && pos > 0 && end < s.size() && is_alnum(before) && is_alnum(after);
            // A run with space or a text edge on both sides cannot mark anything: "2 * 3" is
            // unchanged, while "*a*" becomes "\*a\*".
            if ((open_before && open_after) || in_word) {
                out.append(s.substr(pos, end - pos));
            } else {
                for (std::size_t i = pos; i < end; ++i) {
                    out += '\\';
                    out += c;
                }
            }
            pos = end;
            continue;
        }
        if (c == '$' || c == '`' || c == '<') {
            out += '\\';
            out += c;
            ++pos;
            continue;
        }
        if (c == '\\') {
            // A backslash is an escape only before ASCII punctuation, so "\alpha" keeps its single
            // one. In "\*" it is doubled and the star is then escaped by its own rule.
            if (pos + 1 < s.size() && ascii_punct(s[pos + 1])) {
                out += "\\\\";
            } else {
                out += '\\';
            }
            ++pos;
            continue;
        }
        // Escaping the bracket is enough to break a link: "[a](b)" becomes "[a\](b)".
        if (c == ']' && pos + 1 < s.size() && s[pos + 1] == '(') {
            out += "\\]";
            ++pos;
            continue;
        }
        if (c == '&' && looks_like_reference(s, pos)) {
            out += "\\&";
            ++pos;
            continue;
        }
        // A marked character that met none of the conditions, such as a "]" without "(" after it,
        // stands for itself.
        out += c;
        ++pos;
    }
}

std::vector<Block> plain_text_blocks(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view line : split_lines(text)) {
        const std::string_view t = trim_text(line);
        if (t.empty()) continue;
        // Inline escaping must come first: it doubles a backslash before punctuation, so it would
        // undo the protection added at the line start.
        std::string protected_line = escape_inline_markdown(t);
        protect_plain_line(protected_line);
        if (!protected_line.empty()) lines.push_back(std::move(protected_line));
    }
    if (lines.empty()) return {};
    // Blank lines were dropped, so the whole text becomes one block with a line break between the
    // remaining lines.
    return {TextBlock{join(lines, "\n")}};
}

// Reads line by line in two states, inside or outside a fence. Blank lines outside a fence are
// dropped without ending the text block, so paragraphs are joined by a single line break.
std::vector<Block> markdown_blocks(std::string_view text) {
    std::vector<Block> blocks;
    std::vector<std::string> text_lines;
    std::vector<std::string> code_lines;
    bool fence_open = false;
    std::string language;

    auto flush_text = [&] {
        if (text_lines.empty()) return;
        blocks.push_back(TextBlock{join(text_lines, "\n")});
        text_lines.clear();
    };
    auto flush_code = [&] {
        // Blank lines at the end of the code go, those inside it stay. A fence with nothing in it
        // still gives a block.
        std::string code(format::trim_end(join(code_lines, "\n")));
        blocks.push_back(CodeBlock{language, {}, std::move(code)});
        code_lines.clear();
        fence_open = false;
    };

    for (std::string_view line : split_lines(text)) {
        const std::string_view t = trim_text(line);
        if (fence_open) {
            // Any line starting with three backticks closes the fence, even with more text after
            // them.
            if (t.starts_with("```")) {
                flush_code();
                continue;
            }
            // Works on the untrimmed line to keep the indentation; each tab becomes four spaces
            // whatever its column.
            std::string code = replace_all(line, "\t", "    ");
            code.resize(format::trim_end(code).size());
            code_lines.push_back(std::move(code));
            continue;
        }
        if (t.empty()) continue;
        if (t.starts_with("```")) {
            // Text gathered so far must go out before the code, or the blocks would lose their
            // source order.
            flush_text();
            const std::string_view rest = format::trim_start(t.substr(3));
            std::size_t end = 0;
            // The language is the first word after the backticks: "``` cpp demo" gives "cpp". It
            // is set anew at each opening fence, so flush_code need not clear it.
            while (end < rest.size()) {
                std::size_t next = end;
                if (format::is_white_space(format::next_code_point(rest, next))) break;
                end = next;
            }
            language = std::string(rest.substr(0, end));
            fence_open = true;
            continue;
        }
        text_lines.push_back(escape_line_syntax(t));
    }
    // A fence left open runs to the end of the text. No text lines can be waiting then, since
    // opening it flushed them.
    if (fence_open) flush_code();
    flush_text();
    return blocks;
}

std::string blocks_to_line(const std::vector<Block>& blocks) {
    if (blocks.size() == 1)
        if (const auto* text = std::get_if<TextBlock>(&blocks.front())) return squash_whitespace(text->text);
    std::vector<std::string> pieces;
    for (const Block& block : blocks) {
        std::string piece;
        if (const auto* text = std::get_if<TextBlock>(&block)) {
            piece = squash_whitespace(text->text);
        } else if (const auto* code = std::get_if<CodeBlock>(&block)) {
            piece = code_span(code->code);
        } else {
            // The last branch assumes a medium: std::get throws if the variant holds another kind,
            // so a new block type needs its own branch here and in blocks_to_text.
            piece = std::get<MediaBlock>(block).alt;
        }
        // Skipping empty pieces avoids doubled spaces in the joined line.
        if (!piece.empty()) pieces.push_back(std::move(piece));
    }
    return join(pieces, " ");
}

// Gives the same result as blocks_to_line but reuses the string of a lone text block already in
// final form. That block's text is moved from afterwards.
std::string take_blocks_line(std::vector<Block>&& blocks) {
    if (blocks.size() == 1)
        if (auto* text = std::get_if<TextBlock>(&blocks.front()); text && already_squashed(text->text))
            return std::move(text->text);
    return blocks_to_line(blocks);
}

// The shortcut condition must match the one in blocks_to_text, so that both return the same text.
std::string take_blocks_text(std::vector<Block>&& blocks) {
    if (blocks.size() == 1)
        if (auto* text = std::get_if<TextBlock>(&blocks.front());
            text && text->text.find('\r') == std::string::npos && !text->text.ends_with('\n'))
            return std::move(text->text);
    return blocks_to_text(blocks);
}

std::string blocks_to_text(const std::vector<Block>& blocks) {
    if (blocks.empty()) return {};
    // One Text block without carriage returns and not ending a line is its
    // own list of lines joined again.
    if (blocks.size() == 1)
        if (const auto* text = std::get_if<TextBlock>(&blocks.front());
            text && text->text.find('\r') == std::string::npos && !text->text.ends_with('\n'))
            return text->text;
    std::vector<std::string> lines;
    for (const Block& block : blocks) {
        if (const auto* text = std::get_if<TextBlock>(&block)) {
            for (std::string_view line : split_lines(text->text)) lines.emplace_back(line);
        } else if (const auto* code = std::get_if<CodeBlock>(&block)) {
            // A code block shrinks to a one-line code span, its line breaks squashed to spaces.
            lines.push_back(code_span(code->code));
        } else if (const auto& media = std::get<MediaBlock>(block); !media.alt.empty()) {
            lines.push_back(media.alt);
        }
    }
    return join(lines, "\n");
}

// Whether `text` is ASCII already in the squashed form: single spaces only,
// none at either end (the usual case for a converted line).
bool already_squashed(std::string_view text) {
    // True is a firm answer, but false may just mean that the text holds non-ASCII characters;
    // squash_whitespace then does the full work.
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    bool space = false;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        const std::uint64_t w = load_word(text.data() + at);
        if (w & kHighBits) return false;
        // Marks the bytes from 0x09 to 0x0D, tab to carriage return, which the squashed form would
        // replace by spaces.
        if (bytes_at_least(w, 0x09) & ~bytes_at_least(w, 0x0E)) return false;
        const std::uint64_t spaces = bytes_equal(w, ' ');
        // Two spaces side by side, within the word or across its start.
        if ((spaces & (spaces >> 8)) || (space && (spaces & 0x80))) return false;
        // Carries a space in the last byte over to the next word, or to the byte loop below.
        space = (spaces >> 63) != 0;
    }
    for (char c : text.substr(at)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte >= 0x09 && byte <= 0x0D)) return false;
        if (byte == ' ' && space) return false;
        space = byte == ' ';
    }
    return true;
}

std::string squash_whitespace(std::string_view text) {
    if (already_squashed(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    // A space is owed rather than written, and paid when more text follows. Leading white space is
    // dropped because `out` is still empty, trailing because nothing comes after: " a \t b "
    // becomes "a b".
    bool pending_space = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A run of ASCII bytes that are not white space is copied at once.
        std::size_t end = pos;
        while (end < text.size()) {
            const auto byte = static_cast<unsigned char>(text[end]);
            // Non-ASCII bytes stop the run so that they are decoded and tested as whole code
            // points below.
            if (byte >= 0x80 || white_space(byte)) break;
            ++end;
        }
        if (end > pos) {
            if (pending_space && !out.empty()) out += ' ';
            pending_space = false;
            out.append(text.substr(pos, end - pos));
            pos = end;
            continue;
        }
        const std::size_t at = pos;
        const auto byte = static_cast<unsigned char>(text[pos]);
        const char32_t cp = byte < 0x80 ? text[pos++] : format::next_code_point(text, pos);
        if (white_space(cp)) {
            pending_space = true;
            continue;
        }
        if (pending_space && !out.empty()) out += ' ';
        pending_space = false;
        // Copies the character's original bytes, from `at` to where decoding stopped, instead of
        // encoding it again.
        out.append(text.substr(at, pos - at));
    }
    return out;
}

}  // namespace kiv::convert
