#pragma once
// Moving the focus to content a handler or a task has just made: a request
// names the element, and an effect of the component serves it once the
// drawing that holds the element is on the page (a script sent earlier would
// run before the patch and find nothing, leaving the focus on the body).
#include <string>

#include <kiv/ui/signal.hpp>

namespace kiv::studio {

// The element id to focus after the next drawing; empty when none is asked.
using FocusRequest = ui::Signal<std::string>;

// Hook: the calling component's request and the effect that serves it.
FocusRequest use_focus_request();

}  // namespace kiv::studio
