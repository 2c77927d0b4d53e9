#pragma once
// HPKE base mode, single-shot (RFC 9180), with the one suite the system uses:
// DHKEM(X25519, HKDF-SHA256), HKDF-SHA256, ChaCha20-Poly1305.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kiv/crypto/keys.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/crypto/secret.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kHpkeEncBytes = 32;      // the encapsulated key: an X25519 public key
inline constexpr std::size_t kHpkeTagBytes = 16;      // ChaCha20-Poly1305
inline constexpr std::size_t kHpkeIkmBytes = 32;      // drawn for the ephemeral key pair
inline constexpr std::size_t kX25519SharedBytes = 32;

using HpkeEnc = std::array<std::uint8_t, kHpkeEncBytes>;
using X25519Shared = SecretKey<kX25519SharedBytes, struct X25519SharedTag>;

struct HpkeKeyPair {
    SealSecretKey secret;
    SealPublicKey public_key;
};

struct HpkeSealed {
    HpkeEnc enc{};
    std::vector<std::uint8_t> ciphertext;  // plaintext length + 16
};

// X25519 (RFC 7748); none when the result is all zeros (a public key of small order).
[[nodiscard]] std::optional<X25519Shared> x25519(const SealSecretKey& secret, const SealPublicKey& peer);
SealPublicKey x25519_public_key(const SealSecretKey& secret);

// DeriveKeyPair of the KEM (section 7.1.3): any input gives a valid key pair.
HpkeKeyPair hpke_derive_key_pair(std::span<const std::uint8_t> ikm);

// Draws 32 bytes from `random` as the input of the ephemeral key pair. None
// when the recipient key is of small order.
[[nodiscard]] std::optional<HpkeSealed> hpke_seal(const SealPublicKey& recipient, std::span<const std::uint8_t> info,
                                                  std::span<const std::uint8_t> aad,
                                                  std::span<const std::uint8_t> plaintext, RandomSource& random);

// None for any failure: a wrong key, other info or associated data, an altered byte.
[[nodiscard]] std::optional<SecretBytes> hpke_open(const HpkeEnc& enc, const SealSecretKey& recipient,
                                                   std::span<const std::uint8_t> info,
                                                   std::span<const std::uint8_t> aad,
                                                   std::span<const std::uint8_t> ciphertext);

}  // namespace kiv::crypto
