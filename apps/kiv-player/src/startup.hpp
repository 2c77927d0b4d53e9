#pragma once
// The first task of every page: the stored theme, whether files can be
// shared, an unfinished copy left on this device, the page address's query
// keys and the interface language, and (web pages) the paper it names.
#include "kiv/ui/task.hpp"
#include "state.hpp"

namespace kiv::player {

ui::Task<void> startup_task(PlayerState s);

}  // namespace kiv::player
