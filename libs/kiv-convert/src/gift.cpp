/*
 * Reads a GIFT bank line by line, gathers the lines into blocks and turns each block into a
 * question or into a note that says why it was left out. Escaped characters are swapped for
 * private-use ones before a block is taken apart, so the braces, tildes, equals signs and hashes
 * that remain are syntax; they are swapped back when a piece of text is converted. A category
 * block sets the theme of the questions after it. Comments travel with their block and may give
 * the question an identifier, a level and a time.
 */
#include <string>
#include <vector>

#include "kiv/convert/builder.hpp"
#include "kiv/convert/html_to_markdown.hpp"
#include "kiv/convert/imported_text.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/text.hpp"
#include "readers.hpp"
#include "text_steps.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;
using format::AtLine;
using format::Block;

namespace {

struct GiftEscape {
    std::string_view escape;
    std::string_view held;  // a private-use character while the block is parsed
    std::string_view restored;
};
// The order of the rows matters twice. The double backslash comes first, so that in `\\=` the pair
// is taken as one backslash and the equals sign stays syntax. The row number is also the last byte
// of the held character less 0x80, which is how restore_gift_escapes finds the row.
constexpr GiftEscape kGiftEscapes[] = {
    {"\\\\", "\uE000", "\\"}, {"\\:", "\uE001", ":"}, {"\\#", "\uE002", "#"}, {"\\=", "\uE003", "="},
    {"\\{", "\uE004", "{"},   {"\\}", "\uE005", "}"}, {"\\~", "\uE006", "~"}, {"\\n", "\uE007", "\n"},
};

struct GiftBlock {
    std::vector<std::string_view> comments;  // views into the bank text
    std::string text;                        // the other lines, trimmed, joined by line feeds
    bool escapes = false;                    // whether any of those lines holds a backslash
    std::uint64_t start = 0;
    // Braces of the protected text so far. No escape spans a line break, so
    // protecting line by line counts what protecting the joined text would.
    std::size_t opening = 0, closing = 0;
    // Comments up to the last text line; those after it (from trailing_start
    // on) belong to a question that starts in the same block.
    std::size_t comments_with_text = 0;
    // The number of the first comment line after the last text line. Lines count from 1, so 0
    // means that there is none.
    std::uint64_t trailing_start = 0;
    bool after_category = false;  // opened by the line after a category line

    // A line that plainly starts something else ends the block before it,
    // blank line or not: a category line, or a title once the block holds a
    // whole question (answer braces that all pair).
    bool ends_before(std::string_view line) const {
        // Comments alone don't make a block that can end: they belong to the text that follows
        // them. After `::a:: x {=1 ~2}` the counts are 1 and 1, so a line with "::" ends the
        // block; after `::a:: x {` they are 1 and 0, and the same line is still part of the
        // answers.
        if (text.empty()) return false;
        return line.starts_with("$CATEGORY:") ||
               (line.starts_with("::") && opening > 0 && closing >= opening);
    }
};

// Braces are few in a line: one memchr per brace beats a test per byte.
std::size_t count_of(std::string_view s, char c) {
    std::size_t n = 0;
    for (std::size_t at = s.find(c); at != std::string_view::npos; at = s.find(c, at + 1)) ++n;
    return n;
}

// Lines are counted in 64 bits and noted in 32, so a larger number is held at the maximum instead
// of wrapping round.
std::uint32_t line_of(std::uint64_t line) {
    return line > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(line);
}

// The groups "[...]" of one comment line; "\]" stands for "]" inside a group.
std::vector<std::string> comment_groups(std::string_view line) {
    std::vector<std::string> groups;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = line.find('[', pos);
        if (open == std::string_view::npos) return groups;
        // A "]" right after a backslash is an escaped one: the backslash goes.
        std::string content;
        std::size_t from = open + 1;
        while (true) {
            const std::size_t close = line.find(']', from);
            // A group that is never closed is dropped, and those found before it are kept.
            if (close == std::string_view::npos) return groups;
            // The part before the backslash is kept and the search goes on after the bracket, so
            // `[id:a\]b]` gives "id:a]b". The test against `from` keeps the look back inside the
            // part not yet copied.
            if (close > from && line[close - 1] == '\\') {
                content.append(line.substr(from, close - 1 - from));
                content += ']';
                from = close + 1;
                continue;
            }
            content.append(line.substr(from, close - from));
            pos = close + 1;
            break;
        }
        groups.push_back(std::move(content));
    }
}

