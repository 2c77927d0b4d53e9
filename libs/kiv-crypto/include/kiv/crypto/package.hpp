#pragma once
// The signed and sealed package (.kivpack): a content bundle that the opening
// code or pass phrase unlocks (or nothing, for open exams and practice), and an
// answer bundle that the teacher's identity, the end code or (practice only)
// nothing unlocks. Signed with the teacher's Ed25519 key over every byte.
//
// Little-endian:
//   0 "KIVP" | 4 version 1 | 5 flags | 6 package id (16) | 22 signing public key (32)
//   | 54 seal public key (32) | 86 memory KiB, 90 iterations, 94 lanes (u32 each)
//   | 98 opening salt (16) | 114 end salt (16)
//   | 130 six fields, each a u32 length and its bytes | Ed25519 signature (64)
// D = SHA-256 of the 130 header bytes is bound into every sealed field.
//
// Fields: 1 content key (clear 32, or sealed 72) | 2 content bundle, sealed
// | 3 answer key sealed to the teacher with HPKE (enc 32 + 48) | 4 answer key
// sealed under the end code (72) or empty | 5 answer key in clear (practice,
// 32) or empty | 6 answer bundle, sealed.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/error.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/kdf.hpp"
#include "kiv/crypto/keys.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/crypto/secret.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::crypto {

inline constexpr std::size_t kPackageHeaderBytes = 130;
inline constexpr std::size_t kPackageIdBytes = 16;
inline constexpr std::size_t kPackageFieldCount = 6;
inline constexpr std::size_t kPackageMinBytes = kPackageHeaderBytes + kSignatureBytes;  // 194
inline constexpr std::string_view kPaperEntryName = "paper.zuv.md";

using PackageId = format::PackageId;

// The flags byte of the header; bits 4 to 7 are always 0.
namespace package_flags {
inline constexpr std::uint8_t kNoOpeningSecret = 1;  // field 1 holds the content key in clear
inline constexpr std::uint8_t kPassphrase = 2;       // the opening secret is a pass phrase, not a code
inline constexpr std::uint8_t kEndCode = 4;          // field 4 holds the answer key under the end code
inline constexpr std::uint8_t kOpenExam = 8;         // exam without opening secret (only with bit 0)
}  // namespace package_flags

enum class OpeningKind : std::uint8_t { Code = 0, Passphrase = 1, None = 2 };

// How the content is to be unlocked, as the teacher chose it.
struct Opening {
    OpeningKind kind = OpeningKind::None;
    SecretBytes secret;  // Code: the code as the caller has it; Passphrase: the phrase as typed

    static Opening code(std::string_view code) { return {OpeningKind::Code, SecretBytes(format::as_bytes(code))}; }
    static Opening passphrase(std::string_view phrase) {
        return {OpeningKind::Passphrase, SecretBytes(format::as_bytes(phrase))};
    }
    static Opening none() { return {}; }
};

struct PackageOptions {
    Opening opening;
    std::optional<SecretBytes> end_code;  // the end code as the caller has it
    KdfParams kdf_params = kPackageKdf;
    bool practice = false;
};

struct PackageHeader {
    SignPublicKey signing_public_key;  // first, as in TeacherIdentity
    SealPublicKey seal_public_key;
    PackageId package_id{};
    Salt opening_salt{};
    Salt end_salt{};
    KdfParams kdf_params;
    OpeningKind opening = OpeningKind::Code;
    bool practice = false;
    bool end_code = false;
    bool operator==(const PackageHeader&) const = default;
};

enum class PackageField : std::uint8_t { ContentKey, Content, TeacherKey, EndKey, ClearAnswerKey, Answers };

// A package whose framing and signature have been checked. The fields borrow
// from the file bytes.
struct PackageFile {
    Sha256Digest header_digest{};
    std::array<std::span<const std::uint8_t>, kPackageFieldCount> fields{};
    PackageHeader header;

    std::span<const std::uint8_t> field(PackageField f) const { return fields[static_cast<std::size_t>(f)]; }
};

// How the answer key is to be opened. The identity is borrowed for the call.
struct AnswerUnlock {
    enum class Kind : std::uint8_t { Identity = 0, EndCode = 1, Clear = 2 };
    Kind kind = Kind::Clear;
    const TeacherIdentity* identity = nullptr;  // Identity
    SecretBytes end_code;                       // EndCode: the text as typed

    static AnswerUnlock with_identity(const TeacherIdentity& id) { return {Kind::Identity, &id, {}}; }
    static AnswerUnlock with_end_code(std::string_view typed) {
        return {Kind::EndCode, nullptr, SecretBytes(format::as_bytes(typed))};
    }
    static AnswerUnlock clear() { return {}; }
};

struct OpenedAnswers {
    format::Paper paper;                     // the full paper: answers, explanations, rules
    std::vector<format::MediaEntry> entries;  // the other answer entries, in order
};

struct OpenedPackage {
    format::Paper paper;                     // the candidates' copy
    std::vector<format::MediaEntry> entries;  // code.tokens, formulas.mathml, media, in order
    PackageHeader header;
};

