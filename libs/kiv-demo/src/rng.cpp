/*
 * Produces a repeatable byte stream by hashing a seed with a block counter, and derives the demo
 * identity and codes from it. The same seed and the same order of draws give the same bytes, on
 * which the byte-identical sample files depend. Each draw moves the generator on, so callers pass
 * it by reference and the order of their calls is part of the result.
 */
#include "kiv/demo/rng.hpp"

#include "kiv/crypto/codes.hpp"
#include "kiv/format/binary.hpp"

namespace kiv::demo {

// Hashes a new block only when a byte is needed and the current one is used up. How a caller
// splits its requests therefore does not change the stream: 10 bytes and then 30 are the same as
// 40 at once. An empty span draws nothing.
void DemoRng::fill(std::span<std::uint8_t> out) {
    for (std::uint8_t& b : out) {
        if (position_ == kDemoBlockBytes) refill();
        b = block_[position_++];
    }
}

// Makes the next block from SHA-256 over the seed and the counter.
void DemoRng::refill() {
    std::array<std::uint8_t, 8> n{};
    // The counter is written out lowest byte first by shifts, so the stream does not depend on the
    // byte order of the machine. A counter of 258 gives 2, 1 and then six zeros.
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = static_cast<std::uint8_t>(counter_ >> (8 * i));
    block_ = crypto::sha256_parts({seed_, n});
    // Without this step the next block would repeat the one just made.
    ++counter_;
    position_ = 0;
}

DemoRng new_demo_rng(const crypto::Sha256Digest& seed) {
    return DemoRng(seed);
}

// Hashing turns a phrase of any length into a seed of fixed size. Phrases that differ only in the
// language at the end give unrelated streams.
DemoRng demo_rng_from_text(std::string_view text) {
    return new_demo_rng(crypto::sha256(format::as_bytes(text)));
}

// The identity depends on what the generator has already given out. The demo identity comes only
// from a fresh generator seeded with kDemoIdentityLabel.
crypto::TeacherIdentity derive_demo_identity(DemoRng& generator) {
    return crypto::generate_identity(generator);
}

// Gives the same identity that build_demo_bundle seals with, since both start a fresh generator
// from the same label. Sample packages and copies can thus be opened without the identity being
// stored in the bundle.
crypto::TeacherIdentity public_demo_identity() {
    DemoRng generator = demo_rng_from_text(kDemoIdentityLabel);
    return derive_demo_identity(generator);
}

// Taken as the first draw from the package phrase plus the language, this is the code that opens
// the sample package. After an earlier draw from the same generator the code would differ.
std::string demo_code(DemoRng& generator) {
    return crypto::new_code(generator);
}

}  // namespace kiv::demo
