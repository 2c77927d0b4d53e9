#pragma once
// What a file is by its first bytes alone, before any key is asked for: a
// picked file of the wrong kind can then be named for what it is rather than
// refused as damaged.
#include <cstdint>
#include <span>

namespace kiv::crypto {

enum class FileKind : std::uint8_t {
    Empty = 0,     // no byte at all
    Package = 1,   // "KIVP": a paper, not yet checked
    Copy = 2,      // "KIVR": a candidate's sealed copy
    Identity = 3,  // "KIVI": a teacher's sealed identity
    Other = 4,     // anything else, a file cut within its magic too
};

// Reads the four magic bytes only: a Package may still fail its signature.
[[nodiscard]] FileKind file_kind(std::span<const std::uint8_t> file);

}  // namespace kiv::crypto
