/*
 * Supplies the steps around sealing: filtering the validator's findings, choosing the formulas for
 * the answer key, wording errors and summarising the result. All of it works on the values passed
 * in and keeps no state between calls.
 */
#include "kiv/publish/publish.hpp"

#include <algorithm>

#include "kiv/format/tokens.hpp"
#include "kiv/lint/lint.hpp"
#include "kiv/math/convert.hpp"
#include "kiv/math/split.hpp"

namespace kiv::publish {

namespace {

// Visitor with one overload per alternative of PublishError; an alternative added there needs its
// own overload here or std::visit will not compile.
struct ErrorText {
    std::string operator()(const ErrorCount& e) const {
        return "the paper has " + std::to_string(e.errors.size()) + " error(s): fix them before publishing";
    }
    std::string operator()(const Read& e) const { return "cannot read " + e.path + ": " + e.reason; }
    std::string operator()(const Crypto& e) const { return crypto::crypto_error_text(e.error); }
};

}  // namespace

std::string fmt_publish_error(const PublishError& error) {
    return std::visit(ErrorText{}, error);
}

std::vector<format::Diagnostic> lint_errors(const format::Paper& paper) {
    std::vector<format::Diagnostic> errors = lint::lint_paper(paper);
    // std::erase_if keeps the remaining elements in their relative order, which callers rely on
    // for the validator's order.
    std::erase_if(errors, [](const format::Diagnostic& d) { return d.severity != format::Severity::Error; });
    return errors;
}

std::vector<format::MediaEntry> answer_key_formula_entries(const format::Paper& paper) {
    const std::vector<math::FormulaRef> shown = math::collect_formulas(math::exam_texts(paper));
    format::FormulaTable kept = math::render_formulas(math::explanation_texts(paper));
    // Source and display flag must both match. With $x$ in the exam and $x$, $$x$$ and $y$ in the
    // explanations, $$x$$ and $y$ are kept if they convert.
    std::erase_if(kept, [&](const format::RenderedFormula& f) {
        return std::any_of(shown.begin(), shown.end(), [&](const math::FormulaRef& s) {
            return s.display == f.display && s.source == f.source;
        });
    });
    if (kept.empty()) return {};
    return {format::MediaEntry{"formulas.mathml", format::write_formula_table(kept)}};
}

// Title, question count and duration come from the paper and the rest from the package, with no
// check that they belong together, so pass the paper that was published. The end code itself is
// not copied, only whether there is one.
PublishSummary published_summary(const format::Paper& paper, const PublishedPackage& published) {
    return PublishSummary{
        .title = paper.title,
        .fingerprint = published.fingerprint,
        .opening_code = published.opening_code,
        .question_count = paper.questions.size(),
        .duration = paper.duration,
        .practice = published.practice,
        .has_end_code = published.end_code.has_value(),
    };
}

}  // namespace kiv::publish
