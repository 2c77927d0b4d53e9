#pragma once
// Helpers shared by the sealed-file tests.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/random.hpp"

namespace kiv::crypto::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes hex(std::string_view s) {
    Bytes out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("not hex");
    };
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(nibble(s[i]) << 4 | nibble(s[i + 1])));
    return out;
}

inline std::string read_data_file(const std::string& name) {
    std::ifstream in(std::string(KIV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing test data " + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Hands out the given bytes first, then a running counter: deterministic, and
// lets a test fix a nonce or an HPKE input exactly.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(Bytes script = {}) : script_(std::move(script)) {}
    void fill(std::span<std::uint8_t> out) override {
        for (auto& b : out) {
            b = next_ < script_.size() ? script_[next_] : static_cast<std::uint8_t>(next_ * 131 + 7);
            ++next_;
        }
        sizes.push_back(out.size());
    }
    std::vector<std::size_t> sizes;  // the size of every draw, in order

private:
    Bytes script_;
    std::size_t next_ = 0;
};

inline std::string name(const CryptoError& e) { return crypto_error_name(e); }

}  // namespace kiv::crypto::test

// Prints the error's debug form when an expectation on it fails.
namespace kiv::crypto {
inline void PrintTo(const CryptoError& e, std::ostream* os) { *os << crypto_error_name(e); }
}  // namespace kiv::crypto
