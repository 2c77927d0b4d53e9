/*
 * Encrypts one message to an X25519 public key and opens it with the matching secret key. Sealing
 * derives a fresh key pair from random bytes, combines its secret with the recipient's public key,
 * and runs the shared secret through the key schedule to get the cipher key and nonce. Opening
 * reaches the same shared secret from the other side, so info, associated data and both public
 * keys must match exactly or decryption fails. The labels and byte layouts are fixed by the
 * standard; changing one breaks every file already sealed.
 */
#include "kiv/crypto/hpke.hpp"

#include <string_view>

#include "kiv/crypto/hkdf.hpp"
#include "kiv/format/binary.hpp"
#include "sodium_init.hpp"

// RFC 9180 with KEM 0x0020 (DHKEM(X25519, HKDF-SHA256)), KDF 0x0001
// (HKDF-SHA256) and AEAD 0x0003 (ChaCha20-Poly1305), base mode, single-shot:
// the one message uses sequence number 0, so its nonce is the base nonce.

namespace kiv::crypto {

namespace {

using format::as_bytes;
using Bytes = std::span<const std::uint8_t>;

// The KEM steps and the key schedule use different suite ids, so equal labels in the two can't
// produce related output. The numbers are big-endian: 0x0020 is written 00 20.
constexpr std::uint8_t kKemSuite[] = {'K', 'E', 'M', 0x00, 0x20};
constexpr std::uint8_t kHpkeSuite[] = {'H', 'P', 'K', 'E', 0x00, 0x20, 0x00, 0x01, 0x00, 0x03};
constexpr std::string_view kVersionLabel = "HPKE-v1";
constexpr std::uint8_t kModeBase = 0x00;
constexpr std::size_t kAeadKeyBytes = crypto_aead_chacha20poly1305_ietf_KEYBYTES;   // Nk
constexpr std::size_t kAeadNonceBytes = crypto_aead_chacha20poly1305_ietf_NPUBBYTES;  // Nn
constexpr std::size_t kSecretBytes = 32;                                                // Nsecret

using Prk = HkdfPrk;

// LabeledExtract(salt, label, ikm) = Extract(salt, "HPKE-v1" | suite | label | ikm)
Prk labeled_extract(Bytes suite, Bytes salt, std::string_view label, Bytes ikm) {
    return hkdf_extract_parts(salt, {as_bytes(kVersionLabel), suite, as_bytes(label), ikm});
}

// LabeledExpand(prk, label, info, L) = Expand(prk, I2OSP(L, 2) | "HPKE-v1" | suite | label | info, L)
SecretBytes labeled_expand(Bytes suite, const Prk& prk, std::string_view label, Bytes info, std::size_t length) {
    // The length goes in as two big-endian bytes, 32 becoming 00 20, so asking for another length
    // changes the whole output and not just where it ends.
    const std::uint8_t l[2] = {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    auto out = hkdf_expand_parts(prk, {l, as_bytes(kVersionLabel), suite, as_bytes(label), info}, length);
    return std::move(*out);  // lengths here are at most 32: never refused
}

// What the key schedule yields for one message; both values depend on the shared secret and the
// info.
struct Context {
    SecretKey<kAeadKeyBytes, struct HpkeAeadKeyTag> key;
    std::array<std::uint8_t, kAeadNonceBytes> base_nonce{};
};

// ExtractAndExpand(dh, enc | pkR) of the KEM.
SecretBytes kem_shared_secret(const X25519Shared& dh, const HpkeEnc& enc, const SealPublicKey& recipient) {
    const Prk eae_prk = labeled_extract(kKemSuite, {}, "eae_prk", dh.bytes());
    // Both public keys enter the derivation, encapsulated key first, which ties the shared secret
    // to this sender key and this recipient.
    std::array<std::uint8_t, kHpkeEncBytes + kSealPublicKeyBytes> kem_context{};
    std::copy(enc.begin(), enc.end(), kem_context.begin());
    std::copy(recipient.bytes.begin(), recipient.bytes.end(), kem_context.begin() + kHpkeEncBytes);
    return labeled_expand(kKemSuite, eae_prk, "shared_secret", kem_context, kSecretBytes);
}

// KeySchedule in base mode: no PSK, empty PSK id.
Context key_schedule(const SecretBytes& shared_secret, Bytes info) {
    const Prk psk_id_hash = labeled_extract(kHpkeSuite, {}, "psk_id_hash", {});
    const Prk info_hash = labeled_extract(kHpkeSuite, {}, "info_hash", info);
    // 65 bytes: the mode, then the two 32-byte hashes at offsets 1 and 33.
    std::array<std::uint8_t, 1 + 2 * kHkdfPrkBytes> ksc{};
    ksc[0] = kModeBase;
    std::copy(psk_id_hash.bytes().begin(), psk_id_hash.bytes().end(), ksc.begin() + 1);
    std::copy(info_hash.bytes().begin(), info_hash.bytes().end(), ksc.begin() + 1 + kHkdfPrkBytes);
    // The shared secret takes the salt position; the input position belongs to the pre-shared key,
    // which is empty in base mode.
    const Prk secret = labeled_extract(kHpkeSuite, shared_secret.span(), "secret", {});
    Context ctx;
    const SecretBytes key = labeled_expand(kHpkeSuite, secret, "key", ksc, kAeadKeyBytes);
    std::copy(key.span().begin(), key.span().end(), ctx.key.bytes().begin());
    const SecretBytes nonce = labeled_expand(kHpkeSuite, secret, "base_nonce", ksc, kAeadNonceBytes);
    std::copy(nonce.span().begin(), nonce.span().end(), ctx.base_nonce.begin());
    return ctx;
}

}  // namespace

// Both sides call this with their own secret and the other's public key and get the same value. No
// result means that the peer key is unusable.
std::optional<X25519Shared> x25519(const SealSecretKey& secret, const SealPublicKey& peer) {
    detail::ensure_sodium();
    X25519Shared shared;
    // libsodium refuses an all-zero result, as RFC 9180 asks of DH.
    if (crypto_scalarmult_curve25519(shared.bytes().data(), secret.bytes().data(), peer.bytes.data()) != 0)
        return std::nullopt;
    return shared;
}

SealPublicKey x25519_public_key(const SealSecretKey& secret) {
    detail::ensure_sodium();
    SealPublicKey pk;
    crypto_scalarmult_curve25519_base(pk.bytes.data(), secret.bytes().data());
    return pk;
}

// Deterministic: the same input gives the same pair. The public key is computed from the derived
// secret, so the two always belong together.
HpkeKeyPair hpke_derive_key_pair(std::span<const std::uint8_t> ikm) {
    const Prk dkp_prk = labeled_extract(kKemSuite, {}, "dkp_prk", ikm);
    const SecretBytes sk = labeled_expand(kKemSuite, dkp_prk, "sk", {}, kSealSecretKeyBytes);
    HpkeKeyPair pair;
    std::copy(sk.span().begin(), sk.span().end(), pair.secret.bytes().begin());
    pair.public_key = x25519_public_key(pair.secret);
    return pair;
}

std::optional<HpkeSealed> hpke_seal(const SealPublicKey& recipient, std::span<const std::uint8_t> info,
                                    std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plaintext,
                                    RandomSource& random) {
    SecretKey<kHpkeIkmBytes, struct HpkeIkmTag> ikm;
    // The only draw of a seal. Key and nonce follow from these bytes, the recipient and the info,
    // so a source that repeats itself also repeats the key and nonce.
    random.fill(ikm.bytes());
    const HpkeKeyPair ephemeral = hpke_derive_key_pair(ikm.bytes());
    const auto dh = x25519(ephemeral.secret, recipient);
    if (!dh) return std::nullopt;
    HpkeSealed out;
    // Has to be set before the next step, which mixes it into the shared secret.
    out.enc = ephemeral.public_key.bytes;
    const Context ctx = key_schedule(kem_shared_secret(*dh, out.enc, recipient), info);
    // The tag follows the ciphertext in the same buffer; a 32-byte key becomes 48 bytes.
    out.ciphertext.resize(plaintext.size() + kHpkeTagBytes);
    crypto_aead_chacha20poly1305_ietf_encrypt(out.ciphertext.data(), nullptr, plaintext.data(), plaintext.size(),
                                              aad.data(), aad.size(), nullptr, ctx.base_nonce.data(),
                                              ctx.key.bytes().data());
    return out;
}

std::optional<SecretBytes> hpke_open(const HpkeEnc& enc, const SealSecretKey& recipient,
                                     std::span<const std::uint8_t> info, std::span<const std::uint8_t> aad,
                                     std::span<const std::uint8_t> ciphertext) {
    // Guards the subtraction below, which would wrap around for input shorter than a tag. Exactly
    // one tag is accepted and stands for an empty message.
    if (ciphertext.size() < kHpkeTagBytes) return std::nullopt;
    const auto dh = x25519(recipient, SealPublicKey{enc});
    if (!dh) return std::nullopt;
    // The recipient's public key is recomputed from the secret because the sender mixed it in as
    // well.
    const Context ctx = key_schedule(kem_shared_secret(*dh, enc, x25519_public_key(recipient)), info);
    const std::size_t n = ciphertext.size() - kHpkeTagBytes;
    SecretBytes plain(n);
    // An empty buffer may have a null data pointer, so the cipher gets the address of a real byte
    // when there is nothing to write.
    std::uint8_t empty = 0;
    // The tag is read from the end: of 48 bytes, the first 32 are ciphertext and the tag starts at
    // offset 32. A wrong key, other info or associated data, and an altered byte all end in the
    // same empty result.
    if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(n == 0 ? &empty : plain.data(), nullptr,
                                                           ciphertext.data(), n, ciphertext.data() + n, aad.data(),
                                                           aad.size(), ctx.base_nonce.data(),
                                                           ctx.key.bytes().data()) != 0)
        return std::nullopt;
    return plain;
}

}  // namespace kiv::crypto
