#pragma once
// Full Unicode lower case, through the ASCII mapping when the text is ASCII
// only: there both give the same bytes, and most option texts are ASCII.
#include <algorithm>
#include <string>
#include <string_view>

#include "kiv/format/text.hpp"

namespace kiv::lint {

inline bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline std::string lower_text(std::string_view text) {
    return is_ascii(text) ? format::ascii_lower(text) : format::to_lower(text);
}

}  // namespace kiv::lint