// Takes the number after the prefix: "kiv-level-3" sets level 3, and a level above 5 sets 0. A tag
// whose number can't be read, or one with another prefix, changes nothing.
void apply_tag(std::string_view tag, format::Question& q) {
    if (tag.starts_with("kiv-level-")) {
        if (const auto n = parse_u32(tag.substr(10))) q.level = *n <= 5 ? static_cast<std::uint8_t>(*n) : 0;
    } else if (tag.starts_with("kiv-time-")) {
        if (const auto n = parse_u32(tag.substr(9))) q.seconds = *n;
    }
}

std::string gift_feedback_text(std::string_view text, std::string_view default_format,
                               std::vector<BilingualText>& reasons) {
    const GiftFormatted f = gift_text_format(text, default_format);
    return take_blocks_text(convert_gift_text(f.rest, f.format, reasons));
}

// Expects protected text, since an escaped "~" or "=" would otherwise split an answer. For "=a ~b"
// the first search stops at once on "=", which gives an empty piece that is skipped; the next
// gives "=a", and the last gives "b".
std::vector<ImportedAnswer> parse_gift_answers(std::string_view answers, std::string_view default_format,
                                               std::vector<BilingualText>& reasons) {
    // Each "~" ends an answer and each "=" starts one (it stays in the piece).
    std::vector<ImportedAnswer> out;
    // Each separator ends at most one piece and the end of the text ends one more, so this is an
    // upper bound.
    out.reserve(count_of(answers, '~') + count_of(answers, '=') + 1);
    std::size_t start = 0;  // where the piece begins
    std::size_t from = 0;   // where the search for its end begins
    while (true) {
        std::size_t end = from;
        while (end < answers.size() && answers[end] != '~' && answers[end] != '=') ++end;
        const std::string_view piece = trim_text(answers.substr(start, end - start));
        if (!piece.empty()) out.push_back(parse_gift_answer(piece, default_format, reasons));
        if (end == answers.size()) return out;
        // The piece keeps its "=", by which parse_gift_answer knows a right answer, while a "~" is
        // dropped. The search starts one past the separator in both cases, or the same "=" would
        // be found again without end.
        start = answers[end] == '=' ? end : end + 1;
        from = end + 1;
    }
}

void note_refused(ImportBuilder& builder, std::uint32_t line, const std::string& label,
                  std::string_view kind_en, std::string_view kind_fr) {
    note_skipped(
        builder, AtLine{line},
        "`" + label + "` is " + std::string(kind_en) +
            ": only single, multiple and true or false questions come in.",
        "`" + label + "` est " + std::string(kind_fr) +
            " : seules les questions à choix unique, à choix multiples et vrai ou faux sont "
            "importées.");
}

