/*
 * Runs the class analysis and shares its result through two chained memos: the first reduces the
 * working state to whether the class is shown, the second computes from the correction or gives
 * null.
 */
#include "correct/class_analysis.hpp"

#include <vector>

#include <kiv/analysis/analysis.hpp>

namespace kiv::studio {

SharedAnalysis compute_class_analysis(const CorrectionSet& correction) {
    if (!correction.package || correction.copies.empty()) return nullptr;
    // Counted after the guard, so a correction without package or copies adds nothing.
    ++correction_work_counts().analyses;
    // Each view points into `correction.copies`, which has to stay unchanged until the analysis
    // returns.
    std::vector<analysis::CopyView> copies;
    copies.reserve(correction.copies.size());
    for (const auto& c : correction.copies) copies.push_back({&c.record, c.receipt});
    return std::make_shared<const AnalysedClass>(
        AnalysedClass{analysis::analyse_class(correction.package->paper, correction.package->package_id,
                                              copies, correction.decisions),
                      correction.package->paper});
}

bool view_shows_class(View view) {
    return view == View::Write || view == View::Correct;
}

ui::Memo<SharedAnalysis> use_class_analysis(ui::Signal<CorrectionSet> correction,
                                            ui::Signal<WorkState> work) {
    // The view alone, so that a keystroke (a change of the working state
    // that keeps the view) wakes nothing downstream.
    const auto shown = ui::use_memo([work] { return view_shows_class(work.get().view); });
    return ui::use_memo([correction, shown]() -> SharedAnalysis {
        // Copies that arrive while another view is shown are not analysed, since this test comes
        // first.
        if (!shown.get()) return nullptr;
        return compute_class_analysis(correction.get());
    });
}

CorrectionWorkCounts& correction_work_counts() {
    static CorrectionWorkCounts counts;
    return counts;
}

}  // namespace kiv::studio
