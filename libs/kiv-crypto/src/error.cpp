/*
 * Compares sealed-file errors, turns them into text and translates the record layer's errors into
 * them. An error is a kind plus, for some kinds, a version or a reason, and each function here
 * reads that extra value only for the kinds that use it. A new kind has to be added to both text
 * switches, and to the comparison if it carries a value.
 */
#include "kiv/crypto/error.hpp"

#include <cstring>

namespace kiv::crypto {

// Two UnsupportedVersion errors with versions 2 and 3 differ, while two WrongSecret errors are
// equal whatever their other members hold.
bool CryptoError::operator==(const CryptoError& o) const {
    if (kind != o.kind) return false;
    if (kind == CryptoErrorKind::UnsupportedVersion) return version == o.version;
    // The reasons are compared as text, since equal literals from different source files may have
    // different addresses. Both pointers must be non-null for these two kinds.
    if (kind == CryptoErrorKind::Malformed || kind == CryptoErrorKind::NotAllowed)
        return std::strcmp(reason, o.reason) == 0;
    return true;
}

std::string crypto_error_text(const CryptoError& e) {
    switch (e.kind) {
        case CryptoErrorKind::WrongKind: return "not a file of the expected kind";
        case CryptoErrorKind::UnsupportedVersion: return "unsupported format version " + std::to_string(e.version);
        case CryptoErrorKind::Malformed: return std::string("malformed file: ") + e.reason;
        case CryptoErrorKind::BadSignature: return "the signature does not match: altered or forged";
        case CryptoErrorKind::WrongSecret: return "cannot decrypt: wrong code, passphrase or identity, or altered data";
        case CryptoErrorKind::WeakPassphrase:
            return "the passphrase needs at least " + std::to_string(kMinPassphraseChars) + " characters";
        case CryptoErrorKind::BadCode: return "the code does not have the expected form";
        case CryptoErrorKind::NotAllowed: return std::string("not allowed: ") + e.reason;
        case CryptoErrorKind::BadKdfParams: return "key derivation settings out of bounds";
    }
    // Reached only if `kind` holds a value outside the cases above.
    return "malformed file";
}

// Unlike the sentence from crypto_error_text, this gives the kind's identifier with its value in
// brackets, such as UnsupportedVersion(2).
std::string crypto_error_name(const CryptoError& e) {
    switch (e.kind) {
        case CryptoErrorKind::WrongKind: return "WrongKind";
        case CryptoErrorKind::UnsupportedVersion: return "UnsupportedVersion(" + std::to_string(e.version) + ")";
        case CryptoErrorKind::Malformed: return std::string("Malformed(") + e.reason + ")";
        case CryptoErrorKind::BadSignature: return "BadSignature";
        case CryptoErrorKind::WrongSecret: return "WrongSecret";
        case CryptoErrorKind::WeakPassphrase: return "WeakPassphrase";
        case CryptoErrorKind::BadCode: return "BadCode";
        case CryptoErrorKind::NotAllowed: return std::string("NotAllowed(") + e.reason + ")";
        case CryptoErrorKind::BadKdfParams: return "BadKdfParams";
    }
    return "Malformed";
}

// The version and the Invalid reason are carried over; the other kinds get a fixed reason.
CryptoError crypto_error_from_binary(const format::BinaryError& e) {
    using format::BinaryErrorKind;
    switch (e.kind) {
        case BinaryErrorKind::Truncated: return CryptoError::malformed("truncated");
        case BinaryErrorKind::TrailingBytes: return CryptoError::malformed("trailing bytes");
        case BinaryErrorKind::NotUtf8: return CryptoError::malformed("text is not UTF-8");
        case BinaryErrorKind::UnsupportedVersion: return CryptoError::unsupported_version(e.version);
        case BinaryErrorKind::Invalid: return CryptoError::malformed(e.reason);
    }
    return CryptoError::malformed("truncated");
}

}  // namespace kiv::crypto
