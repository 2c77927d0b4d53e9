#include "kiv/math/split.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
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

// The maximal runs of backticks of a text, by length. Scanning on from an
// opening run only ever meets maximal runs (the byte after a run is no
// backtick), so "the next run of exactly k" is a search in the list for k.
class BacktickRuns {
  public:
    explicit BacktickRuns(std::string_view t) {
        for (std::size_t q = 0; q < t.size();) {
            if (t[q] != '`') {
                ++q;
                continue;
            }
            const std::size_t m = backtick_run(t, q);
            starts_[m].push_back(q);
            q += m;
        }
    }

    // Where scanning resumes after the run of k backticks at p: past the next
    // run of exactly k backticks, or right after the opening run when there
    // is none.
    std::size_t skip_code_span(std::size_t p, std::size_t k) const {
        const auto it = starts_.find(k);
        if (it == starts_.end()) return p + k;
        const auto& list = it->second;
        const auto next = std::lower_bound(list.begin(), list.end(), p + k);
        return next == list.end() ? p + k : *next + k;
    }

  private:
    std::map<std::size_t, std::vector<std::size_t>> starts_;
};

constexpr std::uint32_t kNoCloser = std::numeric_limits<std::uint32_t>::max();

// Where the scans for closing delimiters end, for every starting position.
// A scan's outcome depends only on where it starts, so both tables are filled
// once from the end of the text and every opener then costs one look-up:
// a text full of unclosed dollars stays linear instead of quadratic.
class CloserTables {
  public:
    explicit CloserTables(std::string_view t)
        : inline_(t.size() + 2, kNoCloser), display_(t.size() + 2, kNoCloser) {
        const std::size_t n = t.size();
        for (std::size_t x = n; x-- > 0;) {
            const bool blank_line = t[x] == '\n' && x + 1 < n && t[x + 1] == '\n';
            // Inline: a dollar after a byte that is not white space and before
            // anything but a digit closes; a backslash skips the next byte.
            if (blank_line)
                inline_[x] = kNoCloser;
            else if (t[x] == '\\')
                inline_[x] = inline_[x + 2 <= n ? x + 2 : n];
            else if (t[x] == '$' && x > 0 && !is_ascii_space(t[x - 1]) &&
                     (x + 1 >= n || !is_ascii_digit(t[x + 1])))
                inline_[x] = static_cast<std::uint32_t>(x);
            else
                inline_[x] = inline_[x + 1];
            // Display: "$$" closes, looked for while two bytes remain.
            if (x + 2 > n || blank_line)
                display_[x] = kNoCloser;
            else if (t[x] == '\\')
                display_[x] = display_[x + 2];
            else if (t[x] == '$' && t[x + 1] == '$')
                display_[x] = static_cast<std::uint32_t>(x);
            else
                display_[x] = display_[x + 1];
        }
    }

    // The first inline closer a scan from `from` meets, if it meets one
    // before a blank line.
    std::uint32_t inline_from(std::size_t from) const { return inline_[std::min(from, inline_.size() - 1)]; }
    std::uint32_t display_from(std::size_t from) const {
        return display_[std::min(from, display_.size() - 1)];
    }

  private:
    std::vector<std::uint32_t> inline_;
    std::vector<std::uint32_t> display_;
};

}  // namespace

SplitMath split_math(std::string_view t) {
    SplitMath out;
    if (t.size() >= kNoCloser)
        return {{{MathSegment::Kind::Plain, t, false}}, 0};  // 4 GiB of text: no formulas
    std::optional<CloserTables> tables;
    std::optional<BacktickRuns> runs;
    auto closers = [&]() -> const CloserTables& {
        if (!tables) tables.emplace(t);
        return *tables;
    };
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
            if (!runs) runs.emplace(t);
            p = runs->skip_code_span(p, backtick_run(t, p));
        } else if (c != '$') {
            ++p;
        } else if (p + 1 == t.size()) {
            ++out.stray_dollars;
            ++p;
        } else if (t[p + 1] == '$') {
            const std::uint32_t j = closers().display_from(p + 2);
            if (j == kNoCloser || format::trim(t.substr(p + 2, j - p - 2)).empty()) {
                out.stray_dollars += 2;
                p += 2;
            } else {
                emit_formula(p, p + 2, j, true, j + 2);
            }
        } else {
            const std::uint32_t e = closers().inline_from(p + 1);
            // An opener followed by white space is no opener, whatever closes it.
            if (e == kNoCloser || is_ascii_space(t[p + 1])) {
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
