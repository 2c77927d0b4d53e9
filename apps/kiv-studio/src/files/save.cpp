#include "files/save.hpp"

#include <kiv/ui/eval.hpp>

namespace kiv::studio {

void alert_cannot_write() {
    ui::run_script("window.alert('The file could not be written there.');");
}

ui::Task<ui::SaveOutcome> offer_file(std::string name, std::vector<std::uint8_t> bytes) {
    const auto outcome = co_await ui::save_file(std::move(name), std::move(bytes));
    if (outcome == ui::SaveOutcome::Failed) alert_cannot_write();
    co_return outcome;
}

}  // namespace kiv::studio
