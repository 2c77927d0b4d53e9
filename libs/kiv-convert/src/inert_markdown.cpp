#include "inert_markdown.hpp"

#include <algorithm>
#include <set>

#include "kiv/math/split.hpp"
#include "markdown_tree.hpp"

namespace kiv::convert::detail {

namespace {

// More rounds than any text needs: each one escapes what the previous one
// uncovered (the lines of an HTML block read as Markdown once it is broken).
constexpr int kMaxRounds = 16;

bool starts_markup(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

// Where each line starts, lines ending as cmark ends them (LF, CR LF or CR).
std::vector<std::size_t> line_starts(std::string_view s) {
    std::vector<std::size_t> out{0};
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (s[i] == '\n' || s[i] == '\r') out.push_back(i + 1);
    }
    return out;
}

}  // namespace

void InertMarkdown::syntax(std::string_view s) {
    text_.append(s);
    formula_.insert(formula_.end(), s.size(), false);
}

void InertMarkdown::paper_text(std::string_view s) {
    const std::size_t base = text_.size();
    syntax(s);
    for (const math::MathSegment& segment : math::split_math(s).segments) {
        if (segment.kind != math::MathSegment::Kind::Formula) continue;
        const auto at = base + static_cast<std::size_t>(segment.text.data() - s.data());
        std::fill_n(formula_.begin() + static_cast<std::ptrdiff_t>(at), segment.text.size(), true);
    }
}

std::string InertMarkdown::finish() && {
    // An odd run of backslashes before it already makes a "<" literal.
    const auto escaped = [this](std::size_t at) {
        std::size_t n = 0;
        while (n < at && text_[at - 1 - n] == '\\') ++n;
        return n % 2 == 1;
    };
    const auto candidate = [&](std::size_t at) {
        return text_[at] == '<' && at + 1 < text_.size() && starts_markup(text_[at + 1]) && !escaped(at);
    };
    // The starts of markup that cmark finds in one reading of the text.
    const auto found_in = [&](const std::string& view, std::set<std::size_t>& starts) {
        const MarkdownTree tree = parse_markdown(view, CMARK_OPT_SOURCEPOS);
        const std::vector<std::size_t> lines = line_starts(view);
        const auto offset = [&](int line, int column) -> std::size_t {
            if (line < 1 || static_cast<std::size_t>(line) > lines.size()) return view.size();
            return std::min(view.size(), lines[static_cast<std::size_t>(line - 1)] +
                                             static_cast<std::size_t>(std::max(column, 1) - 1));
        };
        std::size_t nodes = 0;
        for (cmark_node* node : raw_html_nodes(tree.document.get())) {
            ++nodes;
            const std::size_t start =
                offset(cmark_node_get_start_line(node), cmark_node_get_start_column(node));
            if (cmark_node_get_type(node) == CMARK_NODE_HTML_INLINE) {
                if (start < view.size() && view[start] == '<' && !escaped(start)) starts.insert(start);
                continue;
            }
            // A block shows whole as text where the paper is shown: once its
            // first tag is escaped its lines are read as Markdown, so every
            // tag in it is escaped at once.
            const std::size_t end =
                offset(cmark_node_get_end_line(node), cmark_node_get_end_column(node) + 1);
            for (std::size_t i = start; i < end; ++i)
                if (view[i] == '<' && candidate(i)) starts.insert(i);
        }
        return nodes;
    };
    // One pass over the text, however many places change.
    const auto make_inert = [&](const std::set<std::size_t>& starts) {
        std::string text;
        std::vector<bool> formula;
        text.reserve(text_.size() + 4 * starts.size());
        formula.reserve(text.capacity());
        std::size_t from = 0;
        const auto copy_to = [&](std::size_t end) {
            text.append(text_, from, end - from);
            formula.insert(formula.end(), formula_.begin() + static_cast<std::ptrdiff_t>(from),
                           formula_.begin() + static_cast<std::ptrdiff_t>(end));
            from = end;
        };
        for (const std::size_t at : starts) {
            copy_to(at);
            if (formula_[at]) {
                text += "\\lt ";
                formula.insert(formula.end(), 4, true);
                from = at + 1;
            } else {
                text += '\\';
                formula.push_back(false);
            }
        }
        copy_to(text_.size());
        text_ = std::move(text);
        formula_ = std::move(formula);
    };
    // Most papers hold no "<" at all: nothing to read then.
    if (text_.find('<') == std::string::npos) return std::move(text_);
    for (int round = 0; round < kMaxRounds; ++round) {
        // Read as the paper reads it (formulas first, never markup) and as a
        // reader that knows no formulas does.
        std::string blanked = text_;
        for (std::size_t i = 0; i < blanked.size(); ++i)
            if (formula_[i] && blanked[i] != '\n' && blanked[i] != '\r') blanked[i] = 'x';
        std::set<std::size_t> starts;
        const std::size_t nodes = found_in(blanked, starts) + found_in(text_, starts);
        if (nodes == 0) return std::move(text_);
        if (starts.empty()) break;  // a node not where the parser said: the safe way below
        make_inert(starts);
    }
    std::set<std::size_t> every;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (candidate(i)) every.insert(i);
    make_inert(every);
    return std::move(text_);
}

}  // namespace kiv::convert::detail
