#pragma once
// The source every sealing operation draws its random bytes from. Both programs
// pass the operating system's source; the sample class passes a deterministic
// generator so that its files come out the same on every run. The draws each
// operation makes (order and sizes) are part of its contract.
#include <cstdint>
#include <span>

namespace kiv::crypto {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills the whole buffer with the next bytes of the source. Cannot fail.
    virtual void fill(std::span<std::uint8_t> out) = 0;
};

// The operating system's source (libsodium's randombytes). A failure of the
// source stops the program.
RandomSource& os_random();

}  // namespace kiv::crypto