// Expects the text with its escapes protected, so that each brace found here is an unescaped one.
// It either adds one question, followed by its simplification notes, or leaves a single note that
// the block was skipped.
void parse_gift_question(ImportBuilder& builder, const std::vector<std::string_view>& comments,
                         std::string_view text, const std::string& theme_id, std::uint32_t line) {
    std::string_view t = text;
    std::string title;
    if (t.starts_with("::")) {
        // The search starts behind the opening "::". Without a closing pair the whole text stays
        // as the statement and the title is empty.
        const std::size_t close = t.find("::", 2);
        if (close != std::string_view::npos) {
            title = trimmed(restore_gift_escapes(t.substr(2, close - 2)));
            t = trim_text(t.substr(close + 2));
        }
    }
    // The name used in the notes. Escapes are restored before the cut to 40, so that no
    // private-use character shows in a note and the count is that of the text as read.
    const std::string label =
        !title.empty() ? title : squash_whitespace(first_chars(restore_gift_escapes(t), 40));

    // The first brace of each kind bounds the answers. No brace at all means a description; one
    // kind alone, or a closing brace ahead of the opening one, means that they don't match.
    const std::size_t open = t.find('{');
    const std::size_t close = t.find('}');
    if (open == std::string_view::npos && close == std::string_view::npos) {
        note_skipped(builder, AtLine{line}, "`" + label + "` has no answers: a description, not a question.",
                     "`" + label + "` n'a pas de réponses : une description, pas une question.");
        return;
    }
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        note_skipped(builder, AtLine{line}, "`" + label + "`: the answer braces `{ }` do not match.",
                     "`" + label + "` : les accolades de réponses `{ }` ne correspondent pas.");
        return;
    }
    // A second "{" is another question's answers run into this block without
    // a blank line, or a brace of the text (code, most often) that was not
    // escaped. A question that reads well from its first block is taken, the
    // rest kept as text; one that does not is left out for the braces, not
    // for whatever the wrong block happened to look like.
    const bool second_brace = t.find('{', open + 1) != std::string_view::npos;
    auto refuse = [&](auto&& note) {
        if (!second_brace) return note();
        note_skipped(builder, AtLine{line},
                     "`" + label +
                         "` holds braces `{ }` that are not escaped: write `\\{` and `\\}` for a brace in a text "
                         "or in code.",
                     "`" + label +
                         "` contient des accolades `{ }` non échappées : écrivez `\\{` et `\\}` pour une accolade "
                         "dans un texte ou dans du code.");
    };

    // Reasons are gathered here and passed on at the end, once the question is taken. A question
    // refused on the way thus leaves its skip note and no notes on details of a text that didn't
    // come in.
    std::vector<BilingualText> reasons;
    ImportedQuestion imported;
    format::Question& q = imported.question;

    const std::string_view head = trim_end_text(t.substr(0, open));
    const std::string_view tail = trim_text(t.substr(close + 1));
    std::string joined;
    // Text after the answers makes the question a gap: "Paris is in {=France ~Italy} today"
    // becomes "Paris is in _____ today". The 7 is the length of the gap with its two spaces. The
    // statement is then a view into `joined`, which must outlive it.
    if (!tail.empty()) {
        joined.reserve(head.size() + 7 + tail.size());
        joined.append(head).append(" _____ ").append(tail);
    }
    const std::string_view statement = tail.empty() ? head : std::string_view(joined);
    const GiftFormatted statement_format = gift_text_format(statement, "moodle");
    // The format of the statement is the default for the rule, the answers and their feedback,
    // each of which can still name its own.
    const std::string fmt = statement_format.format;
    q.blocks = convert_gift_text(statement_format.rest, fmt, reasons);

    std::string_view inside = t.substr(open + 1, close - open - 1);
    // The general feedback is cut off before the answers are read, or its hashes, tildes and
    // equals signs would be taken for theirs. The last "####" counts.
    if (const std::size_t feedback = inside.rfind("####"); feedback != std::string_view::npos) {
        const GiftFormatted rule = gift_text_format(inside.substr(feedback + 4), fmt);
        q.rule = take_blocks_line(convert_gift_text(rule.rest, rule.format, reasons));
        inside = inside.substr(0, feedback);
    }
    const std::string_view answers = trim_text(inside);

    for (const std::string_view comment : comments) {
        for (const std::string& group : comment_groups(comment)) {
            const std::string_view g = group;
            if (g.starts_with("id:")) {
                // The first identifier that isn't empty wins, while a later tag overrides an
                // earlier one of the same sort. Without an identifier the title supplies it.
                if (imported.wanted_id.empty()) imported.wanted_id = trimmed(g.substr(3));
            } else if (g.starts_with("tag:")) {
                apply_tag(trim_text(g.substr(4)), q);
            }
        }
    }
    if (imported.wanted_id.empty()) imported.wanted_id = edit::slugify(title);

    if (answers.empty()) {
        refuse([&] { note_refused(builder, line, label, "an essay", "une question ouverte"); });
        return;
    }
    if (answers.starts_with('#')) {
        refuse([&] { note_refused(builder, line, label, "a numerical question", "une question numérique"); });
        return;
    }
    // The order of these tests decides the kind. Tildes are looked for before "->", so a choice
    // question may have an arrow in its answers. What has neither must be a true or false word, or
    // it is a short answer.
    if (answers.find('~') != std::string_view::npos) {
        // An "=" marks one right answer. Tildes alone mean that the answers carry their worth as
        // percentages, so several may be right.
        const AnswerMode mode =
            answers.find('=') != std::string_view::npos ? AnswerMode::Single : AnswerMode::Multiple;
        std::vector<ImportedAnswer> parsed = parse_gift_answers(answers, fmt, reasons);
        if (parsed.size() < 2) {
            refuse([&] {
                note_skipped(builder, AtLine{line}, "`" + label + "` has fewer than two answers.",
                             "`" + label + "` a moins de deux réponses.");
            });
            return;
        }
        add_weighted_answers(imported, std::move(parsed), mode, reasons);
    } else if (answers.find("->") != std::string_view::npos) {
        refuse([&] { note_refused(builder, line, label, "a matching question", "une question d'appariement"); });
        return;
    } else {
        // The word ends at the first hash, where feedback begins: "TRUE#no#yes" gives "TRUE". With
        // no hash, the length is npos and the whole text is taken.
        const std::string_view word = trim_text(answers.substr(0, answers.find('#')));
        if (word != "TRUE" && word != "FALSE" && word != "T" && word != "F") {
            refuse([&] {
                note_skipped(
                    builder, AtLine{line},
                    "`" + label +
                        "` is a short answer question: only single, multiple and true or false questions come "
                        "in.",
                    "`" + label +
                        "` est une question à réponse courte : seules les questions à choix "
                        "unique, à choix multiples et vrai ou faux sont importées.");
            });
            return;
        }
        // Splits at the first two hashes into the word and two feedback texts. The third part is
        // not searched, so further hashes stay in it, and parts that are absent are empty.
        std::string_view parts[3];
        std::string_view rest = answers;
        for (int i = 0; i < 3; ++i) {
            const std::size_t hash = i < 2 ? rest.find('#') : std::string_view::npos;
            parts[i] = rest.substr(0, hash);
            if (hash == std::string_view::npos) {
                rest = {};
                for (int j = i + 1; j < 3; ++j) parts[j] = {};
                break;
            }
            rest = rest.substr(hash + 1);
        }
        const std::string feedback_one = gift_feedback_text(parts[1], fmt, reasons);
        const std::string feedback_two = gift_feedback_text(parts[2], fmt, reasons);
        const bool is_true = parts[0].starts_with('T');
        const TrueFalseLabels labels = true_false_labels(builder);
        // The first feedback is for a wrong choice and the second for the right one. For
        // "T#no#yes" the true option gets "yes" and the false one "no"; for "F#no#yes" it is the
        // other way round.
        push_import_option(imported, labels.true_label, is_true, is_true ? feedback_two : feedback_one);
        push_import_option(imported, labels.false_label, !is_true, is_true ? feedback_one : feedback_two);
    }

    // The question was taken: the second block is a simplification of it.
    if (second_brace)
        reasons.insert(reasons.begin(),
                       bilingual_text("a second answer block `{ }` is kept as text: leave a blank line between two "
                                      "questions",
                                      "un second bloc de réponses `{ }` est gardé comme texte : laissez une ligne "
                                      "vide entre deux questions"));
    // The question is moved away here, so `q`, which refers into it, must not be used after this
    // line. The label is a string of its own and still serves the notes.
    add_imported_question(builder, theme_id, std::move(imported));
    for (const BilingualText& reason : reasons) note_simplified(builder, AtLine{line}, label, reason);
}

}  // namespace

