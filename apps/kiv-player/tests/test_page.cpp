#include <glib.h>

#include "test_page.hpp"

namespace kiv::ui::testing {
// Runs the main loop until nothing is left to do (tasks, timers due now).
void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}
}  // namespace kiv::ui::testing
