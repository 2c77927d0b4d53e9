// Opening a sealed copy, apart from its sealing: the player seals copies and
// never opens one, and links only what it uses.
#include "kiv/crypto/copy.hpp"

#include "binary_errors.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/format/try.hpp"

namespace kiv::crypto {

std::expected<OpenedCopy, CryptoError> open_copy(std::span<const std::uint8_t> file,
                                                 const TeacherIdentity& identity) {
    const CopyLayout layout = KIV_TRY(read_copy_layout(file));
    // A copy for another teacher is refused before any decryption.
    if (layout.seal_public_key != identity.seal_public_key)
        return std::unexpected(CryptoError::wrong_secret());
    const auto plain = hpke_open(layout.enc, identity.seal_secret, format::as_bytes(labels::kResultInfo),
                                 file.first(kCopyHeaderBytes), layout.ciphertext);
    if (!plain) return std::unexpected(CryptoError::wrong_secret());
    format::CopyRecord record = KIV_TRY(detail::framed(format::read_copy_record(plain->span())));
    if (record.package_id != layout.package_id)
        return std::unexpected(CryptoError::malformed("paper id differs inside and outside"));
    return OpenedCopy{std::move(record), copy_receipt(file)};
}

}  // namespace kiv::crypto
