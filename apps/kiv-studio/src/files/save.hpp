#pragma once
// Offering a file for saving through the save dialog (the page alerts when
// the file could not be written there), and the same alert for a file that
// could not even be built.
#include <cstdint>
#include <string>
#include <vector>

#include <kiv/ui/host.hpp>
#include <kiv/ui/task.hpp>

namespace kiv::studio {

// Saved only when the file was written.
ui::Task<ui::SaveOutcome> offer_file(std::string name, std::vector<std::uint8_t> bytes);

// The alert of a file that could not be written or built.
void alert_cannot_write();

}  // namespace kiv::studio
