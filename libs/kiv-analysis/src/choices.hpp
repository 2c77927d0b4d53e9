#pragma once
// The distinct choices of a class on each question. Copies that chose the same
// set of options on a question share one number there, so the option counts are
// worked out once per distinct choice and the search for identical copies
// compares numbers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"
#include "kiv/grade/grade.hpp"

namespace kiv::analysis {

struct ClassChoices {
    std::vector<std::uint32_t> of;  // [copy * questions + q]: the choice's number on q
    // Per question, per distinct choice: which options it picks (one flag per
    // option, from `first_flag[q] + choice * options`).
    std::vector<std::size_t> first_flag;
    std::vector<std::uint8_t> picks_option;
    std::vector<std::uint32_t> distinct;  // per question
};

// `entries[i * questions + q]`: copy i's first answer to question q, or null
// (no answer is the same choice as an empty one). `picked`, in the same
// layout, holds the options each entry picks as grading found them; when it
// is empty, the option ids are looked up here.
ClassChoices class_choices(const format::Paper& paper, std::size_t copies,
                           std::span<const format::CopyAnswer* const> entries,
                           std::span<const grade::PickedOptions> picked = {});

}  // namespace kiv::analysis
