#include "kiv/crypto/signing.hpp"

#include "kiv/crypto/identity.hpp"
#include "sodium_init.hpp"

namespace kiv::crypto {

Signature sign_bytes(const TeacherIdentity& identity, std::span<const std::uint8_t> message) {
    detail::ensure_sodium();
    Signature sig{};
    if (crypto_sign_ed25519_detached(sig.data(), nullptr, message.data(), message.size(),
                                     identity.signing_key.bytes().data()) != 0)
        std::abort();  // cannot happen with a key expanded by identity_from_secrets
    return sig;
}

std::expected<void, CryptoError> verify_signature(const SignPublicKey& key, std::span<const std::uint8_t> message,
                                                  std::span<const std::uint8_t, kSignatureBytes> signature) {
    detail::ensure_sodium();
    // libsodium (built without ED25519_COMPAT) verifies strictly: it refuses a
    // non-canonical S, an R or a public key of small order, a public key that is
    // not canonical or not on the curve, and compares the recomputed R byte for byte.
    if (crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(), key.bytes.data()) != 0)
        return std::unexpected(CryptoError::bad_signature());
    return {};
}

}  // namespace kiv::crypto
