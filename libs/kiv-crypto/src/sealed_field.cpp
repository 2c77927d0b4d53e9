/*
 * Encrypts and decrypts a field laid out as nonce, ciphertext and tag, using XChaCha20-Poly1305
 * with associated data that is authenticated but not stored, so opening needs the same bytes
 * again. Sealing copies the plaintext into a buffer of the final size and lets the in-place
 * routine encrypt it there. Opening comes in two forms with the same length checks: one writes
 * over the ciphertext, the other leaves its input alone and returns a separate secret buffer.
 */
#include "kiv/crypto/sealed_field.hpp"

#include <algorithm>

#include "kiv/format/try.hpp"
#include "sealed_field_detail.hpp"
#include "sodium_init.hpp"

namespace kiv::crypto {

namespace detail {

std::expected<void, CryptoError> seal_field_in_place(const FieldKey& key, std::span<std::uint8_t> field,
                                                     std::span<const std::uint8_t> ad, RandomSource& random) {
    ensure_sodium();
    // The field must be at least kSealedFieldOverhead bytes long, as seal_field makes it; a
    // 104-byte field gives n = 64.
    const std::size_t n = field.size() - kSealedFieldOverhead;
    if (n > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX)
        return std::unexpected(CryptoError::malformed("plaintext too long"));
    std::uint8_t* nonce = field.data();
    std::uint8_t* text = field.data() + kFieldNonceBytes;
    // The nonce must be in place before the encryption reads it, and must not repeat under one
    // key, so each sealing draws a new one.
    random.fill(field.first(kFieldNonceBytes));
    // Encrypting in place (ciphertext over plaintext) is allowed by libsodium.
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(text, text + n, nullptr, text, n, ad.data(), ad.size(),
                                                        nullptr, nonce, key.bytes().data());
    return {};
}

std::expected<std::span<std::uint8_t>, CryptoError> open_field_in_place(const FieldKey& key,
                                                                        std::span<std::uint8_t> field,
                                                                        std::span<const std::uint8_t> ad) {
    ensure_sodium();
    if (field.size() < kFieldNonceBytes) return std::unexpected(CryptoError::malformed("encrypted field too short"));
    if (field.size() < kSealedFieldOverhead) return std::unexpected(CryptoError::wrong_secret());
    // For 104 bytes n is 64: the text starts at 24 and the tag at 88. The checks above keep this
    // subtraction from wrapping.
    const std::size_t n = field.size() - kSealedFieldOverhead;
    const std::uint8_t* nonce = field.data();
    std::uint8_t* text = field.data() + kFieldNonceBytes;
    // Decrypting in place (plaintext over ciphertext) is allowed by libsodium.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(text, nullptr, text, n, text + n, ad.data(), ad.size(),
                                                            nonce, key.bytes().data()) != 0)
        return std::unexpected(CryptoError::wrong_secret());
    // The result points into field, so it is valid only as long as the caller's buffer is.
    return field.subspan(kFieldNonceBytes, n);
}

}  // namespace detail

std::expected<std::vector<std::uint8_t>, CryptoError> seal_field(const FieldKey& key,
                                                                 std::span<const std::uint8_t> plaintext,
                                                                 std::span<const std::uint8_t> ad,
                                                                 RandomSource& random) {
    if (plaintext.size() > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX)
        return std::unexpected(CryptoError::malformed("plaintext too long"));
    std::vector<std::uint8_t> field(plaintext.size() + kSealedFieldOverhead);
    // The gap left in front is filled with the nonce by seal_field_in_place, and the tag lands
    // behind the text.
    std::copy(plaintext.begin(), plaintext.end(), field.begin() + kFieldNonceBytes);
    KIV_TRY(detail::seal_field_in_place(key, field, ad, random));
    return field;
}

std::expected<SecretBytes, CryptoError> open_field(const FieldKey& key, std::span<const std::uint8_t> field,
                                                   std::span<const std::uint8_t> ad) {
    detail::ensure_sodium();
    if (field.size() < kFieldNonceBytes) return std::unexpected(CryptoError::malformed("encrypted field too short"));
    // A field of 24 to 39 bytes has no room for its tag: it cannot open.
    if (field.size() < kSealedFieldOverhead) return std::unexpected(CryptoError::wrong_secret());
    const std::size_t n = field.size() - kSealedFieldOverhead;
    const std::uint8_t* nonce = field.data();
    const std::uint8_t* text = field.data() + kFieldNonceBytes;
    // The caller's field is read-only here, so the plaintext gets a buffer of its own; on failure
    // that buffer is dropped and never returned.
    SecretBytes plain(n);
    std::uint8_t empty = 0;  // libsodium wants somewhere to write even nothing
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(n == 0 ? &empty : plain.data(), nullptr, text, n,
                                                            text + n, ad.data(), ad.size(), nonce,
                                                            key.bytes().data()) != 0)
        return std::unexpected(CryptoError::wrong_secret());
    return plain;
}

}  // namespace kiv::crypto