// Swaps each escape for its held character, so `a\=b` no longer shows an "=" to the code that
// splits answers. A backslash that starts no known escape stays as it is.
std::string protect_gift_escapes(std::string_view text) {
    std::string out(text);
    if (text.find('\\') == std::string_view::npos) return out;
    for (const GiftEscape& e : kGiftEscapes)
        if (out.find(e.escape) != std::string::npos) out = replace_all(out, e.escape, e.held);
    return out;
}

std::string restore_gift_escapes(std::string_view text) {
    // The held characters all begin with the byte EE, so a text without that byte has nothing to
    // restore.
    if (text.find('\xEE') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // U+E000..U+E007 are EE 80 80..87 in UTF-8.
        if (pos + 2 < text.size() && text[pos] == '\xEE' && text[pos + 1] == '\x80' &&
            static_cast<unsigned char>(text[pos + 2]) >= 0x80 &&
            static_cast<unsigned char>(text[pos + 2]) <= 0x87) {
            out.append(kGiftEscapes[static_cast<unsigned char>(text[pos + 2]) - 0x80].restored);
            pos += 3;
            continue;
        }
        out += text[pos++];
    }
    return out;
}

// Reads a format marker at the very start of the text: "[html]<b>" gives "html" and the rest
// "<b>", 4 + 2 characters on. An unknown marker stays in the text under the default format. The
// rest is a view into the argument, which must outlive it.
GiftFormatted gift_text_format(std::string_view text, std::string_view default_format) {
    static constexpr std::string_view kFormats[] = {"moodle", "html", "plain", "markdown"};
    for (std::string_view f : kFormats) {
        // The length is tested first, because the later tests read up to the closing bracket.
        if (text.size() < f.size() + 2 || text[0] != '[' || text.substr(1, f.size()) != f ||
            text[f.size() + 1] != ']')
            continue;
        return {std::string(f), text.substr(f.size() + 2)};
    }
    return {std::string(default_format), text};
}

