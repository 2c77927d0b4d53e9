/*
 * Gives the process one shared random source, which fills buffers from libsodium and makes sure
 * the library is initialised before each draw.
 */
#include "kiv/crypto/random.hpp"

#include "sodium_init.hpp"

namespace kiv::crypto {

namespace {
class OsRandom final : public RandomSource {
public:
    void fill(std::span<std::uint8_t> out) override {
        detail::ensure_sodium();
        randombytes_buf(out.data(), out.size());
    }
};
}  // namespace

RandomSource& os_random() {
    static OsRandom source;
    return source;
}

}  // namespace kiv::crypto
