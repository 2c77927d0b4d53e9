/*
 * Gives the embedded prompts as text views over their bytes, without copying; the length comes
 * from the span, so no closing zero byte is needed.
 */
#include "files/prompts.hpp"

#include <cstdint>
#include <span>

namespace kiv::studio {

namespace embedded {
std::span<const std::uint8_t> prompt_en();
std::span<const std::uint8_t> prompt_fr();
}  // namespace embedded

namespace {
std::string_view as_text(std::span<const std::uint8_t> s) {
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}
}  // namespace

std::string_view prompt_english() {
    return as_text(embedded::prompt_en());
}
std::string_view prompt_french() {
    return as_text(embedded::prompt_fr());
}

}  // namespace kiv::studio
