#pragma once
// The exam script (beats of the clock, departures from the window, keys, the
// leaving guard) and the loop that turns its messages into changes of the
// session, the notice, the screen and the review cursor.
#include <cstdint>
#include <optional>
#include <string_view>

#include "kiv/ui/task.hpp"
#include "state.hpp"

namespace kiv::player {

std::string_view exam_script();

// "tick:" then an unsigned 32-bit decimal number (an optional '+'); none otherwise.
std::optional<std::uint32_t> parse_tick(std::string_view message);

// Handles one message of the exam script as the screen shown now asks.
void handle_exam_message(const PlayerState& s, std::string_view message);

// Runs for the page's whole life; ends only when the page goes away.
ui::Task<void> exam_event_loop(PlayerState s);

}  // namespace kiv::player
