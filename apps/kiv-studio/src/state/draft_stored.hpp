#pragma once
// Where the autosave stands, for the status line.
#include <cstdint>

namespace kiv::studio {

enum class DraftStored : std::uint8_t {
    NotYet,  // nothing stored in this run (nothing changed since the start)
    Saved,   // the draft on screen is the one kept on this computer
    Failed,  // the last store failed: the draft on screen is not kept until one succeeds
};

}  // namespace kiv::studio
