#pragma once
// Offering a file for saving: the host's save dialog, and the page's alert
// when the file could not be written there.
#include <cstdint>
#include <string>
#include <vector>

#include <kiv/ui/host.hpp>
#include <kiv/ui/task.hpp>

namespace kiv::studio {

inline constexpr const char* CANNOT_WRITE_TEXT = "The file could not be written there.";

// Saved, Cancelled or Failed (after the alert).
ui::Task<ui::SaveOutcome> offer_file(std::string name, std::vector<std::uint8_t> bytes);

// The alert of a file that could not be written or built.
void alert_cannot_write();

}  // namespace kiv::studio
