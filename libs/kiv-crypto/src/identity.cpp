/*
 * Makes a teacher's two key pairs, Ed25519 for signing and X25519 for sealing, and keeps them in a
 * file locked by a passphrase. New and reopened identities both pass through
 * identity_from_secrets, which computes the public keys from the secrets. The file is a plain
 * header, which read_identity_file parses without the passphrase, followed by one sealed field
 * with both secrets. The header is also the associated data of that field, so writer and reader
 * must agree on its exact bytes.
 */
#include "kiv/crypto/identity.hpp"

#include <algorithm>

#include "binary_errors.hpp"
#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/crypto/sealed_field.hpp"
#include "kiv/format/try.hpp"
#include "magic.hpp"
#include "sodium_init.hpp"

namespace kiv::crypto {

namespace {

using detail::framed;
using format::BinaryReader;
using format::BinaryWriter;

constexpr const auto& kMagic = detail::kIdentityMagic;
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kSecretsBytes = kSignSeedBytes + kSealSecretKeyBytes;  // 64, sealed into 104

void put_kdf_params(BinaryWriter& out, const KdfParams& p) {
    out.put_u32(p.memory_kib).put_u32(p.iterations).put_u32(p.lanes);
}

}  // namespace

// The seed is kept beside the signing key expanded from it because seal_identity stores the seed,
// from which open_identity rebuilds everything else.
TeacherIdentity identity_from_secrets(const SignSeed& signing_seed, const SealSecretKey& seal_secret) {
    detail::ensure_sodium();
    TeacherIdentity id;
    crypto_sign_ed25519_seed_keypair(id.signing_public_key.bytes.data(), id.signing_key.bytes().data(),
                                     signing_seed.bytes().data());
    id.signing_seed = signing_seed;
    id.seal_secret = seal_secret;
    id.seal_public_key = x25519_public_key(seal_secret);
    return id;
}

// The two secrets come from separate random draws, the sealing one through HPKE's key derivation.
// Only seal.secret is passed on, as its public half is computed again from it.
TeacherIdentity generate_identity(RandomSource& random) {
    SignSeed seed;
    random.fill(seed.bytes());
    SecretKey<kHpkeIkmBytes, struct SealIkmTag> ikm;
    random.fill(ikm.bytes());
    const HpkeKeyPair seal = hpke_derive_key_pair(ikm.bytes());
    return identity_from_secrets(seed, seal.secret);
}

std::expected<std::vector<std::uint8_t>, CryptoError> seal_identity(const TeacherIdentity& identity,
                                                                    std::string_view passphrase,
                                                                    const KdfParams& params) {
    const SecretBytes phrase = KIV_TRY(check_passphrase(passphrase));
    Salt salt{};
    os_random().fill(salt);

    BinaryWriter out;
    out.reserve(kIdentityFileBytes);
    out.put_bytes(kMagic).put_u8(kVersion);
    out.put_bytes(identity.signing_public_key.bytes).put_bytes(identity.seal_public_key.bytes);
    put_kdf_params(out, params);
    out.put_bytes(salt);

    // The settings are first checked here, by the derivation itself.
    const FieldKey key = KIV_TRY(derive_key(phrase.span(), salt, params));
    SecretBytes secrets(kSecretsBytes);
    std::copy(identity.signing_seed.bytes().begin(), identity.signing_seed.bytes().end(), secrets.data());
    std::copy(identity.seal_secret.bytes().begin(), identity.seal_secret.bytes().end(),
              secrets.data() + kSignSeedBytes);
    // At this point `out` holds 4 magic, 1 version, 64 public key, 12 settings and 16 salt bytes:
    // 97 in all, bound to the secrets as associated data. A new header field must be written
    // before this line; the length prefix added below stays outside.
    const auto sealed = KIV_TRY(seal_field(key, secrets.span(), out.bytes(), os_random()));
    out.put_str(format::ByteView(sealed));
    return std::move(out).take();
}

std::expected<IdentityFile, CryptoError> read_identity_file(std::span<const std::uint8_t> file) {
    if (!detail::has_magic(file, kMagic)) return std::unexpected(CryptoError::wrong_kind());
    BinaryReader in(file);
    KIV_TRY(framed(in.take_bytes(sizeof kMagic)));
    const std::uint8_t version = KIV_TRY(framed(in.take_u8()));
    if (version != kVersion) return std::unexpected(CryptoError::unsupported_version(version));
    IdentityFile id;
    id.signing_public_key.bytes = KIV_TRY(framed(in.take_array32()));
    id.seal_public_key.bytes = KIV_TRY(framed(in.take_array32()));
    id.kdf_params.memory_kib = KIV_TRY(framed(in.take_u32()));
    id.kdf_params.iterations = KIV_TRY(framed(in.take_u32()));
    id.kdf_params.lanes = KIV_TRY(framed(in.take_u32()));
    // Settings come from the file, so their bounds are checked before a derivation can spend
    // memory or time on them.
    KIV_TRY(check_kdf_params(id.kdf_params));
    id.salt = KIV_TRY(framed(in.take_array16()));
    // Must be taken after the salt and before the sealed field's length is read: open_identity
    // passes exactly these bytes as associated data.
    id.header_length = in.position();
    id.sealed_secrets = KIV_TRY(framed(in.take_len_bytes()));
    KIV_TRY(framed(in.expect_end()));
    return id;
}

std::expected<TeacherIdentity, CryptoError> open_identity(std::span<const std::uint8_t> file,
                                                          std::string_view passphrase) {
    const IdentityFile id = KIV_TRY(read_identity_file(file));
    // Trimmed as in seal_identity, but with no minimum length: a short phrase simply fails to open
    // the field.
    const SecretBytes phrase = trim_passphrase(passphrase);
    const FieldKey key = KIV_TRY(derive_key(phrase.span(), id.salt, id.kdf_params));
    const SecretBytes secrets = KIV_TRY(open_field(key, id.sealed_secrets, file.first(id.header_length)));
    if (secrets.size() != kSecretsBytes) return std::unexpected(CryptoError::malformed("identity secrets"));
    SignSeed seed;
    std::copy_n(secrets.data(), kSignSeedBytes, seed.bytes().begin());
    SealSecretKey seal;
    std::copy_n(secrets.data() + kSignSeedBytes, kSealSecretKeyBytes, seal.bytes().begin());
    TeacherIdentity identity = identity_from_secrets(seed, seal);
    // The header's keys must be those the secrets yield, or the identity would show keys it cannot
    // sign or open for.
    if (identity.signing_public_key != id.signing_public_key || identity.seal_public_key != id.seal_public_key)
        return std::unexpected(CryptoError::malformed("public keys do not match the secrets"));
    return identity;
}

// The label sets this hash apart from other uses of SHA-256, and the signing key goes before the
// sealing key; swapping them would change every fingerprint.
std::string teacher_fingerprint(const SignPublicKey& signing_public_key, const SealPublicKey& seal_public_key) {
    const Sha256Digest digest =
        sha256_parts({format::as_bytes(labels::kTeacherFingerprint), signing_public_key.bytes, seal_public_key.bytes});
    return group_symbols(encode_symbols(digest, kFingerprintSymbols), kFingerprintGroup);
}

std::string teacher_fingerprint(const TeacherIdentity& identity) {
    return teacher_fingerprint(identity.signing_public_key, identity.seal_public_key);
}

}  // namespace kiv::crypto