std::vector<Block> convert_gift_text(std::string_view text, std::string_view text_format,
                                     std::vector<BilingualText>& reasons) {
    // Holds the restored text when there is something to restore. The view below may point into
    // it, so it must live until the conversion is done.
    std::string storage;
    const std::string_view restored = text.find('\xEE') == std::string_view::npos
                                          ? text
                                          : std::string_view(storage = restore_gift_escapes(text));
    // Escapes are restored by now, since the converters know nothing of the held characters. The
    // HTML conversion is the one that reports what it changed, and the "moodle" format goes
    // through it with its flag set.
    if (text_format == "markdown") return markdown_blocks(restored);
    if (text_format == "plain") return plain_text_blocks(restored);
    ConvertedText converted = html_to_markdown(restored, text_format == "moodle", null_resolver);
    for (BilingualText& note : converted.notes) reasons.push_back(std::move(note));
    return std::move(converted.blocks);
}

// Expects one trimmed piece from parse_gift_answers. A leading "=" is worth 100 and "%50%b" is
// worth 50 with the text "b". If the second percent sign is missing or the number can't be read,
// the weight is left at its default and the percent sign stays in the text.
ImportedAnswer parse_gift_answer(std::string_view piece, std::string_view default_format,
                                 std::vector<BilingualText>& reasons) {
    ImportedAnswer answer;
    std::string_view p = piece;
    if (p.starts_with('=')) {
        answer.weight = 100;
        p.remove_prefix(1);
    } else if (p.starts_with('%')) {
        const std::size_t second = p.find('%', 1);
        if (second != std::string_view::npos) {
            if (const auto weight = parse_f64(trim_text(p.substr(1, second - 1)))) {
                answer.weight = *weight;
                p = p.substr(second + 1);
            }
        }
    }
    // The first hash parts the answer from its feedback. The split comes before the conversion,
    // which would bring escaped hashes back.
    const std::size_t hash = p.find('#');
    const std::string_view text = trim_text(p.substr(0, hash));
    const std::string_view feedback =
        hash == std::string_view::npos ? std::string_view{} : trim_text(p.substr(hash + 1));
    const GiftFormatted text_format = gift_text_format(text, default_format);
    answer.text = take_blocks_line(convert_gift_text(text_format.rest, text_format.format, reasons));
    const GiftFormatted feedback_format = gift_text_format(feedback, default_format);
    answer.feedback =
        take_blocks_text(convert_gift_text(feedback_format.rest, feedback_format.format, reasons));
    return answer;
}

