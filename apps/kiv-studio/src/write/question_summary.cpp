/*
 * Turns a question's text into a short summary and sorts a paper's findings by the question they
 * belong to. IssueOwners indexes the question headings by line once; findings_of and
 * concerns_question both decide through its owner method. whole_paper_findings works without that
 * index, but its line test picks the same line findings for which owner gives none. The index
 * holds pointers into the paper, so the paper's questions must stay in place while it is used.
 */
#include "write/question_summary.hpp"

#include <algorithm>

#include "kiv/format/text.hpp"

namespace kiv::studio {

namespace {

// Moves pos past the character read, white space or not: the caller's loop relies on this to
// advance and to know which bytes to copy. pos must be inside s.
bool is_space_at(std::string_view s, std::size_t& pos) {
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
        ++pos;
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
    return format::is_white_space(format::next_code_point(s, pos));
}

}  // namespace

// Reads only as far as the summary needs: the list draws it for every
// question at every keystroke, whatever the length of the statements.
std::string summarize_statement(const format::Question& question, std::size_t length) {
    std::string out;
    std::size_t count = 0;
    bool gap = false;  // white space seen since the last word character
    bool first_block = true;
    for (const auto& b : question.blocks) {
        const auto* t = std::get_if<format::TextBlock>(&b);
        if (!t) continue;
        if (!first_block) gap = true;  // the line feed that joins text blocks
        first_block = false;
        const std::string_view s = t->text;
        for (std::size_t pos = 0; pos < s.size();) {
            const std::size_t start = pos;
            if (is_space_at(s, pos)) {
                gap = true;
                continue;
            }
            // A pending gap costs one more character, for its space. With length 3, "ab cd" stops
            // at "c" (2 + 2 > 3) and gives "ab…"; with length 4 it gives "ab c…". Trailing white
            // space alone never causes a cut.
            const std::size_t needed = gap && !out.empty() ? 2 : 1;
            if (count + needed > length) {
                // Longer than the summary: cut, without white space before "…".
                return out + "…";
            }
            if (gap && !out.empty()) {
                out += ' ';
                ++count;
            }
            gap = false;
            out.append(s, start, pos - start);
            ++count;
        }
    }
    return out;
}

IssueOwners::IssueOwners(const format::Paper& paper) {
    for (const auto& q : paper.questions)
        if (q.source_line > 0) starts_.emplace_back(q.source_line, &q);
    // Stable: among equal lines the later question in paper order stays last.
    std::stable_sort(starts_.begin(), starts_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The view returned borrows from the finding or from the paper, not from this index.
std::optional<std::string_view> IssueOwners::owner(const format::Diagnostic& d) const {
    if (const auto* at = std::get_if<format::AtQuestion>(&d.location)) return at->id;
    const auto* at = std::get_if<format::AtLine>(&d.location);
    if (!at) return std::nullopt;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), std::uint64_t{at->line},
                               [](std::uint64_t line, const auto& s) { return line < s.first; });
    if (it == starts_.begin()) return std::nullopt;
    return std::prev(it)->second->id;
}

bool concerns_question(std::string_view id, const format::Paper& paper, const format::Diagnostic& d) {
    const auto owner = IssueOwners(paper).owner(d);
    return owner && *owner == id;
}

std::string ListKeys::next(std::string_view id) {
    // The map keeps a view of id, so its characters must outlive this object. Counting starts at
    // 1, so a third "q1" gives "q1|3".
    const auto [it, fresh] = seen_.try_emplace(id, 1);
    if (fresh) return std::string(id);
    return std::string(id) + "|" + std::to_string(++it->second);
}

QuestionStatus status_of(std::span<const format::Diagnostic* const> findings) {
    QuestionStatus s = QuestionStatus::Ok;
    for (const auto* d : findings) {
        // Nothing outranks an error, so the search ends here; after a warning it goes on, as an
        // error may follow.
        if (d->severity == format::Severity::Error) return QuestionStatus::Error;
        if (d->severity == format::Severity::Warning) s = QuestionStatus::Warning;
    }
    return s;
}

std::vector<format::Diagnostic> findings_of(std::string_view id, const IssueOwners& owners,
                                            std::span<const format::Diagnostic> all) {
    std::vector<format::Diagnostic> out;
    for (const auto& d : all) {
        const auto owner = owners.owner(d);
        if (owner && *owner == id) out.push_back(d);
    }
    return out;
}

std::vector<format::Diagnostic> whole_paper_findings(const format::Paper& paper,
                                                     std::span<const format::Diagnostic> all) {
    std::uint64_t first_heading = 0;
    for (const auto& q : paper.questions)
        if (q.source_line > 0 && (first_heading == 0 || q.source_line < first_heading))
            first_heading = q.source_line;
    std::vector<format::Diagnostic> out;
    for (const auto& d : all) {
        bool keep = false;
        if (const auto* line = std::get_if<format::AtLine>(&d.location))
            keep = first_heading == 0 || line->line < first_heading;
        else if (const auto* q = std::get_if<format::AtQuestion>(&d.location))
            keep = format::question_by_id(paper, q->id) == nullptr;
        else
            keep = true;  // the paper as a whole, or a theme
        if (keep) out.push_back(d);
    }
    return out;
}

}  // namespace kiv::studio
