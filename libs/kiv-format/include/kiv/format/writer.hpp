#pragma once
// Writer of the .zuv.md paper text, in the one canonical layout that the
// reader reads back.
#include <string>

#include "kiv/format/paper.hpp"

namespace kiv::format {

// Never fails; the same paper always gives the same text, every line ending
// with "\n". Texts are written as stored, without escaping. Questions come out
// grouped: first those without theme, then those of each theme in theme order.
// A question whose theme id names no theme is still written, after the themes,
// under a theme heading of its own id; a theme id declared twice gets its
// questions once, under its first declaration.
std::string serialize_paper(const Paper& paper);

// Appends one question: an empty line, its heading, blocks, options, and its
// rule and review. Each line break of an explanation becomes a bare "  >"
// line; an explanation that starts with a line break loses it when read back,
// since the reader never starts one with a break.
void write_question(std::string& out, const Question& question);

// A float in its shortest form that reads back to the same value, without
// exponent: 0, 0.5, 2, -0.
std::string format_float(float value);

}  // namespace kiv::format
