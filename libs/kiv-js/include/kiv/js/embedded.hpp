#pragma once
// Files embedded in a library at build time (cmake/KivEmbed.cmake).
#include <cstdint>
#include <span>
#include <string_view>

namespace kiv::js {

struct EmbeddedFile {
    std::string_view name;  // the file's name without its folder
    std::span<const std::uint8_t> bytes;

    std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

}  // namespace kiv::js
