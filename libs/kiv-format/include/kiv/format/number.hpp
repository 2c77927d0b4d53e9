#pragma once
// Decimal numbers as the interface and the exports show them. The C library's
// printf follows the locale the program runs under (the toolkit sets it from
// the user's environment), so every fixed-point number goes through here.
#include <string>

namespace kiv::format {

// The exact binary value rounded to `decimals` places (nearest, ties to even),
// written with `separator` as the decimal mark. Not finite: as 0.
std::string format_decimal(double value, int decimals, char separator = '.');

}  // namespace kiv::format
