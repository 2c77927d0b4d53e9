#include "kiv/crypto/copy.hpp"

#include "binary_errors.hpp"
#include "copy_layout.hpp"
#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "kiv/format/try.hpp"

namespace kiv::crypto {

namespace {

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
    const std::vector<std::uint8_t> head = out.bytes();

    std::vector<std::uint8_t> plain = format::write_copy_record(record);
    const auto sealed =
        hpke_seal(header.seal_public_key, format::as_bytes(labels::kResultInfo), head, plain, random);
    secure_wipe(plain.data(), plain.size());
    if (!sealed) return std::unexpected(CryptoError::malformed("cannot seal for the teacher key"));
    out.put_bytes(sealed->enc).put_str(format::ByteView(sealed->ciphertext));

    SealedCopy copy;
    copy.bytes = std::move(out).take();
    copy.receipt = copy_receipt(copy.bytes);
    return copy;
}

std::string copy_receipt(std::span<const std::uint8_t> file) {
    const Sha256Digest digest = sha256_parts({format::as_bytes(labels::kCopyReceipt), file});
    return group_symbols(encode_symbols(digest, kReceiptSymbols), kReceiptGroup);
}

}  // namespace kiv::crypto
