#pragma once
// Each sealed file opens with four bytes naming its kind. A file without them
// is another kind of file (wrong_kind), whatever follows.
#include <algorithm>
#include <cstdint>
#include <span>

namespace kiv::crypto::detail {

inline constexpr std::uint8_t kIdentityMagic[4] = {'K', 'I', 'V', 'I'};

inline bool has_magic(std::span<const std::uint8_t> file, std::span<const std::uint8_t, 4> magic) {
    return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
}

}  // namespace kiv::crypto::detail
