#pragma once
// One field sealed with XChaCha20-Poly1305: nonce (24) | ciphertext | tag (16).
// The associated data is never stored; each file format says what it is.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/kdf.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/crypto/secret.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kFieldNonceBytes = 24;
inline constexpr std::size_t kFieldTagBytes = 16;
inline constexpr std::size_t kSealedFieldOverhead = kFieldNonceBytes + kFieldTagBytes;  // 40

// Draws the 24-byte nonce from `random`. Malformed "plaintext too long" past the
// cipher's limit.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CryptoError> seal_field(
    const FieldKey& key, std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> ad,
    RandomSource& random);

// Malformed "encrypted field too short" under 24 bytes; any failure of the
// decryption (wrong key, other associated data, an altered byte) is WrongSecret.
[[nodiscard]] std::expected<SecretBytes, CryptoError> open_field(const FieldKey& key,
                                                                 std::span<const std::uint8_t> field,
                                                                 std::span<const std::uint8_t> ad);

}  // namespace kiv::crypto
