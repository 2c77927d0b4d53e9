/*
 * HKDF with HMAC-SHA256 over libsodium: extract condenses key material into a fixed-size key, and
 * expand stretches that key into as many bytes as asked. The plain forms pass their single input
 * to the forms taking parts, which feed the pieces straight into the HMAC, so secret inputs need
 * not be joined in a temporary buffer.
 */
#include "kiv/crypto/hkdf.hpp"

#include <algorithm>
#include <array>

#include "sodium_init.hpp"

namespace kiv::crypto {

HkdfPrk hkdf_extract(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm) {
    return hkdf_extract_parts(salt, {ikm});
}

std::optional<SecretBytes> hkdf_expand(const HkdfPrk& prk, std::span<const std::uint8_t> info, std::size_t length) {
    return hkdf_expand_parts(prk, {info}, length);
}

HkdfPrk hkdf_extract_parts(std::span<const std::uint8_t> salt,
                           std::initializer_list<std::span<const std::uint8_t>> ikm_parts) {
    detail::ensure_sodium();
    static constexpr std::array<std::uint8_t, kHkdfPrkBytes> kZeroSalt{};
    // HKDF defines an absent salt as one hash length of zero bytes.
    if (salt.empty()) salt = kZeroSalt;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, salt.data(), salt.size());
    for (const auto& part : ikm_parts) crypto_auth_hmacsha256_update(&state, part.data(), part.size());
    HkdfPrk prk;
    crypto_auth_hmacsha256_final(&state, prk.bytes().data());
    secure_wipe(&state, sizeof state);
    return prk;
}

std::optional<SecretBytes> hkdf_expand_parts(const HkdfPrk& prk,
                                             std::initializer_list<std::span<const std::uint8_t>> info_parts,
                                             std::size_t length) {
    detail::ensure_sodium();
    // The block counter is a single byte starting at 1, so HKDF ends at 255 blocks of 32 bytes,
    // 8160 in all.
    if (length > kHkdfMaxOutputBytes) return std::nullopt;
    SecretBytes okm(length);
    SecretKey<crypto_auth_hmacsha256_BYTES, struct HkdfBlockTag> block;  // T(i)
    std::size_t done = 0;
    for (std::uint8_t i = 1; done < length; ++i) {
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, prk.bytes().data(), prk.bytes().size());
        // Each block after the first is chained to the one before it.
        if (i > 1) crypto_auth_hmacsha256_update(&state, block.bytes().data(), block.bytes().size());
        for (const auto& part : info_parts) crypto_auth_hmacsha256_update(&state, part.data(), part.size());
        crypto_auth_hmacsha256_update(&state, &i, 1);
        crypto_auth_hmacsha256_final(&state, block.bytes().data());
        secure_wipe(&state, sizeof state);
        // The last block may be cut: for 42 bytes the loop takes 32, then 10.
        const std::size_t take = std::min(block.bytes().size(), length - done);
        std::copy_n(block.bytes().begin(), take, okm.data() + done);
        done += take;
    }
    return okm;
}

}  // namespace kiv::crypto
