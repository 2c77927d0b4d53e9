#pragma once
// The fixed-size keys of a teacher identity, each its own type: the Ed25519 and
// X25519 public keys are both 32 bytes and never convert into each other.
#include <array>
#include <cstddef>
#include <cstdint>

#include "kiv/crypto/secret.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kSignPublicKeyBytes = 32;
inline constexpr std::size_t kSignSeedBytes = 32;
inline constexpr std::size_t kSignSecretKeyBytes = 64;  // libsodium's expanded form: seed, then public key
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kSealPublicKeyBytes = 32;
inline constexpr std::size_t kSealSecretKeyBytes = 32;

// Ed25519 public key (RFC 8032).
struct SignPublicKey {
    std::array<std::uint8_t, kSignPublicKeyBytes> bytes{};
    bool operator==(const SignPublicKey&) const = default;
};

// X25519 public key (RFC 7748): the teacher's seal key, an HPKE recipient key.
struct SealPublicKey {
    std::array<std::uint8_t, kSealPublicKeyBytes> bytes{};
    bool operator==(const SealPublicKey&) const = default;
};

using SignSeed = SecretKey<kSignSeedBytes, struct SignSeedTag>;
using SignSecretKey = SecretKey<kSignSecretKeyBytes, struct SignSecretKeyTag>;
using SealSecretKey = SecretKey<kSealSecretKeyBytes, struct SealSecretKeyTag>;

using Signature = std::array<std::uint8_t, kSignatureBytes>;

}  // namespace kiv::crypto
