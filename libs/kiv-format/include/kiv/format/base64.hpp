#pragma once
// Standard Base64 (RFC 4648 section 4) with '=' padding on output, and a
// reader that tolerates white space around the text and any run of trailing
// '=', but nothing between the characters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::format {

// Never fails; no line breaks; an empty input gives an empty text.
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);

// Trims Unicode white space at both ends and drops every trailing '='; any
// other character outside the alphabet fails the whole decoding (no partial
// bytes). Leftover bits of the last group are dropped unchecked.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace kiv::ui
