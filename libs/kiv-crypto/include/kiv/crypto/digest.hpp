#pragma once
// SHA-256 of one byte string or of several taken one after the other.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace kiv::crypto {

inline constexpr std::size_t kSha256Bytes = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Bytes>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
// The parts back to back, nothing between them and no length prefixes.
Sha256Digest sha256_parts(std::initializer_list<std::span<const std::uint8_t>> parts);
Sha256Digest sha256_parts(std::span<const std::span<const std::uint8_t>> parts);

}  // namespace kiv::crypto
