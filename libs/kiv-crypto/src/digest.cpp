/*
 * Computes SHA-256 with libsodium; the overloads for one buffer and for a list both end in the
 * span version, which makes sure the library is initialised first.
 */
#include "kiv/crypto/digest.hpp"

#include "sodium_init.hpp"

namespace kiv::crypto {

Sha256Digest sha256(std::span<const std::uint8_t> bytes) { return sha256_parts({bytes}); }

Sha256Digest sha256_parts(std::initializer_list<std::span<const std::uint8_t>> parts) {
    return sha256_parts(std::span<const std::span<const std::uint8_t>>(parts.begin(), parts.size()));
}

Sha256Digest sha256_parts(std::span<const std::span<const std::uint8_t>> parts) {
    detail::ensure_sodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // Parts are joined without separators: "ab", "c" hashes like "abc".
    for (const auto& part : parts) crypto_hash_sha256_update(&state, part.data(), part.size());
    Sha256Digest out{};
    crypto_hash_sha256_final(&state, out.data());
    return out;
}

}  // namespace kiv::crypto
