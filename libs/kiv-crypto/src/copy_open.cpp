// Opening a sealed copy, apart from its sealing: the player seals copies and
// never opens one, and links only what it uses.
#include "kiv/crypto/copy.hpp"

#include "binary_errors.hpp"
#include "copy_layout.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/format/try.hpp"
#include "magic.hpp"

namespace kiv::crypto {

namespace {

using detail::framed;
using format::BinaryReader;
using namespace copy_layout;

}  // namespace

std::expected<OpenedCopy, CryptoError> open_copy(std::span<const std::uint8_t> file,
                                                 const TeacherIdentity& identity) {
    if (!detail::has_magic(file, kMagic)) return std::unexpected(CryptoError::wrong_kind());
    BinaryReader in(file.subspan(sizeof kMagic));
    const std::uint8_t version = KIV_TRY(framed(in.take_u8()));
    if (version != kVersion) return std::unexpected(CryptoError::unsupported_version(version));
    const PackageId package_id = KIV_TRY(framed(in.take_array16()));
    SealPublicKey seal_key;
    seal_key.bytes = KIV_TRY(framed(in.take_array32()));
    HpkeEnc enc = KIV_TRY(framed(in.take_array32()));
    const auto ciphertext = KIV_TRY(framed(in.take_len_bytes()));
    KIV_TRY(framed(in.expect_end()));

    // A copy for another teacher is refused before any decryption.
    if (seal_key != identity.seal_public_key) return std::unexpected(CryptoError::wrong_secret());
    const auto plain = hpke_open(enc, identity.seal_secret, format::as_bytes(labels::kResultInfo),
                                 file.first(kCopyHeaderBytes), ciphertext);
    if (!plain) return std::unexpected(CryptoError::wrong_secret());
    format::CopyRecord record = KIV_TRY(framed(format::read_copy_record(plain->span())));
    if (record.package_id != package_id)
        return std::unexpected(CryptoError::malformed("paper id differs inside and outside"));
    return OpenedCopy{std::move(record), copy_receipt(file)};
}

}  // namespace kiv::crypto
