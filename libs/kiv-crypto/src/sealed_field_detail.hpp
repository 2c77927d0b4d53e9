#pragma once
// Sealing a field where it will be stored, so that a large bundle is encrypted
// once in place instead of being copied into a second buffer.
#include <cstdint>
#include <expected>
#include <span>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/kdf.hpp"
#include "kiv/crypto/random.hpp"

namespace kiv::crypto::detail {

// `field` is nonce space (24), the plaintext, then tag space (16); on return it
// holds the sealed field. Draws the nonce from `random`.
[[nodiscard]] std::expected<void, CryptoError> seal_field_in_place(const FieldKey& key, std::span<std::uint8_t> field,
                                                                   std::span<const std::uint8_t> ad,
                                                                   RandomSource& random);

// The reverse: the plaintext is decrypted over the ciphertext and returned as
// the part of `field` that holds it. The tag is checked first; on any failure
// (WrongSecret, as open_field) libsodium zeroes the text part.
[[nodiscard]] std::expected<std::span<std::uint8_t>, CryptoError> open_field_in_place(
    const FieldKey& key, std::span<std::uint8_t> field, std::span<const std::uint8_t> ad);

}  // namespace kiv::crypto::detail
