#include "kiv/math/split.hpp"

#include <set>
#include <utility>

#include "kiv/format/text.hpp"

namespace kiv::math {

namespace {

bool is_ascii_space(char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t backtick_run(std::string_view t, std::size_t at) {
    std::size_t n = 0;
    while (at + n < t.size() && t[at + n] == '`') ++n;
    return n;
}

// Where scanning resumes after the run of k backticks at p: past the next run
// of exactly k backticks, or right after the opening run when there is none.
std::size_t skip_code_span(std::string_view t, std::size_t p, std::size_t k) {
    std::size_t q = p + k;
    while (q < t.size()) {
        if (t[q] != '`') {
            ++q;
            continue;
        }
        const std::size_t m = backtick_run(t, q);
        if (m == k) return q + m;
        q += m;
    }
    return p + k;
}

// Position of the "$$" closing a display formula opened at p, if any.
std::size_t find_display_closer(std::string_view t, std::size_t p) {
    std::size_t j = p + 2;
    while (j + 2 <= t.size()) {
        if (t[j] == '\n' && t[j + 1] == '\n') return std::string_view::npos;
        if (t[j] == '\\') {
            j += 2;
            continue;
        }
        if (t[j] == '$' && t[j + 1] == '$') {
            if (format::trim(t.substr(p + 2, j - p - 2)).empty()) return std::string_view::npos;
            return j;
        }
        ++j;
    }
    return std::string_view::npos;
}

// Position of the "$" closing an inline formula opened at p, if any.
std::size_t find_inline_closer(std::string_view t, std::size_t p) {
    const bool usable = !is_ascii_space(t[p + 1]);
    std::size_t e = p + 1;
    while (e < t.size()) {
        if (t[e] == '\n' && e + 1 < t.size() && t[e + 1] == '\n') return std::string_view::npos;
        if (t[e] == '\\') {
            e += 2;
            continue;
        }
        if (t[e] == '$' && !is_ascii_space(t[e - 1]) && (e + 1 >= t.size() || !is_ascii_digit(t[e + 1])))
            return usable ? e : std::string_view::npos;
        ++e;
    }
    return std::string_view::npos;
}

}  // namespace

SplitMath split_math(std::string_view t) {
    SplitMath out;
    std::size_t p = 0;
    std::size_t s = 0;
    auto emit_formula = [&](std::size_t open, std::size_t from, std::size_t to, bool display,
                            std::size_t next) {
        if (open > s) out.segments.push_back({MathSegment::Kind::Plain, t.substr(s, open - s), false});
        out.segments.push_back({MathSegment::Kind::Formula, t.substr(from, to - from), display});
        p = s = next;
    };
    while (p < t.size()) {
        const char c = t[p];
        if (c == '\\') {
            p += 2;
        } else if (c == '`') {
            p = skip_code_span(t, p, backtick_run(t, p));
        } else if (c != '$') {
            ++p;
        } else if (p + 1 == t.size()) {
            ++out.stray_dollars;
            ++p;
        } else if (t[p + 1] == '$') {
            const std::size_t j = find_display_closer(t, p);
            if (j == std::string_view::npos) {
                out.stray_dollars += 2;
                p += 2;
            } else {
                emit_formula(p, p + 2, j, true, j + 2);
            }
        } else {
            const std::size_t e = find_inline_closer(t, p);
            if (e == std::string_view::npos) {
                ++out.stray_dollars;
                ++p;
            } else {
                emit_formula(p, p + 1, e, false, e + 1);
            }
        }
    }
    if (s < t.size()) out.segments.push_back({MathSegment::Kind::Plain, t.substr(s), false});
    return out;
}

bool has_math(const std::vector<MathSegment>& segments) {
    for (const auto& seg : segments)
        if (seg.kind == MathSegment::Kind::Formula) return true;
    return false;
}

std::vector<FormulaRef> collect_formulas(const std::vector<std::string>& texts) {
    std::vector<FormulaRef> out;
    std::set<std::pair<bool, std::string>, std::less<>> seen;
    for (const auto& text : texts) {
        for (const auto& seg : split_math(text).segments) {
            if (seg.kind != MathSegment::Kind::Formula) continue;
            if (!seen.emplace(seg.display, std::string(seg.text)).second) continue;
            out.push_back({std::string(seg.text), seg.display});
        }
    }
    return out;
}

std::vector<std::string> exam_texts(const format::Paper& paper) {
    std::vector<std::string> out;
    out.push_back(paper.description);
    for (const auto& q : paper.questions) {
        for (const auto& block : q.blocks)
            if (const auto* text = std::get_if<format::TextBlock>(&block)) out.push_back(text->text);
        for (const auto& option : q.options) out.push_back(option.text);
    }
    return out;
}

std::vector<std::string> explanation_texts(const format::Paper& paper) {
    std::vector<std::string> out;
    for (const auto& q : paper.questions)
        for (const auto& option : q.options) out.push_back(option.explanation);
    return out;
}

}  // namespace kiv::math
