#pragma once
// Ed25519 signatures (RFC 8032). Verification is the strict form: a public key
// or an R of small order, a non-canonical S and a key that is no valid point
// are all refused.
#include <cstdint>
#include <expected>
#include <span>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/keys.hpp"

namespace kiv::crypto {

struct TeacherIdentity;

// Deterministic signature of the message with the identity's signing key.
Signature sign_bytes(const TeacherIdentity& identity, std::span<const std::uint8_t> message);

// Success, or BadSignature for any refusal.
[[nodiscard]] std::expected<void, CryptoError> verify_signature(const SignPublicKey& key,
                                                                std::span<const std::uint8_t> message,
                                                                std::span<const std::uint8_t, kSignatureBytes> signature);

}  // namespace kiv::crypto
