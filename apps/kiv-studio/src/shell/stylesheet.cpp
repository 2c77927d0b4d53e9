/*
 * Presents the embedded stylesheet bytes as text: the returned view points at them and copies
 * nothing.
 */
#include "shell/stylesheet.hpp"

#include <cstdint>
#include <span>

namespace kiv::studio {

namespace embedded {
std::span<const std::uint8_t> studio_css();
}  // namespace embedded

std::string_view studio_stylesheet() {
    const auto css = embedded::studio_css();
    return {reinterpret_cast<const char*>(css.data()), css.size()};
}

}  // namespace kiv::studio
