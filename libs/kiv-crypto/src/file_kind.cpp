/*
 * Tells the kind of a file from its leading magic bytes alone, so a recognised kind says nothing
 * about whether the rest can be parsed or verified.
 */
#include "kiv/crypto/file_kind.hpp"

#include "copy_layout.hpp"
#include "magic.hpp"
#include "package_layout.hpp"

namespace kiv::crypto {

FileKind file_kind(std::span<const std::uint8_t> file) {
    if (file.empty()) return FileKind::Empty;
    if (detail::has_magic(file, detail::kPackageMagic)) return FileKind::Package;
    if (detail::has_magic(file, copy_layout::kMagic)) return FileKind::Copy;
    if (detail::has_magic(file, detail::kIdentityMagic)) return FileKind::Identity;
    return FileKind::Other;
}

}  // namespace kiv::crypto
