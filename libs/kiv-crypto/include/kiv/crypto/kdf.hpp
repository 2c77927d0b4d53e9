#pragma once
// Key derivation from a pass phrase or a code: Argon2id (RFC 9106, version 0x13)
// with settings that travel inside each file, and the pass-phrase rule.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/secret.hpp"

namespace kiv::crypto {

// Argon2id settings, in their file order (each a little-endian u32).
struct KdfParams {
    std::uint32_t memory_kib = 0;
    std::uint32_t iterations = 0;
    std::uint32_t lanes = 0;
    bool operator==(const KdfParams&) const = default;
};

inline constexpr std::uint32_t kKdfMaxLanes = 4;
inline constexpr std::uint32_t kKdfMaxIterations = 16;
inline constexpr std::uint32_t kKdfMinMemoryPerLaneKib = 8;
inline constexpr std::uint32_t kKdfMaxMemoryKib = 1048576;  // 1 GiB

// What the studio writes; readers accept anything within the bounds.
inline constexpr KdfParams kIdentityKdf{65536, 3, 1};
inline constexpr KdfParams kPackageKdf{19456, 2, 1};
// The cheapest settings the bounds allow (tests).
inline constexpr KdfParams kSmallestKdf{8, 1, 1};

inline constexpr std::size_t kSaltBytes = 16;
using Salt = std::array<std::uint8_t, kSaltBytes>;

// A 32-byte key for one sealed field (XChaCha20-Poly1305).
inline constexpr std::size_t kFieldKeyBytes = 32;
using FieldKey = SecretKey<kFieldKeyBytes, struct FieldKeyTag>;

// Lanes 1 to 4, iterations 1 to 16, memory from 8 x lanes to 1048576 KiB;
// else BadKdfParams.
[[nodiscard]] std::expected<KdfParams, CryptoError> check_kdf_params(const KdfParams& params);

// The phrase without Unicode white space at both ends; WeakPassphrase when fewer
// than 12 characters (scalar values) remain. Used only when a phrase is chosen.
[[nodiscard]] std::expected<SecretBytes, CryptoError> check_passphrase(std::string_view phrase);
// The same trimming without the length rule, for a phrase typed to open a file.
SecretBytes trim_passphrase(std::string_view phrase);

// Argon2id of the secret with the salt: BadKdfParams when the settings are out
// of bounds (checked before anything is derived) or refused by Argon2id.
[[nodiscard]] std::expected<FieldKey, CryptoError> derive_key(std::span<const std::uint8_t> secret, const Salt& salt,
                                                              const KdfParams& params);

}  // namespace kiv::crypto
