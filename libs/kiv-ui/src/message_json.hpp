#pragma once
// Reading and writing the page channel's JSON texts. Both give exactly what
// nlohmann's own parse (no callback, no exceptions) and compact dump (no
// ASCII escaping, invalid UTF-8 replaced) give; they only take a short cut
// for long texts that need no escaping, such as file bytes in Base64, which
// the general code would copy byte by byte.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kiv::ui::detail {

using Json = nlohmann::json;

// Texts at least this long are taken whole when they need no escaping.
inline constexpr std::size_t long_text = 1024;

// The value of a JSON text, or a discarded value when it is malformed.
[[nodiscard]] Json parse_message(std::string_view text);

// The compact JSON text of a value.
[[nodiscard]] std::string dump_message(const Json& value);
void append_message(const Json& value, std::string& out);

// The position of the quote that closes the text opened at `open`, or the
// end of the message.
[[nodiscard]] std::size_t text_end(std::string_view text, std::size_t open);

}  // namespace kiv::ui::detail
