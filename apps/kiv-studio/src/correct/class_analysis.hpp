#pragma once
// The class analysis as the studio shares it: one result for the Correct
// view's report and the editor's class results, computed once per change of
// the correction and only while one of those views is shown (the other views
// never pay for a class they do not show).
#include <cstddef>
#include <memory>

#include <kiv/ui/runtime.hpp>
#include <kiv/ui/signal.hpp>

#include "correct/intake.hpp"
#include "state/work_state.hpp"
#include "write/class_figures.hpp"

namespace kiv::studio {

// Shared, never changed once made: handing it to a view copies a pointer, and
// two results compare equal only when they are the same computation.
using SharedAnalysis = std::shared_ptr<const AnalysedClass>;

// The analysis of the open class beside its package's paper, while the
// correction holds a package and at least one copy; none otherwise.
SharedAnalysis compute_class_analysis(const CorrectionSet& correction);

// Whether the view shows the class (the report, or the editor's results).
bool view_shows_class(View view);

// The root's memo of the analysis: recomputed when the correction changes
// while a view shows the class, or when such a view is chosen; none while
// another view is shown.
ui::Memo<SharedAnalysis> use_class_analysis(ui::Signal<CorrectionSet> correction, ui::Signal<WorkState> work);

// How often the heavy work of the correction ran on the window's thread
// (analyses computed, class reports drawn): counted so that tests and
// benchmarks can check that one drop of many files costs one of each.
struct CorrectionWorkCounts {
    std::size_t analyses = 0;
    std::size_t reports = 0;
};
CorrectionWorkCounts& correction_work_counts();

}  // namespace kiv::studio
