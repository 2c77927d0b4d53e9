/*
 * Pins the byte stream from which the sample class is made. A text or digest seeds a DemoRng,
 * whose 32-byte blocks are SHA-256 hashes of the seed and a counter; the identity and the codes
 * are then drawn from that stream. The generator's state is the number of the next block and the
 * position in the current one, so each result depends on how many bytes were drawn before it.
 * Fixed expected values make a change to the seeds, the block layout or the bytes consumed show up
 * as a failure.
 */
#include "kiv/demo/rng.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/digest.hpp"

namespace {

using kiv::demo::DemoRng;

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Two digits and the terminating zero.
    char buf[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// Advances the caller's generator by n bytes, so the order of calls matters.
std::vector<std::uint8_t> draw(DemoRng& g, std::size_t n) {
    std::vector<std::uint8_t> out(n);
    g.fill(out);
    return out;
}

TEST(DemoRng, BlockNIsTheHashOfSeedAndCounter) {
    const kiv::crypto::Sha256Digest seed = kiv::crypto::sha256(kiv::format::as_bytes("seed"));
    DemoRng g = kiv::demo::new_demo_rng(seed);
    EXPECT_EQ(g.counter(), 0u);
    // Position 32 means the block is used up: a new generator holds no bytes yet, and the first
    // draw makes block 0.
    EXPECT_EQ(g.position(), 32u);
    // 70 = 32 + 32 + 6, two whole blocks and the start of a third.
    const auto stream = draw(g, 70);
    for (std::uint8_t n = 0; n < 3; ++n) {
        // The counter is hashed as eight bytes, lowest byte first.
        const std::array<std::uint8_t, 8> counter{n, 0, 0, 0, 0, 0, 0, 0};
        const auto block = kiv::crypto::sha256_parts({seed, counter});
        const std::size_t take = n < 2 ? 32 : 6;
        EXPECT_EQ(std::vector<std::uint8_t>(stream.begin() + n * 32, stream.begin() + n * 32 + take),
                  std::vector<std::uint8_t>(block.begin(), block.begin() + take))
            << "block " << int(n);
    }
    // Blocks 0 to 2 have been made, so the counter already names the next one.
    EXPECT_EQ(g.counter(), 3u);
    EXPECT_EQ(g.position(), 6u);
}

TEST(DemoRng, HowDrawsAreCutDoesNotChangeTheStream) {
    DemoRng whole = kiv::demo::demo_rng_from_text("same text");
    const auto expected = draw(whole, 100);
    DemoRng cut = kiv::demo::demo_rng_from_text("same text");
    std::vector<std::uint8_t> got;
    // The cuts add up to 100 and try the edges: 24 + 8 ends exactly on a block, 0 must consume
    // nothing, and 33 runs from byte 33 to 66, across the boundary at 64.
    for (std::size_t n : {24u, 8u, 1u, 0u, 33u, 34u}) {
        const auto part = draw(cut, n);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(DemoRng, RefillDropsTheRestOfTheBlock) {
    DemoRng a = kiv::demo::demo_rng_from_text("x");
    DemoRng b = kiv::demo::demo_rng_from_text("x");
    draw(a, 5);
    // Gives up the 27 bytes left in block 0, so the next draw starts with block 1, bytes 32 to 63
    // of the uncut stream.
    kiv::demo::demo_rng_refill(a);
    const auto block1 = draw(b, 64);
    EXPECT_EQ(draw(a, 32), std::vector<std::uint8_t>(block1.begin() + 32, block1.end()));
}

// The draws of the three generators of the sample class, pinned (the values
// were checked against an independent SHA-256): every byte of the sample files
// follows from them.
TEST(DemoRng, SeedsOfTheSampleClassArePinned) {
    DemoRng identity = kiv::demo::demo_rng_from_text(kiv::demo::kDemoIdentityLabel);
    // The language is appended to the phrase, giving each language its own stream; the identity
    // label has no such suffix.
    DemoRng package = kiv::demo::demo_rng_from_text(std::string(kiv::demo::kDemoPackagePhrase) + "en");
    DemoRng copies = kiv::demo::demo_rng_from_text(std::string(kiv::demo::kDemoCopiesPhrase) + "fr");
    EXPECT_EQ(hex(draw(identity, 16)), "2cd04a593a54200a898a8ae10a99ffb1");
    EXPECT_EQ(hex(draw(package, 16)), "4b1eaf8dcb9e5c916a83dca422631101");
    EXPECT_EQ(hex(draw(copies, 16)), "ce9f499566e1554db677e8f5563a7de2");
}

TEST(DemoIdentity, IsFixedAndPublic) {
    const kiv::crypto::TeacherIdentity a = kiv::demo::public_demo_identity();
    const kiv::crypto::TeacherIdentity b = kiv::demo::public_demo_identity();
    EXPECT_EQ(a, b);
    EXPECT_EQ(hex(a.signing_public_key.bytes),
              "1782583db25bebc327bf53f985e5d008479e8d0838b2d6dc6e4d176548171323");
    EXPECT_EQ(hex(a.seal_public_key.bytes),
              "1b00072a5c6929bd20523a169ee229573db153120ff2ebaa7c579cc1d789023a");
    EXPECT_EQ(kiv::crypto::teacher_fingerprint(a), "6TE3-CFYJ-91CH-73QK");

    // The identity is generate_identity over the label's stream.
    DemoRng g = kiv::demo::demo_rng_from_text(kiv::demo::kDemoIdentityLabel);
    EXPECT_EQ(kiv::demo::derive_demo_identity(g), a);
    EXPECT_EQ(g.counter(), 2u);  // 64 bytes: blocks 0 and 1
    // Still 32 and not 0: a new block is made only when a byte of it is needed.
    EXPECT_EQ(g.position(), 32u);
}

TEST(DemoCode, IsNewCodeOverTheStream) {
    DemoRng g = kiv::demo::demo_rng_from_text(std::string(kiv::demo::kDemoPackagePhrase) + "en");
    const std::string code = kiv::demo::demo_code(g);
    EXPECT_EQ(code, "9CFA-Z3EB-KSE9");
    // A code takes exactly 8 bytes, and whatever is drawn next from the same generator starts
    // after them.
    EXPECT_EQ(g.position(), 8u);
    DemoRng fr = kiv::demo::demo_rng_from_text(std::string(kiv::demo::kDemoPackagePhrase) + "fr");
    EXPECT_EQ(kiv::demo::demo_code(fr), "STH2-91R2-D5VV");
}

}  // namespace
