#pragma once
// The teacher identity: an Ed25519 key pair that signs packages and an X25519
// key pair to which answer keys and copies are sealed; its `.kivid` file, locked
// by a pass phrase; and the fingerprint people compare on the room sheet.
//
// .kivid, little-endian, 205 bytes:
//   0 "KIVI" | 4 version 1 | 5 signing public key (32) | 37 seal public key (32)
//   | 69 memory KiB, 73 iterations, 77 lanes (u32 each) | 81 salt (16)
//   | 97 u32 length 104 | 101 sealed field of signing seed + seal secret (64)
// The 97 header bytes are the associated data of the sealed field.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/kdf.hpp"
#include "kiv/crypto/keys.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/crypto/signing.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kIdentityHeaderBytes = 97;
inline constexpr std::size_t kIdentityFileBytes = 205;
inline constexpr std::size_t kFingerprintSymbols = 16;
inline constexpr std::size_t kFingerprintGroup = 4;

// The two public keys always derive from the two secrets: build one only with
// generate_identity, identity_from_secrets or open_identity. Secrets wipe
// themselves when the record is dropped.
struct TeacherIdentity {
    SignPublicKey signing_public_key;
    SealPublicKey seal_public_key;
    SignSecretKey signing_key;  // expanded from the seed, ready for signing
    SignSeed signing_seed;
    SealSecretKey seal_secret;
    bool operator==(const TeacherIdentity&) const = default;
};

// A `.kivid` read without its pass phrase.
struct IdentityFile {
    SignPublicKey signing_public_key;
    SealPublicKey seal_public_key;
    KdfParams kdf_params;
    Salt salt{};
    std::span<const std::uint8_t> sealed_secrets;  // borrowed from the file bytes
    std::size_t header_length = kIdentityHeaderBytes;
};

// Draws 32 bytes (the signing seed) then 32 bytes (the DeriveKeyPair input of
// the seal secret) from `random`. Cannot fail.
TeacherIdentity generate_identity(RandomSource& random);

// Both public keys derived from the secrets. Always succeeds for 32-byte secrets.
TeacherIdentity identity_from_secrets(const SignSeed& signing_seed, const SealSecretKey& seal_secret);

// WeakPassphrase (fewer than 12 characters once trimmed), then BadKdfParams.
// Draws a new salt and nonce from the operating system's source: two files of
// one identity differ but open to the same keys.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CryptoError> seal_identity(const TeacherIdentity& identity,
                                                                                  std::string_view passphrase,
                                                                                  const KdfParams& params);

// Framing only: WrongKind, UnsupportedVersion, Malformed "truncated" or
// "trailing bytes", BadKdfParams. The result borrows from `file`.
[[nodiscard]] std::expected<IdentityFile, CryptoError> read_identity_file(std::span<const std::uint8_t> file);

// The phrase is trimmed, never counted. A wrong phrase or any altered byte gives
// WrongSecret; also Malformed "encrypted field too short", "identity secrets",
// "public keys do not match the secrets".
[[nodiscard]] std::expected<TeacherIdentity, CryptoError> open_identity(std::span<const std::uint8_t> file,
                                                                        std::string_view passphrase);

// XXXX-XXXX-XXXX-XXXX from the two public keys alone.
std::string teacher_fingerprint(const SignPublicKey& signing_public_key, const SealPublicKey& seal_public_key);
std::string teacher_fingerprint(const TeacherIdentity& identity);

}  // namespace kiv::crypto
