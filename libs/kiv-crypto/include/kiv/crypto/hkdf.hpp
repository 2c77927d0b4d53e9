#pragma once
// HKDF with HMAC-SHA256 (RFC 5869), on libsodium's HMAC.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "kiv/crypto/secret.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kHkdfPrkBytes = 32;
inline constexpr std::size_t kHkdfMaxOutputBytes = 255 * 32;
using HkdfPrk = SecretKey<kHkdfPrkBytes, struct HkdfPrkTag>;

// An empty salt stands for 32 zero bytes, as the RFC says.
HkdfPrk hkdf_extract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm);

// None when more than 255 x 32 bytes are asked for.
[[nodiscard]] std::optional<SecretBytes> hkdf_expand(const HkdfPrk& prk, std::span<const std::uint8_t> info,
                                                     std::size_t length);

// The same with the input keying material, or the info, given as parts taken one
// after the other (HPKE's labelled forms), so that no secret is concatenated.
HkdfPrk hkdf_extract_parts(std::span<const std::uint8_t> salt,
                           std::initializer_list<std::span<const std::uint8_t>> ikm_parts);
[[nodiscard]] std::optional<SecretBytes> hkdf_expand_parts(
    const HkdfPrk& prk, std::initializer_list<std::span<const std::uint8_t>> info_parts, std::size_t length);

}  // namespace kiv::crypto
