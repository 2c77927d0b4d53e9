#pragma once
// The MIME type a media file is shown under, from its extension.
#include <string_view>

namespace kiv::studio {

std::string_view mime_type_of(std::string_view file_name);

}  // namespace kiv::studio