// The same opening with the entries left where they were decrypted, so that a
// package of large media is never held twice: each entry's data borrows
// `bundle`, which lives while `owner` (or any copy of it) does.
struct OpenedPackageInPlace {
    format::Paper paper;
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bundle;         // the decrypted bundle, inside `owner`
    std::vector<format::MediaEntryView> entries;  // as OpenedPackage's, borrowing `bundle`
    PackageHeader header;
};

// What the answer key needs of a checked package, apart from the file: its
// header and every field but the content. It opens as the file would.
struct AnswerKeyPart {
    PackageHeader header;
    Sha256Digest header_digest{};
    std::array<std::vector<std::uint8_t>, kPackageFieldCount> fields{};  // the content field left empty
};

struct OpenedPackageInFile {
    OpenedPackageInPlace package;
    AnswerKeyPart answer_key;
};

// ---- writing ----------------------------------------------------------------

// Errors, in the order they can arise: BadKdfParams; BadCode (opening code);
// WeakPassphrase; NotAllowed "a practice package with an opening secret" or "an
// end code on a practice package"; BadCode (end code). Author and theme notes
// go into neither bundle. An answer entry named "paper.zuv.md" is left out.
// Draws from `random`, in order: package id 16, opening salt 16, end salt 16,
// content key 32, answer key 32, content-key nonce 24 (with an opening secret),
// content nonce 24, HPKE 32, end-key nonce 24 (with an end code), answers nonce 24.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CryptoError> seal_package(
    const TeacherIdentity& identity, const format::Paper& paper,
    const std::vector<format::MediaEntry>& content_entries, const std::vector<format::MediaEntry>& answer_entries,
    const PackageOptions& options, RandomSource& random);

// The header digest followed by the field's word: the associated data of a
// sealed field of the package.
std::vector<std::uint8_t> field_aad(const Sha256Digest& header_digest, std::string_view word);

// ---- reading ----------------------------------------------------------------

// Framing and signature, no secret: WrongKind, Malformed "truncated",
// UnsupportedVersion, BadSignature, BadKdfParams, Malformed "unknown flags",
// "contradictory flags", "truncated" or "trailing bytes", in that precedence.
[[nodiscard]] std::expected<PackageFile, CryptoError> read_package(std::span<const std::uint8_t> file);
[[nodiscard]] std::expected<PackageHeader, CryptoError> read_package_header(std::span<const std::uint8_t> file);

// The candidate's opening. The secret is ignored for packages without opening
// secret; a code that cannot be read, a wrong code or phrase and altered data
// all give WrongSecret.
[[nodiscard]] std::expected<OpenedPackage, CryptoError> open_exam_package(std::span<const std::uint8_t> file,
                                                                          std::string_view secret);
// The same errors; nothing of `file` is kept, so the caller may free it at once.
[[nodiscard]] std::expected<OpenedPackageInPlace, CryptoError> open_exam_package_in_place(
    std::span<const std::uint8_t> file, std::string_view secret);
// The same errors; the content is decrypted inside the file's own bytes, so a
// package is held once in all. The file is then no package any more (its
// content field holds the clear bundle, which the entries borrow): what the
// answer key needs is kept apart first. A wrong secret leaves the file whole;
// a content that fails its check after a right one leaves it zeroed there.
[[nodiscard]] std::expected<OpenedPackageInFile, CryptoError> open_exam_package_in_file(
    std::shared_ptr<std::vector<std::uint8_t>> file, std::string_view secret);

// NotAllowed "this package has no end code" (EndCode on a package without one)
// or "the answers of an exam package are not in clear" (Clear on an exam);
// WrongSecret for a foreign identity, a wrong end code or altered data.
[[nodiscard]] std::expected<OpenedAnswers, CryptoError> open_answer_key(std::span<const std::uint8_t> file,
                                                                        const AnswerUnlock& unlock);
[[nodiscard]] std::expected<OpenedAnswers, CryptoError> open_answer_key(const AnswerKeyPart& part,
                                                                        const AnswerUnlock& unlock);
[[nodiscard]] std::expected<format::Paper, CryptoError> open_answer_paper(std::span<const std::uint8_t> file,
                                                                          const AnswerUnlock& unlock);

// Malformed "paper is not UTF-8" or "paper text" (a diagnostic of severity
// Error); every question's source line is set to 0.
[[nodiscard]] std::expected<format::Paper, CryptoError> decode_paper_text(std::span<const std::uint8_t> bytes);

// The first entry named exactly "paper.zuv.md".
std::optional<std::size_t> find_paper_entry(const std::vector<format::MediaEntry>& entries);

// Malformed "key length" unless exactly 32 bytes.
[[nodiscard]] std::expected<FieldKey, CryptoError> key_from_bytes(std::span<const std::uint8_t> bytes);

// The fingerprint of the teacher named by a package.
std::string teacher_fingerprint(const PackageHeader& header);

}  // namespace kiv::crypto
