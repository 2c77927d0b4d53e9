#pragma once
// The player's screens, in their order of appearance.
#include <cstdint>

namespace kiv::player {

enum class Screen : std::uint8_t {
    Welcome = 0,
    OpenForm = 1,
    Intro = 2,
    Exam = 3,
    HandInConfirm = 4,
    CopyFinished = 5,
    Review = 6,
};

}  // namespace kiv::player
