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

std::string page_document(const PageOptions& options);
std::string_view page_script();

}  // namespace kiv::ui
