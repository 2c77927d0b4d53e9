/*
 * Keeps a requested element id in a signal and hands it to a page script that focuses the element.
 */
#include "shell/focus.hpp"

#include <kiv/ui/eval.hpp>
#include <kiv/ui/runtime.hpp>

namespace kiv::studio {

FocusRequest use_focus_request() {
    auto request = ui::use_signal(std::string());
    ui::use_effect([request] {
        const std::string id = request.get();
        if (id.empty()) return;
        // Cleared so that a request is served once.
        request.set(std::string());
        ui::Eval e =
            ui::eval("const el = document.getElementById(await kiv.recv()); if (el) el.focus(); return 0;");
        e.send(id);
    });
    return request;
}

}  // namespace kiv::studio
