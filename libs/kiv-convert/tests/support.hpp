#pragma once
// Small views of an import result that the reader tests compare.
#include <string>
#include <variant>
#include <vector>

#include "kiv/convert/import.hpp"

namespace kiv::convert::test {

inline std::vector<std::string> note_codes(const ImportResult& r) {
    std::vector<std::string> out;
    for (const auto& n : r.notes) out.push_back(n.code);
    return out;
}

inline std::vector<std::string> english_notes(const ImportResult& r) {
    std::vector<std::string> out;
    for (const auto& n : r.notes) out.push_back(n.en);
    return out;
}

// Right options as "x" and wrong as ".", e.g. ".x.." for the second of four.
inline std::string marks(const format::Question& q) {
    std::string out;
    for (const auto& o : q.options) out += o.correct ? 'x' : '.';
    return out;
}

inline std::string first_text(const format::Question& q) {
    for (const auto& b : q.blocks)
        if (const auto* t = std::get_if<format::TextBlock>(&b)) return t->text;
    return {};
}

inline std::uint32_t line_of(const format::Diagnostic& d) {
    if (const auto* l = std::get_if<format::AtLine>(&d.location)) return l->line;
    return 0xFFFFFFFF;
}

}  // namespace kiv::convert::test
