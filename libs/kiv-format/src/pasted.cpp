#include "kiv/format/pasted.hpp"

#include <vector>

#include "kiv/format/text.hpp"

namespace kiv::format {

namespace {

struct Line {
    std::size_t start;
    std::string_view text;  // without its "\n"
};

std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({start, text.substr(start)});
            return lines;
        }
        lines.push_back({start, text.substr(start, nl - start)});
        start = nl + 1;
    }
}

// Only white space at the end is forgiven: a "---\r" counts, an indented one does not.
bool is_dash_line(std::string_view line) {
    return trim_end(line) == "---";
}

// The run of backquotes or tildes that opens a fence, or empty when the line
// does not open one (fewer than three, or both characters mixed).
std::string_view fence_marker(std::string_view line) {
    std::size_t n = 0;
    bool backquote = false;
    bool tilde = false;
    while (n < line.size() && (line[n] == '`' || line[n] == '~')) {
        (line[n] == '`' ? backquote : tilde) = true;
        ++n;
    }
    if (n < 3 || (backquote && tilde)) return {};
    return line.substr(0, n);
}

}  // namespace

std::optional<std::string_view> extract_pasted_paper(std::string_view text) {
    const std::vector<Line> lines = split_lines(text);
    std::size_t open = 0;
    while (open < lines.size() && !is_dash_line(lines[open].text)) ++open;
    if (open == lines.size()) return std::nullopt;
    std::size_t later = open + 1;
    while (later < lines.size() && !is_dash_line(lines[later].text)) ++later;
    if (later == lines.size()) return std::nullopt;

    const std::size_t start = lines[open].start;
    std::size_t end = text.size();
    std::string_view above;
    for (std::size_t i = open; i > 0; --i) {
        above = trim(lines[i - 1].text);
        if (!above.empty()) break;
    }
    const std::string_view marker = fence_marker(above);
    if (!marker.empty()) {
        for (std::size_t i = lines.size(); i > open + 1; --i) {
            if (trim(lines[i - 1].text) == marker) {
                end = lines[i - 1].start;
                break;
            }
        }
    }
    return text.substr(start, end - start);
}

}  // namespace kiv::format
