#pragma once
// Byte strings written out by hand for the record layout tests.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "kiv/format/binary.hpp"

namespace kiv::format::test {

inline Bytes b(std::initializer_list<int> v) {
    Bytes out;
    for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes u32(std::uint32_t v) {
    return b({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)});
}

// A u32 length and the bytes, as put_str writes a text.
inline Bytes str(std::string_view s) {
    return cat({u32(static_cast<std::uint32_t>(s.size())), Bytes(s.begin(), s.end())});
}

}  // namespace kiv::format::test
