#pragma once
// The validator: the findings the studio shows while a paper is written.
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"

namespace kiv::lint {

// Every rule over the paper, in rule order and, within a rule, in question,
// option and block order; English and French messages both built. A pure
// function of the paper: never fails, never changes it. A paper without
// questions gives at most NO_TITLE then NO_QUESTION.
std::vector<format::Diagnostic> lint_paper(const format::Paper& paper);

// Question with the question's id; else Line with its source line when not 0;
// else Nowhere.
format::DiagnosticLocation question_location(const format::Question& question);

// Append a finding of that severity with copies of the two texts.
void push_error(std::vector<format::Diagnostic>& out, format::DiagnosticLocation location,
                std::string_view code, std::string_view en, std::string_view fr);
void push_warning(std::vector<format::Diagnostic>& out, format::DiagnosticLocation location,
                  std::string_view code, std::string_view en, std::string_view fr);

}  // namespace kiv::lint
