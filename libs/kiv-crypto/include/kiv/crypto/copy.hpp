#pragma once
// The candidate's sealed copy (.kivres): the copy record sealed with HPKE to
// the teacher's seal key named by the package, and its receipt.
//
// Little-endian:
//   0 "KIVR" | 4 version 1 | 5 package id (16) | 21 teacher's seal public key (32)
//   | 53 HPKE encapsulated key (32) | 85 u32 length n | 89 ciphertext (record + tag 16)
// The first 53 bytes are the HPKE associated data.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/format/records.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kCopyHeaderBytes = 53;
inline constexpr std::size_t kCopyOverheadBytes = 105;  // a record of n bytes gives a file of n + 105
inline constexpr std::size_t kReceiptSymbols = 10;
inline constexpr std::size_t kReceiptGroup = 5;

struct SealedCopy {
    std::vector<std::uint8_t> bytes;  // the .kivres file
    std::string receipt;              // XXXXX-XXXXX
};

struct OpenedCopy {
    format::CopyRecord record;
    std::string receipt;
};

// NotAllowed "the copy answers another package" when the record's package id is
// not the header's. Draws 32 bytes (the HPKE ephemeral key input) from `random`.
// Always writes the record in its latest version.
[[nodiscard]] std::expected<SealedCopy, CryptoError> seal_copy(const PackageHeader& header,
                                                               const format::CopyRecord& record,
                                                               RandomSource& random);

// The framing of a copy, read whole; nothing is opened and no key is needed.
struct CopyLayout {
    PackageId package_id;
    SealPublicKey seal_public_key;
    HpkeEnc enc;
    std::span<const std::uint8_t> ciphertext;  // inside the file read, tag included
};

// WrongKind; UnsupportedVersion; Malformed "truncated" when a field ends
// early, "trailing bytes" when anything follows the ciphertext.
[[nodiscard]] std::expected<CopyLayout, CryptoError> read_copy_layout(std::span<const std::uint8_t> file);

// Whether the file reads whole (read_copy_layout's errors) as a copy of the
// package of this header: NotAllowed "the copy answers another package" for
// another package id, "the copy is sealed for another key" for another seal
// public key. Framing only: a copy that passes may still be altered inside
// its ciphertext, which only the teacher's key tells.
[[nodiscard]] std::expected<void, CryptoError> check_copy_layout(const PackageHeader& header,
                                                                 std::span<const std::uint8_t> file);

// WrongKind; UnsupportedVersion; Malformed "truncated", "trailing bytes",
// "paper id differs inside and outside" or a reason of the record reader;
// WrongSecret for a copy sealed to another teacher (refused before decrypting)
// or any altered byte. Which package the copy answers is the caller's check.
[[nodiscard]] std::expected<OpenedCopy, CryptoError> open_copy(std::span<const std::uint8_t> file,
                                                               const TeacherIdentity& identity);

// XXXXX-XXXXX from every byte of the file: the candidate and the teacher get
// the same receipt for the same file.
std::string copy_receipt(std::span<const std::uint8_t> file);

}  // namespace kiv::crypto
