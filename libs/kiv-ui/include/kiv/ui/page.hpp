#pragma once
// The document both hosts load: an empty page with the mount element and the
// page runtime (web/page/, bundled at build time) inline.
#include <string>
#include <string_view>

namespace kiv::ui {

struct PageOptions {
    std::string title;
    std::string lang = "en";
    std::string mount_id = "main";  // id of the element the root is mounted in
};

// Where the page is shown; each host's page policy differs only as follows.
struct PagePolicy {
    // The test host's page reaches its WebSocket on this origin
    // ("ws://127.0.0.1:<port>"); the window's page talks through the web
    // view's message handler and needs none.
    std::string socket;
    // The test host runs the program's scripts through the page's function
    // constructor; the window evaluates them itself, outside the policy.
    bool page_evaluates = false;
};

// The page's Content-Security-Policy: nothing from any other host; scripts
// only the runtime inlined in the document (by its hash); pictures, sounds,
// films and the page's own requests only from its own origin (the registered
// media and the file hand-over); no frames, plug-ins, workers, fonts or form
// targets. Styles inline: the program draws its stylesheets as style
// elements and sets widths and positions as style attributes.
std::string page_policy(const PagePolicy& host);

// The document, its policy at the head's start (before any script).
std::string page_document(const PageOptions& options, const PagePolicy& host);
std::string_view page_script();

}  // namespace kiv::ui
