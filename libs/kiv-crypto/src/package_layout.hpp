#pragma once
// The 130 header bytes of a .kivpack, shared by its writer and its reader.
#include <cstdint>

#include "kiv/crypto/package.hpp"
#include "kiv/format/binary.hpp"

namespace kiv::crypto::detail {

inline constexpr std::uint8_t kPackageMagic[4] = {'K', 'I', 'V', 'P'};
inline constexpr std::uint8_t kPackageVersion = 1;

inline void put_package_header(format::BinaryWriter& out, const PackageHeader& h, std::uint8_t flags) {
    out.put_bytes(kPackageMagic).put_u8(kPackageVersion).put_u8(flags);
    out.put_bytes(h.package_id).put_bytes(h.signing_public_key.bytes).put_bytes(h.seal_public_key.bytes);
    out.put_u32(h.kdf_params.memory_kib).put_u32(h.kdf_params.iterations).put_u32(h.kdf_params.lanes);
    out.put_bytes(h.opening_salt).put_bytes(h.end_salt);
}

}  // namespace kiv::crypto::detail
