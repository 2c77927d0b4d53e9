/*
 * Encodes a file's bytes as Base64 for the player's save dialog and returns its outcome, and shows
 * the page's write-failure alert.
 */
#include "files/save.hpp"

#include <kiv/format/base64.hpp>
#include <kiv/player/storage.hpp>
#include <kiv/ui/eval.hpp>

namespace kiv::studio {

void alert_cannot_write() {
    ui::run_script("window.alert('The file could not be written there.');");
}

ui::Task<ui::SaveOutcome> offer_file(std::string name, std::vector<std::uint8_t> bytes) {
    co_return co_await player::save_file_as(std::move(name), format::base64_encode(bytes));
}

}  // namespace kiv::studio
