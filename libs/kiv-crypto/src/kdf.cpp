/*
 * Turns a passphrase or code into a field key with Argon2id, after checking the cost settings and
 * tidying the phrase. Sealing a phrase goes through check_passphrase, opening through
 * trim_passphrase; both trim alike, so the same phrase gives the same key.
 */
#include "kiv/crypto/kdf.hpp"

#include <argon2.h>

#include "kiv/format/text.hpp"

namespace kiv::crypto {

std::expected<KdfParams, CryptoError> check_kdf_params(const KdfParams& params) {
    const bool lanes_ok = params.lanes >= 1 && params.lanes <= kKdfMaxLanes;
    const bool iterations_ok = params.iterations >= 1 && params.iterations <= kKdfMaxIterations;
    // Tested only once the lane count is in range, which keeps the product small; a huge count
    // could otherwise wrap round to a low minimum.
    const bool memory_ok = lanes_ok && params.memory_kib >= kKdfMinMemoryPerLaneKib * params.lanes &&
                           params.memory_kib <= kKdfMaxMemoryKib;
    if (!lanes_ok || !iterations_ok || !memory_ok) return std::unexpected(CryptoError::bad_kdf_params());
    return params;
}

SecretBytes trim_passphrase(std::string_view phrase) { return SecretBytes(format::as_bytes(format::trim(phrase))); }

std::expected<SecretBytes, CryptoError> check_passphrase(std::string_view phrase) {
    const std::string_view trimmed = format::trim(phrase);
    if (format::char_count(trimmed) < kMinPassphraseChars) return std::unexpected(CryptoError::weak_passphrase());
    return SecretBytes(format::as_bytes(trimmed));
}

std::expected<FieldKey, CryptoError> derive_key(std::span<const std::uint8_t> secret, const Salt& salt,
                                                const KdfParams& params) {
    // Checked here too, since seal_identity leaves the check to this call.
    if (!check_kdf_params(params)) return std::unexpected(CryptoError::bad_kdf_params());
    FieldKey key;
    argon2_context ctx{};
    ctx.out = key.bytes().data();
    ctx.outlen = static_cast<std::uint32_t>(key.bytes().size());
    // Argon2 only reads the password; it is not wiped here (no clear flag).
    ctx.pwd = const_cast<std::uint8_t*>(secret.data());
    ctx.pwdlen = static_cast<std::uint32_t>(secret.size());
    ctx.salt = const_cast<std::uint8_t*>(salt.data());
    ctx.saltlen = static_cast<std::uint32_t>(salt.size());
    ctx.t_cost = params.iterations;
    ctx.m_cost = params.memory_kib;
    ctx.lanes = params.lanes;
    // The lane count changes the key, the thread count does not.
    ctx.threads = 1;  // the lanes are computed one after the other: the programs start no thread
    ctx.version = ARGON2_VERSION_13;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    // Every Argon2 failure ends here, so running out of memory is also reported as bad settings.
    if (argon2_ctx(&ctx, Argon2_id) != ARGON2_OK) return std::unexpected(CryptoError::bad_kdf_params());
    return key;
}

}  // namespace kiv::crypto
