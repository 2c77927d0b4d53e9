#pragma once
// Finding formulas in Markdown texts: $inline$ and $$display$$ LaTeX, with
// backslash escapes and code spans respected, and the texts of a paper that
// may hold them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::math {

struct MathSegment {
    enum class Kind : std::uint8_t { Plain, Formula };
    Kind kind = Kind::Plain;
    // Plain: the text as written. Formula: the bytes strictly between the
    // delimiters, untrimmed.
    std::string_view text;
    bool display = false;  // Formula written between "$$"
    bool operator==(const MathSegment&) const = default;
};

struct SplitMath {
    std::vector<MathSegment> segments;  // borrowed from the text, in text order
    std::size_t stray_dollars = 0;      // dollar signs that opened or closed nothing
};

// Never fails. Plain segments are never empty; an empty text gives no segment.
SplitMath split_math(std::string_view text);

bool has_math(const std::vector<MathSegment>& segments);

// A formula is its source bytes and its display flag: the same LaTeX inline and
// displayed are two formulas.
struct FormulaRef {
    std::string source;
    bool display = false;
    bool operator==(const FormulaRef&) const = default;
};

// The distinct formulas of the texts, in order of first appearance.
std::vector<FormulaRef> collect_formulas(const std::vector<std::string>& texts);

// What candidates see during the exam: the description, then per question its
// Text blocks and its option texts. Titles, rules, reviews and explanations
// are not among them.
std::vector<std::string> exam_texts(const format::Paper& paper);
// Every option's explanation, question by question, empty ones included.
std::vector<std::string> explanation_texts(const format::Paper& paper);

}  // namespace kiv::math
