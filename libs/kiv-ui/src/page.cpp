#include "kiv/ui/page.hpp"

#include "kiv/ui/node.hpp"

#include <cstdint>
#include <span>

namespace kiv::ui {

namespace embedded {
std::span<const std::uint8_t> page_bundle();  // generated at build time
}

std::string_view page_script() {
    const auto bytes = embedded::page_bundle();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string page_document(const PageOptions& o) {
    std::string out = "<!doctype html><html lang=\"";
    append_escaped_html(out, o.lang);
    out += "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, "
           "initial-scale=1\"><title>";
    append_escaped_html(out, o.title);
    out += "</title></head><body><div id=\"";
    append_escaped_html(out, o.mount_id);
    out += "\" data-kiv-mount></div><script>";
    // esbuild writes "</script" inside strings escaped, so the bundle
    // cannot end this element early.
    out += page_script();
    out += "</script></body></html>";
    return out;
}

}  // namespace kiv::ui
