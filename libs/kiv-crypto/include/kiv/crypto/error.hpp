#pragma once
// The one error type of the sealed-file layer. WrongSecret deliberately claims
// nothing finer than "wrong code, phrase or identity, or altered data".
#include <cstdint>
#include <string>

#include "kiv/format/binary.hpp"

namespace kiv::crypto {

enum class CryptoErrorKind : std::uint8_t {
    WrongKind,
    UnsupportedVersion,
    Malformed,
    BadSignature,
    WrongSecret,
    WeakPassphrase,
    BadCode,
    NotAllowed,
    BadKdfParams,
};

struct CryptoError {
    CryptoErrorKind kind = CryptoErrorKind::Malformed;
    std::uint8_t version = 0;  // UnsupportedVersion: the byte found
    const char* reason = "";   // Malformed, NotAllowed: a fixed text (static storage)

    static CryptoError wrong_kind() { return {CryptoErrorKind::WrongKind, 0, ""}; }
    static CryptoError unsupported_version(std::uint8_t v) { return {CryptoErrorKind::UnsupportedVersion, v, ""}; }
    static CryptoError malformed(const char* why) { return {CryptoErrorKind::Malformed, 0, why}; }
    static CryptoError bad_signature() { return {CryptoErrorKind::BadSignature, 0, ""}; }
    static CryptoError wrong_secret() { return {CryptoErrorKind::WrongSecret, 0, ""}; }
    static CryptoError weak_passphrase() { return {CryptoErrorKind::WeakPassphrase, 0, ""}; }
    static CryptoError bad_code() { return {CryptoErrorKind::BadCode, 0, ""}; }
    static CryptoError not_allowed(const char* why) { return {CryptoErrorKind::NotAllowed, 0, why}; }
    static CryptoError bad_kdf_params() { return {CryptoErrorKind::BadKdfParams, 0, ""}; }

    // Same variant and, where it has one, the same payload.
    bool operator==(const CryptoError& o) const;
};

// The minimum number of characters of a chosen pass phrase.
inline constexpr std::size_t kMinPassphraseChars = 12;

// The fixed English text of the error, e.g. "malformed file: truncated".
std::string crypto_error_text(const CryptoError& e);

// Debug form: the variant's name, with its reason or version byte:
// "Malformed(truncated)", "UnsupportedVersion(2)", "WrongSecret".
std::string crypto_error_name(const CryptoError& e);

// A binary reader's error met inside a sealed file.
CryptoError crypto_error_from_binary(const format::BinaryError& e);

}  // namespace kiv::crypto
