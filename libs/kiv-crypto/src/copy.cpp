/*
 * Seals an answer record for the teacher and frames it as a copy file, and reads that frame back
 * without any secret. Sealing writes a clear header, encrypts the record with that header as
 * associated data, appends the encapsulated key and the ciphertext, then derives a receipt from
 * the finished bytes. Parsing takes the same fields in the same order, so writer and parser must
 * change together.
 */
#include "kiv/crypto/copy.hpp"

#include "binary_errors.hpp"
#include "copy_layout.hpp"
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
using namespace copy_layout;

}  // namespace

std::expected<SealedCopy, CryptoError> seal_copy(const PackageHeader& header,
                                                 const format::CopyRecord& record, RandomSource& random) {
    if (record.package_id != header.package_id)
        return std::unexpected(CryptoError::not_allowed("the copy answers another package"));
    BinaryWriter out;
    out.put_bytes(kMagic)
        .put_u8(kVersion)
        .put_bytes(header.package_id)
        .put_bytes(header.seal_public_key.bytes);
    // A copy of the 53 bytes written so far (4 + 1 + 16 + 32): `out` still grows, while the
    // associated data has to end before the encapsulated key.
    const std::vector<std::uint8_t> head = out.bytes();

    std::vector<std::uint8_t> plain = format::write_copy_record(record);
    const auto sealed =
        hpke_seal(header.seal_public_key, format::as_bytes(labels::kResultInfo), head, plain, random);
    // Wiped before the result is tested, so that the failure path leaves no clear record either.
    secure_wipe(plain.data(), plain.size());
    if (!sealed) return std::unexpected(CryptoError::malformed("cannot seal for the teacher key"));
    out.put_bytes(sealed->enc).put_str(format::ByteView(sealed->ciphertext));

    SealedCopy copy;
    copy.bytes = std::move(out).take();
    copy.receipt = copy_receipt(copy.bytes);
    return copy;
}

std::expected<CopyLayout, CryptoError> read_copy_layout(std::span<const std::uint8_t> file) {
    if (!detail::has_magic(file, kMagic)) return std::unexpected(CryptoError::wrong_kind());
    BinaryReader in(file.subspan(sizeof kMagic));
    const std::uint8_t version = KIV_TRY(framed(in.take_u8()));
    if (version != kVersion) return std::unexpected(CryptoError::unsupported_version(version));
    CopyLayout layout;
    layout.package_id = KIV_TRY(framed(in.take_array16()));
    layout.seal_public_key.bytes = KIV_TRY(framed(in.take_array32()));
    layout.enc = KIV_TRY(framed(in.take_array32()));
    layout.ciphertext = KIV_TRY(framed(in.take_len_bytes()));
    KIV_TRY(framed(in.expect_end()));
    return layout;
}

// Needs no secret, so success means only that the clear header names this package and key, not
// that the ciphertext would open.
std::expected<void, CryptoError> check_copy_layout(const PackageHeader& header,
                                                   std::span<const std::uint8_t> file) {
    const CopyLayout layout = KIV_TRY(read_copy_layout(file));
    if (layout.package_id != header.package_id)
        return std::unexpected(CryptoError::not_allowed("the copy answers another package"));
    if (layout.seal_public_key != header.seal_public_key)
        return std::unexpected(CryptoError::not_allowed("the copy is sealed for another key"));
    return {};
}

// Sealing and opening both hash the whole file here, so equal bytes give the same receipt on both
// sides.
std::string copy_receipt(std::span<const std::uint8_t> file) {
    const Sha256Digest digest = sha256_parts({format::as_bytes(labels::kCopyReceipt), file});
    return group_symbols(encode_symbols(digest, kReceiptSymbols), kReceiptGroup);
}

}  // namespace kiv::crypto
