#pragma once
#include <string>

namespace kiv::ui::detail {
// 32 hexadecimal digits from the operating system's random source.
std::string random_token();
}  // namespace kiv::ui::detail
