#pragma once
// The paper as candidates receive it: nothing that gives the answers away.
#include "kiv/format/paper.hpp"

namespace kiv::format {

// A copy without author notes, theme notes, rules, explanations and correct
// flags; every question announces its expected answer count (even when the
// paper hides counts from candidates). Courses, reviews, blocks, option texts
// and ids, and every header field stay. The given paper is not changed.
Paper candidate_copy(const Paper& paper);

}  // namespace kiv::format
