#pragma once
// The first bytes of a sealed copy, shared by its writer and its reader (which
// live apart, so that a program that only seals links no opening of copies).
#include <cstdint>

namespace kiv::crypto::copy_layout {

inline constexpr std::uint8_t kMagic[4] = {'K', 'I', 'V', 'R'};
inline constexpr std::uint8_t kVersion = 1;

}  // namespace kiv::crypto::copy_layout