// Walks the bank once, with at most one block open at a time. A blank line, a category line or a
// new title ends a block, and the end of the bank ends the last one.
ImportResult read_gift(std::string_view text, const ImportSource& source) {
    ImportBuilder builder = import_builder_new(source);
    const std::string_view unmarked = skip_boms(text);
    // A bank without carriage returns is read where it lies.
    std::string normalized;
    // The blocks keep views of their comments into this body, so `normalized` is declared out here
    // and lives as long as they do.
    const std::string_view body = unmarked.find('\r') == std::string_view::npos
                                      ? unmarked
                                      : std::string_view(normalized = replace_all(unmarked, "\r\n", "\n"));

    // Each block is taken as soon as it ends, in bank order, and its buffers
    // are kept for the next one.
    std::string category_theme;
    std::string protected_storage;
    // Takes the finished block as a category or a question, then resets it for the next. Clearing
    // the strings and vectors in place keeps their capacity. The text is protected here as a
    // whole, because the block stores its lines as they were written.
    auto take_block = [&](GiftBlock& block) {
        const std::string_view t =
            block.escapes ? std::string_view(protected_storage = protect_gift_escapes(block.text))
                          : std::string_view(block.text);
        if (t.starts_with("$CATEGORY:")) {
            // The 10 is the length of "$CATEGORY:". The last name of the path gives the theme,
            // which holds until the next category; an empty path goes back to the default theme.
            const std::vector<std::string> names = split_category_path(restore_gift_escapes(t.substr(10)));
            category_theme = names.empty() ? std::string() : theme_for_category(builder, names.back(), "");
        } else if (!block.after_category || !t.empty()) {  // comments after a category line go with it
            const std::string theme = category_theme.empty() ? default_theme_id(builder) : category_theme;
            parse_gift_question(builder, block.comments, t, theme, line_of(block.start));
        }
        block.comments.clear();
        block.text.clear();
        block.escapes = false;
        block.opening = block.closing = 0;
        block.comments_with_text = 0;
        block.trailing_start = 0;
        block.after_category = false;
    };

    GiftBlock open;
    bool is_open = false;
    bool follows_category = false;  // a category line was the last line read
    std::uint64_t number = 0;
    std::size_t start = 0;
    std::string scratch;
    while (true) {
        std::size_t end = body.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = body.size();
        ++number;
        const std::string_view t = trim_text(body.substr(start, end - start));
        if (t.empty()) {
            follows_category = false;
            // A blank line inside open answer braces doesn't end the block, so answers may be
            // spaced out. The blank line itself is not stored.
            if (is_open && open.closing >= open.opening) {
                take_block(open);
                is_open = false;
            }
        } else {
            const bool comment = t.starts_with("//");
            if (is_open && !comment && open.ends_before(t)) {
                // The comments after the last text line open the next block.
                std::vector<std::string_view> trailing(open.comments.begin() + open.comments_with_text,
                                                       open.comments.end());
                // The next block starts at its first comment if it has one, otherwise at the
                // current line, so that its notes point to where it begins.
                const std::uint64_t next_start = open.trailing_start != 0 ? open.trailing_start : number;
                // The trailing comments were copied out above. They are cut off before the block
                // is taken, or they would count for the wrong question, and put back afterwards,
                // because take_block empties the list. The block then stays open for the current
                // line.
                open.comments.resize(open.comments_with_text);
                take_block(open);
                open.comments = std::move(trailing);
                open.start = next_start;
            }
            if (!is_open) {
                is_open = true;
                open.start = number;
                open.after_category = follows_category;
            }
            follows_category = false;
            if (comment) {
                if (!open.text.empty() && open.trailing_start == 0) open.trailing_start = number;
                // The text of a comment is not scanned for braces, so a brace in it can't hold a
                // block open.
                open.comments.push_back(t.substr(2));
            } else {
                const bool escapes = t.find('\\') != std::string_view::npos;
                // The protected copy serves to count braces, leaving out the escaped ones. The
                // line itself is stored unprotected, since take_block protects it later.
                const std::string_view p = escapes ? std::string_view(scratch = protect_gift_escapes(t)) : t;
                open.opening += count_of(p, '{');
                open.closing += count_of(p, '}');
                if (!open.text.empty()) open.text += '\n';
                open.text.append(t);
                open.escapes = open.escapes || escapes;
                // A text line claims the comments read so far, such as those between two answers,
                // so none of them is trailing any more.
                open.comments_with_text = open.comments.size();
                open.trailing_start = 0;
                // A category path ends at its line end: what follows in the
                // block is the next question.
                if (t.starts_with("$CATEGORY:")) {
                    take_block(open);
                    is_open = false;
                    follows_category = true;
                }
            }
        }
        // The last line has no line feed after it and is handled like the others before the loop
        // ends.
        if (last) break;
        start = end + 1;
    }
    // The last block needs no blank line after it. One whose braces are still open is taken as
    // well, so that it is noted instead of vanishing.
    if (is_open) take_block(open);
    return finish_import(std::move(builder));
}

}  // namespace kiv::convert
