#pragma once
// The sample class as the start-up task opens it: the sample paper and its
// corrected class. Built by the tour (tour/), which replaces the placeholder
// in sample_class.cpp.
#include <optional>

#include <kiv/edit/draft.hpp>

#include "correct/intake.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct SampleClass {
    edit::Draft draft;
    CorrectionSet correction;
};

// None when it cannot be built.
std::optional<SampleClass> build_demo_class(Lang lang);

// 0: nothing to keep, 1: keep the older aside draft, 2: set the working
// paper aside after asking.
int aside_action(const edit::Draft& working, bool aside_exists);

}  // namespace kiv::studio
