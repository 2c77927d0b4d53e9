#include "kiv/format/number.hpp"

#include <charconv>
#include <cmath>

namespace kiv::format {

// std::to_chars ignores the locale and writes ".", replaced afterwards by the separator; 2.5 with
// no decimals gives "2".
std::string format_decimal(double value, int decimals, char separator) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[512];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    std::string out(buffer, end);
    for (char& c : out)
        if (c == '.') c = separator;
    return out;
}

}  // namespace kiv::format
