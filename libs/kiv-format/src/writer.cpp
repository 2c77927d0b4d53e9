/*
 * Turns a Paper into its text form: settings between two "---" lines, the notes, then the
 * questions grouped under theme headings. serialize_paper sets the order and hands each question
 * to write_question, which writes its heading, blocks, options and closing lines. The helpers
 * append to one string that size_hint has sized beforehand, so the order of calls is the order of
 * the text.
 */
#include "kiv/format/writer.hpp"

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kiv::format {

namespace {

void append_number(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion always fits and its error code
    // needs no check.
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

void line(std::string& out, std::string_view a) {
    out.append(a);
    out.push_back('\n');
}

void line(std::string& out, std::string_view a, std::string_view b) {
    out.append(a);
    out.append(b);
    out.push_back('\n');
}

const char* flag(bool value) {
    return value ? "true" : "false";
}

void write_block(std::string& out, const Block& block) {
    if (const auto* text = std::get_if<TextBlock>(&block)) {
        line(out, text->text);
    } else if (const auto* code = std::get_if<CodeBlock>(&block)) {
        out.append("```");
        out.append(code->language);
        if (!code->lines.empty()) {
            out.append(" {");
            for (std::size_t i = 0; i < code->lines.size(); ++i) {
                if (i > 0) out.push_back(',');
                append_number(out, code->lines[i]);
            }
            out.push_back('}');
        }
        out.push_back('\n');
        // For empty code, line() would still put a blank line between the fences.
        if (!code->code.empty()) line(out, code->code);
        line(out, "```");
    } else {
        // The last alternative is taken without a test. A new block type added to the variant
        // would end up here and make std::get throw, so it needs a branch of its own, here and in
        // size_hint.
        const auto& media = std::get<MediaBlock>(block);
        out.append("![");
        out.append(media.alt);
        out.append("](");
        out.append(media.path);
        line(out, ")");
    }
    // The blank line closes the block and keeps it apart from the next block or the options.
    out.push_back('\n');
}

// "  > first", then for every further piece "  >" and "  > piece", so that
// the reader's line break between pieces comes back.
void write_explanation(std::string& out, std::string_view explanation) {
    if (explanation.empty()) return;
    bool first = true;
    while (true) {
        const std::size_t nl = explanation.find('\n');
        // When no break is left, `nl` is npos and the piece is the whole rest; the loop ends only
        // after that piece is written. "a\nb" gives "  > a", "  >" and "  > b".
        const std::string_view piece = explanation.substr(0, nl);
        if (!first) line(out, "  >");
        line(out, "  > ", piece);
        first = false;
        if (nl == std::string_view::npos) break;
        explanation.remove_prefix(nl + 1);
    }
}

void write_theme_heading(std::string& out, std::string_view id, std::string_view title) {
    out.push_back('\n');
    out.append("# THEME ");
    out.append(id);
    // The title is left out when it would only repeat the id. Groups whose id has no declared
    // theme pass an empty title and get the bare heading.
    if (!title.empty() && title != id) {
        out.append(" | ");
        out.append(title);
    }
    out.push_back('\n');
}

// An estimate for reserve, not a limit: if it falls short, the string grows as usual. Each
// highlighted line number is given 11 bytes, enough for ten digits and a comma.
std::size_t size_hint(const Paper& paper) {
    std::size_t n = 256 + paper.notes.size();
    for (const Theme& t : paper.themes)
        n += 32 + t.id.size() + t.title.size() + t.course.size() + t.notes.size();
    for (const Question& q : paper.questions) {
        n += 64 + q.id.size() + q.rule.size() + q.review.size();
        for (const Block& b : q.blocks) {
            if (const auto* t = std::get_if<TextBlock>(&b))
                n += t->text.size() + 2;
            else if (const auto* c = std::get_if<CodeBlock>(&b))
                n += c->code.size() + c->language.size() + 16 + 11 * c->lines.size();
            else
                n += std::get<MediaBlock>(b).path.size() + std::get<MediaBlock>(b).alt.size() + 8;
        }
        for (const AnswerOption& o : q.options) n += o.text.size() + o.explanation.size() + 16;
    }
    return n;
}

}  // namespace

std::string format_float(float value) {
    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same float,
    // and the fixed format rules out an exponent: 0.1f becomes "0.1" and 2.0f becomes "2".
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) return "0";  // not reached: 64 bytes hold every finite float
    return std::string(buf, result.ptr);
}

void write_question(std::string& out, const Question& question) {
    out.push_back('\n');
    out.append("## Q ");
    out.append(question.id);
    // A level outside 1 to 5 is left out, as are zero seconds and zero answers. With all three set
    // the heading reads like "## Q q7 | level 3 | 90s | answers 2".
    if (question.level >= 1 && question.level <= 5) {
        out.append(" | level ");
        append_number(out, question.level);
    }
    if (question.seconds != 0) {
        out.append(" | ");
        append_number(out, question.seconds);
        out.push_back('s');
    }
    if (question.answers != 0) {
        out.append(" | answers ");
        append_number(out, question.answers);
    }
    out.push_back('\n');
    for (const Block& block : question.blocks) write_block(out, block);
    for (const AnswerOption& option : question.options) {
        line(out, option.correct ? "- [x] " : "- [ ] ", option.text);
        write_explanation(out, option.explanation);
    }
    // Returning here avoids a stray blank line, which is only needed to set RULE and REVIEW apart
    // from the options.
    if (question.rule.empty() && question.review.empty()) return;
    out.push_back('\n');
    if (!question.rule.empty()) line(out, "RULE: ", question.rule);
    if (!question.review.empty()) line(out, "REVIEW: ", question.review);
}

std::string serialize_paper(const Paper& paper) {
    std::string out;
    out.reserve(size_hint(paper));
    line(out, "---");
    // Written even when empty, unlike the description and languages below.
    line(out, "title: ", paper.title);
    if (!paper.description.empty()) line(out, "description: ", paper.description);
    if (!paper.lang.empty()) line(out, "lang: ", paper.lang);
    if (!paper.languages.empty()) {
        out.append("languages: ");
        for (std::size_t i = 0; i < paper.languages.size(); ++i) {
            if (i > 0) out.append(", ");
            out.append(paper.languages[i]);
        }
        out.push_back('\n');
    }
    out.append("duration: ");
    append_number(out, paper.duration);
    out.push_back('\n');
    line(out, "penalty: ", format_float(paper.penalty));
    line(out, "unansweredPenalty: ", format_float(paper.unanswered_penalty));
    line(out, "scoring: ", paper.partial ? "partial" : "all-or-nothing");
    line(out, "shuffleQuestions: ", flag(paper.shuffle_questions));
    line(out, "shuffleOptions: ", flag(paper.shuffle_options));
    line(out, "showAnswerCount: ", flag(paper.show_answer_count));
    // Only the off state is written; a paper with extra time gets no such line.
    if (!paper.extra_time) line(out, "extraTime: false");
    line(out, "---");
    if (!paper.notes.empty()) line(out, paper.notes);

    // Group the questions once: by the first theme of their id, or, for an id
    // that names no theme, by that id in order of first appearance.
    std::unordered_map<std::string_view, std::size_t> group_of;
    // try_emplace keeps the first index of a repeated id. With themes A, B, A the id A maps to 0,
    // so the third heading is written without questions. The keys are views into `paper`, which
    // must stay unchanged while the map is in use.
    for (std::size_t i = 0; i < paper.themes.size(); ++i) group_of.try_emplace(paper.themes[i].id, i);
    std::vector<std::vector<const Question*>> groups(paper.themes.size());
    std::vector<std::string_view> stray_ids;
    for (const Question& q : paper.questions) {
        // Written at once, ahead of every theme heading, because after one they would appear to
        // belong to that theme.
        if (q.theme_id.empty()) {
            write_question(out, q);
            continue;
        }
        // groups.size() is the index the emplace_back below will create. With two themes the first
        // undeclared id gets group 2 and the next gets 3, so stray_ids[s] always belongs to
        // groups[themes.size() + s].
        const auto [it, inserted] = group_of.try_emplace(q.theme_id, groups.size());
        if (inserted) {
            groups.emplace_back();
            stray_ids.push_back(q.theme_id);
        }
        groups[it->second].push_back(&q);
    }

    for (std::size_t i = 0; i < paper.themes.size(); ++i) {
        const Theme& theme = paper.themes[i];
        write_theme_heading(out, theme.id, theme.title);
        if (!theme.course.empty()) line(out, "COURSE: ", theme.course);
        if (!theme.notes.empty()) line(out, theme.notes);
        // A repeated declaration shares the group of the first one, already written.
        if (group_of[theme.id] != i) continue;
        // Questions keep their order from the paper within a group, though groups follow the order
        // of the themes.
        for (const Question* q : groups[i]) write_question(out, *q);
    }
    for (std::size_t s = 0; s < stray_ids.size(); ++s) {
        // Undeclared ids come after all declared themes, so that none of their questions is lost
        // from the text.
        write_theme_heading(out, stray_ids[s], {});
        for (const Question* q : groups[paper.themes.size() + s]) write_question(out, *q);
    }
    return out;
}

}  // namespace kiv::format
