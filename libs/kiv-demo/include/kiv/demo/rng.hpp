#pragma once
// The sample class must come out byte for byte the same on every run and every
// machine, so everything it seals draws from DemoRng instead of the operating
// system: block n of the stream is SHA-256(seed || n as 8 bytes little-endian),
// handed out byte by byte. How a caller cuts its draws does not change the
// stream.
//
// The demo identity is PUBLIC BY DESIGN: its keys follow from the fixed label
// below, which is part of the sample class's file format. It opens the sample
// files and nothing else, and is never installed as the teacher's identity, so
// nothing can be published with it. None of these constants is a secret.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/random.hpp"

namespace kiv::demo {

// The seed texts of the three generators of the sample class. Never change
// them: every byte of the sample files follows from them.
inline constexpr std::string_view kDemoIdentityLabel = "kivalde/demo/public-identity/v1.0";
// Followed by the sample paper's language code ("en" or "fr").
inline constexpr std::string_view kDemoPackagePhrase = "kivalde/demo/teacher-package/v1.0/";
inline constexpr std::string_view kDemoCopiesPhrase = "kivalde/demo/student-copies/v1.0/";
static_assert(kDemoIdentityLabel.size() == 33);
static_assert(kDemoPackagePhrase.size() == 34);
static_assert(kDemoCopiesPhrase.size() == 33);

inline constexpr std::size_t kDemoBlockBytes = 32;

class DemoRng final : public crypto::RandomSource {
  public:
    explicit DemoRng(const crypto::Sha256Digest& seed) : seed_(seed) {}
    void fill(std::span<std::uint8_t> out) override;

    // The next block of the stream is computed; the unread rest of the
    // current one is dropped.
    void refill();

    std::uint64_t counter() const { return counter_; }    // number of the next block to compute
    std::uint64_t position() const { return position_; }  // next byte in the block; 32: used up

  private:
    crypto::Sha256Digest seed_{};
    std::array<std::uint8_t, kDemoBlockBytes> block_{};
    std::uint64_t counter_ = 0;
    std::uint64_t position_ = kDemoBlockBytes;  // the first draw computes block 0
};

DemoRng new_demo_rng(const crypto::Sha256Digest& seed);
// new_demo_rng of SHA-256 of the text's bytes.
DemoRng demo_rng_from_text(std::string_view text);
inline void demo_rng_fill(DemoRng& generator, std::span<std::uint8_t> out) {
    generator.fill(out);
}
inline void demo_rng_refill(DemoRng& generator) {
    generator.refill();
}

// generate_identity drawing its 64 bytes from the generator.
crypto::TeacherIdentity derive_demo_identity(DemoRng& generator);
// The identity that seals and opens the sample files: derive_demo_identity of
// a fresh generator seeded by kDemoIdentityLabel. Public; see above.
crypto::TeacherIdentity public_demo_identity();
// new_code drawing its 8 bytes from the generator: XXXX-XXXX-XXXX.
std::string demo_code(DemoRng& generator);

}  // namespace kiv::demo
