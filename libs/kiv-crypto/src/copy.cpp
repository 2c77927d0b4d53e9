#include "kiv/crypto/copy.hpp"

#include "binary_errors.hpp"
#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/format/try.hpp"
#include "magic.hpp"

namespace kiv::crypto {

namespace {

using detail::framed;
using format::BinaryReader;
using format::BinaryWriter;

constexpr std::uint8_t kMagic[4] = {'K', 'I', 'V', 'R'};
constexpr std::uint8_t kVersion = 1;

}  // namespace

std::expected<SealedCopy, CryptoError> seal_copy(const PackageHeader& header, const format::CopyRecord& record,
                                                 RandomSource& random) {
    if (record.package_id != header.package_id)
        return std::unexpected(CryptoError::not_allowed("the copy answers another package"));
    BinaryWriter out;
    out.put_bytes(kMagic).put_u8(kVersion).put_bytes(header.package_id).put_bytes(header.seal_public_key.bytes);
    const std::vector<std::uint8_t> head = out.bytes();

    std::vector<std::uint8_t> plain = format::write_copy_record(record);
    const auto sealed = hpke_seal(header.seal_public_key, format::as_bytes(labels::kResultInfo), head, plain, random);
    secure_wipe(plain.data(), plain.size());
    if (!sealed) return std::unexpected(CryptoError::malformed("cannot seal for the teacher key"));
    out.put_bytes(sealed->enc).put_str(format::ByteView(sealed->ciphertext));

    SealedCopy copy;
    copy.bytes = std::move(out).take();
    copy.receipt = copy_receipt(copy.bytes);
    return copy;
}

std::expected<OpenedCopy, CryptoError> open_copy(std::span<const std::uint8_t> file, const TeacherIdentity& identity) {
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

std::string copy_receipt(std::span<const std::uint8_t> file) {
    const Sha256Digest digest = sha256_parts({format::as_bytes(labels::kCopyReceipt), file});
    return group_symbols(encode_symbols(digest, kReceiptSymbols), kReceiptGroup);
}

}  // namespace kiv::crypto
