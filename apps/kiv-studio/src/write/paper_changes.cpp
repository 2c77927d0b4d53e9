/*
 * Applies single edits to a paper owned by the caller: the question is looked up by id, then one
 * of its fields, blocks or options is changed in place. The helpers with_block and with_option
 * check the lookup and the index before they hand over a reference, so an outdated id or index
 * from the view ends quietly. Form input passes through the reading functions first, which turn
 * unreadable numbers into 0 instead of reporting them. Changes to the set or order of options are
 * passed on to the edit operations.
 */
#include "write/paper_changes.hpp"

#include <utility>

#include "kiv/format/reader.hpp"
#include "kiv/format/text.hpp"

namespace kiv::studio {
namespace {

// The pointer leads into the paper's own vector, so it holds just until questions are added,
// removed or moved.
format::Question* find_question(format::Paper& paper, std::string_view id) {
    for (auto& q : paper.questions)
        if (q.id == id) return &q;
    return nullptr;
}

// The caller names the expected block type B. The function runs just if block i currently holds
// that type, which protects against an index that now points at another kind of block.
template <class B, class F>
void with_block(format::Paper& paper, std::string_view id, std::size_t i, F&& fn) {
    format::Question* q = find_question(paper, id);
    if (!q || i >= q->blocks.size()) return;
    if (auto* b = std::get_if<B>(&q->blocks[i])) std::forward<F>(fn)(*b);
}

// Hands over the question as well as the option, because moving or removing an option needs the
// whole list.
template <class F>
void with_option(format::Paper& paper, std::string_view id, std::size_t i, F&& fn) {
    format::Question* q = find_question(paper, id);
    if (!q || i >= q->options.size()) return;
    std::forward<F>(fn)(*q, q->options[i]);
}

}  // namespace

// The range is checked before the cast to eight bits. Otherwise 257 would wrap to 1 and pass for a
// real level; here it gives 0, as does 6.
std::uint8_t read_level(std::string_view value) {
    const auto n = format::parse_unsigned_value(value);
    return n && *n < 6 ? static_cast<std::uint8_t>(*n) : 0;
}

std::uint32_t read_seconds(std::string_view value) {
    return format::parse_unsigned_value(format::trim(value)).value_or(0);
}

// Tabs are expanded before the end is trimmed, and just line feeds are removed there: "\tx\n\n"
// becomes four spaces and "x". Spaces at the end stay, and with them a line feed that stands
// before them.
std::string settled_code(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        if (c == '\t')
            out += "    ";
        else
            out += c;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void set_level(format::Paper& paper, std::string_view id, std::string_view value) {
    if (auto* q = find_question(paper, id)) q->level = read_level(value);
}

void set_seconds(format::Paper& paper, std::string_view id, std::string_view value) {
    if (auto* q = find_question(paper, id)) q->seconds = read_seconds(value);
}

void set_question_text(format::Paper& paper, std::string_view id, QuestionText field,
                       std::string_view value) {
    auto* q = find_question(paper, id);
    if (!q) return;
    (field == QuestionText::Rule ? q->rule : q->review) = value;
}

// The first block cannot go up and the last cannot go down; both requests leave the order alone.
// The index is unsigned, so the test against 0 must come before i - 1 is used.
void move_block(format::Paper& paper, std::string_view id, std::size_t i, edit::Direction direction) {
    auto* q = find_question(paper, id);
    if (!q || i >= q->blocks.size()) return;
    if (direction == edit::Direction::Up) {
        if (i > 0) std::swap(q->blocks[i - 1], q->blocks[i]);
    } else if (i + 1 < q->blocks.size()) {
        std::swap(q->blocks[i], q->blocks[i + 1]);
    }
}

void set_block_text(format::Paper& paper, std::string_view id, std::size_t i, std::string_view text) {
    with_block<format::TextBlock>(paper, id, i, [&](auto& b) { b.text = text; });
}

void set_media_alt(format::Paper& paper, std::string_view id, std::size_t i, std::string_view alt) {
    with_block<format::MediaBlock>(paper, id, i, [&](auto& b) { b.alt = alt; });
}

void set_code_language(format::Paper& paper, std::string_view id, std::size_t i, std::string_view language,
                       Typing typing) {
    // Trimming waits until the field is left, so a space typed in the middle of an entry is not
    // taken away at once.
    with_block<format::CodeBlock>(paper, id, i, [&](auto& b) {
        b.language = typing == Typing::Settled ? format::trim(language) : language;
    });
}

void set_code_lines(format::Paper& paper, std::string_view id, std::size_t i, std::string_view lines) {
    with_block<format::CodeBlock>(paper, id, i, [&](auto& b) { b.lines = format::parse_line_list(lines); });
}

void set_code_text(format::Paper& paper, std::string_view id, std::size_t i, std::string_view code,
                   Typing typing) {
    // Cleaning while typing would remove a line feed just entered at the end, so the raw text is
    // stored until the field is left.
    with_block<format::CodeBlock>(paper, id, i, [&](auto& b) {
        b.code = typing == Typing::Settled ? settled_code(code) : std::string(code);
    });
}

void set_option_text(format::Paper& paper, std::string_view id, std::size_t i, OptionText field,
                     std::string_view value) {
    with_option(paper, id, i, [&](format::Question&, format::AnswerOption& o) {
        (field == OptionText::Text ? o.text : o.explanation) = value;
    });
}

void move_option(format::Paper& paper, std::string_view id, std::size_t i, edit::Direction direction) {
    with_option(paper, id, i,
                [&](format::Question& q, format::AnswerOption&) { edit::move_option(q, i, direction); });
}

// The option reference goes unused: with_option serves here for its range check, and the removal
// works by index.
void remove_option(format::Paper& paper, std::string_view id, std::size_t i) {
    with_option(paper, id, i, [&](format::Question& q, format::AnswerOption&) { edit::remove_option(q, i); });
}

void add_option(format::Paper& paper, std::string_view id) {
    if (auto* q = find_question(paper, id)) edit::add_option(*q);
}

// Each code block found replaces the one before, so the last one wins even if its language is
// empty; no earlier language is used instead. The result is a copy and stays valid when the paper
// changes.
std::string last_code_language(const format::Paper& paper) {
    const format::CodeBlock* last = nullptr;
    for (const auto& q : paper.questions)
        for (const auto& b : q.blocks)
            if (const auto* c = std::get_if<format::CodeBlock>(&b)) last = c;
    return last ? last->language : std::string();
}

// The second test catches a question whose theme id is filled but matches no theme, so it is still
// listed somewhere.
bool is_outside_themes(const format::Paper& paper, const format::Question& question) {
    return question.theme_id.empty() || !format::theme_by_id(paper, question.theme_id);
}

}  // namespace kiv::studio
