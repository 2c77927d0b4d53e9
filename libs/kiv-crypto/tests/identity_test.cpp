/*
 * Checks how a teacher identity is generated, used for signing, stored under a passphrase and
 * shortened to a fingerprint. Most tests start from sample_identity(), whose scripted draws make
 * the keys repeatable, then pass through seal_identity and come back through read_identity_file,
 * which needs no phrase, or open_identity, which does. Damage is done to copies of a sealed file
 * at fixed byte offsets, so the tests also pin the file layout: a change to the header moves those
 * offsets.
 */
#include "kiv/crypto/identity.hpp"

#include <gtest/gtest.h>

#include "kiv/crypto/codes.hpp"
#include "test_support.hpp"

namespace kiv::crypto {
namespace {

using test::Bytes;

constexpr std::string_view kPhrase = "a long enough phrase";

// Gives the same identity on each call, because a fresh ScriptedRandom starts over. A test that
// needs a second, different teacher must draw it from another source.
TeacherIdentity sample_identity() {
    test::ScriptedRandom random;
    return generate_identity(random);
}

TEST(Identity, GenerateDrawsSeedThenSealInputAndDerivesKeys) {
    Bytes script(64);
    // Byte i holds the value i, so bytes found in the identity show which draw they came from: 0
    // to 31 are the first draw, 32 to 63 the second.
    for (std::size_t i = 0; i < script.size(); ++i) script[i] = static_cast<std::uint8_t>(i);
    test::ScriptedRandom random(script);
    const TeacherIdentity id = generate_identity(random);
    // Order and sizes matter here: with a fixed script, swapped or split draws would give other
    // keys.
    EXPECT_EQ(random.sizes, (std::vector<std::size_t>{32, 32}));
    EXPECT_EQ(Bytes(id.signing_seed.bytes().begin(), id.signing_seed.bytes().end()), Bytes(script.begin(), script.begin() + 32));
    // Rebuilding from the two secrets gives the same keys.
    EXPECT_EQ(identity_from_secrets(id.signing_seed, id.seal_secret), id);
    EXPECT_NE(id.signing_public_key.bytes, id.seal_public_key.bytes);
}

// RFC 8032 7.1 test 1: the public key of this secret key.
TEST(Identity, SigningKeyIsRfc8032Ed25519) {
    SignSeed seed;
    // The RFC's secret key is the 32-byte seed, not the 64-byte form that joins seed and public
    // key, so it fits SignSeed as it stands.
    const Bytes sk = test::hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    std::copy(sk.begin(), sk.end(), seed.bytes().begin());
    const TeacherIdentity id = identity_from_secrets(seed, SealSecretKey{});
    EXPECT_EQ(Bytes(id.signing_public_key.bytes.begin(), id.signing_public_key.bytes.end()),
              test::hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
    // Ed25519 signing is deterministic, so the signature over the empty message can be compared
    // with fixed bytes.
    const Signature sig = sign_bytes(id, {});
    EXPECT_EQ(Bytes(sig.begin(), sig.end()),
              test::hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46b"
                        "d25bf5f0595bbe24655141438e7a100b"));
}

TEST(Identity, SignAndVerify) {
    const TeacherIdentity id = sample_identity();
    const Bytes msg = {'h', 'i'};
    const Signature sig = sign_bytes(id, msg);
    EXPECT_TRUE(verify_signature(id.signing_public_key, msg, sig).has_value());
    Signature flipped = sig;
    // Byte 10 lies in the first half of the signature, the encoded point R. One changed bit there
    // must be enough for a refusal.
    flipped[10] ^= 0x20;
    EXPECT_EQ(verify_signature(id.signing_public_key, msg, flipped).error(), CryptoError::bad_signature());
    EXPECT_EQ(verify_signature(id.signing_public_key, Bytes{'h', 'o'}, sig).error(), CryptoError::bad_signature());
}

TEST(IdentityFile, WriteReadOpen) {
    const TeacherIdentity id = sample_identity();
    const auto file = seal_identity(id, kPhrase, kSmallestKdf);
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->size(), kIdentityFileBytes);
    EXPECT_EQ(Bytes(file->begin(), file->begin() + 5), (Bytes{'K', 'I', 'V', 'I', 1}));
    // The first 97 bytes end with the salt, so the length starts at offset 97. 104 is a 24-byte
    // nonce, two 32-byte secrets and a 16-byte tag.
    EXPECT_EQ((*file)[97], 104);  // length of the sealed secrets

    // Reading takes no phrase: public keys and KDF settings lie in clear in the header, while the
    // secrets come back still sealed.
    const auto read = read_identity_file(*file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->signing_public_key, id.signing_public_key);
    EXPECT_EQ(read->seal_public_key, id.seal_public_key);
    EXPECT_EQ(read->kdf_params, kSmallestKdf);
    EXPECT_EQ(read->header_length, kIdentityHeaderBytes);
    EXPECT_EQ(read->sealed_secrets.size(), 104u);

    // Spaces and line breaks around the phrase are dropped before the key is derived, so a pasted
    // phrase with a trailing newline still opens the file.
    const auto opened = open_identity(*file, std::string("  ") + std::string(kPhrase) + "\n");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, id);
    EXPECT_EQ(teacher_fingerprint(*opened), teacher_fingerprint(id));
}

TEST(IdentityFile, TwoFilesOfOneIdentityDifferButOpenAlike) {
    const TeacherIdentity id = sample_identity();
    const auto a = seal_identity(id, kPhrase, kSmallestKdf).value();
    const auto b = seal_identity(id, kPhrase, kSmallestKdf).value();
    // seal_identity takes no random source from the caller and draws fresh values itself, so equal
    // input must not give equal files.
    EXPECT_NE(a, b);
    EXPECT_EQ(open_identity(a, kPhrase).value(), open_identity(b, kPhrase).value());
}

TEST(IdentityFile, KeepsItsSettingsAndRefusesBadOnes) {
    const TeacherIdentity id = sample_identity();
    const auto four_lanes = seal_identity(id, kPhrase, {32, 1, 4}).value();
    // The settings travel in the file. open_identity is given the phrase alone and has to derive
    // with these stored values, not with defaults.
    EXPECT_EQ(read_identity_file(four_lanes)->kdf_params, (KdfParams{32, 1, 4}));
    EXPECT_EQ(open_identity(four_lanes, kPhrase).value(), id);
    EXPECT_EQ(seal_identity(id, kPhrase, {64, 1, 0}).error(), CryptoError::bad_kdf_params());
    EXPECT_EQ(seal_identity(id, "too short", {64, 1, 0}).error(), CryptoError::weak_passphrase());  // phrase first
    // Length is judged after trimming: 13 characters are passed in, 11 remain, and that is too
    // few.
    EXPECT_EQ(seal_identity(id, " eleven char ", kSmallestKdf).error(), CryptoError::weak_passphrase());
    // The reader refuses lanes 0 before anything is derived: the file need not
    // even hold sealed secrets.
    Bytes file = four_lanes;
    file[77] = 0;
    EXPECT_EQ(read_identity_file(file).error(), CryptoError::bad_kdf_params());
    EXPECT_EQ(open_identity(file, kPhrase).error(), CryptoError::bad_kdf_params());
    // A huge memory setting is refused, not attempted.
    file = four_lanes;
    // Offset 72 is the top byte of the little-endian memory setting, so 32 becomes 0xFF000020. The
    // refusal has to come before any allocation of that size.
    file[72] = 0xFF;
    EXPECT_EQ(open_identity(file, kPhrase).error(), CryptoError::bad_kdf_params());
}

TEST(IdentityFile, RefusesForeignAndDamagedFiles) {
    const Bytes file = seal_identity(sample_identity(), kPhrase, kSmallestKdf).value();
    // Each call changes one byte in a fresh copy, so the cases don't build on each other.
    auto with = [&](std::size_t at, std::uint8_t v) {
        Bytes f = file;
        f[at] = v;
        return f;
    };
    Bytes appended = file;
    appended.push_back(0);
    // The rows follow the order of the checks: magic, then version, then length. Three bytes can't
    // hold the magic and count as a foreign file, while the bare four-byte magic is recognised and
    // reported as truncated.
    const struct {
        const char* what;
        Bytes bytes;
        CryptoError error;
    } cases[] = {
        {"three bytes", Bytes{'K', 'I', 'V'}, CryptoError::wrong_kind()},
        {"other magic", with(3, 'P'), CryptoError::wrong_kind()},
        {"magic only", Bytes{'K', 'I', 'V', 'I'}, CryptoError::malformed("truncated")},
        {"version 2", with(4, 2), CryptoError::unsupported_version(2)},
        {"cut after the salt", Bytes(file.begin(), file.begin() + 97), CryptoError::malformed("truncated")},
        {"one byte appended", appended, CryptoError::malformed("trailing bytes")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open_identity(c.bytes, kPhrase).error(), c.error) << c.what;
        EXPECT_EQ(read_identity_file(c.bytes).error(), c.error) << c.what;
    }
    EXPECT_EQ(open_identity(file, "a long enough phrasf").error(), CryptoError::wrong_secret());
    // Opening doesn't judge the strength of a phrase. An empty one gets the same answer as a wrong
    // one, unlike in seal_identity.
    EXPECT_EQ(open_identity(file, "").error(), CryptoError::wrong_secret());
}

TEST(IdentityFile, SecretsThatDoNotMatchThePublicKeys) {
    // A file whose header names other keys than the sealed secrets, sealed
    // correctly under the phrase: the keys are checked after opening.
    TeacherIdentity id = sample_identity();
    // os_random() is needed here, since sample_identity() would return the same keys again and
    // nothing would mismatch.
    const TeacherIdentity other = generate_identity(os_random());
    id.seal_public_key = other.seal_public_key;
    // Sealing writes the public keys as given and doesn't compare them with the secrets, which is
    // what lets this file be built.
    const Bytes file = seal_identity(id, kPhrase, kSmallestKdf).value();
    EXPECT_EQ(open_identity(file, kPhrase).error(), CryptoError::malformed("public keys do not match the secrets"));
}

// Every single byte changed, and every cut: refused, never a different identity.
TEST(IdentityFile, EveryByteFlipAndEveryCutIsRefused) {
    const TeacherIdentity id = sample_identity();
    const Bytes file = seal_identity(id, kPhrase, kSmallestKdf).value();
    for (std::size_t i = 0; i < file.size(); ++i) {
        Bytes bad = file;
        bad[i] ^= 0x01;
        const auto opened = open_identity(bad, kPhrase);
        // Just the refusal is checked, because the error depends on where the byte lies: magic,
        // version, settings, keys or sealed part.
        EXPECT_FALSE(opened.has_value()) << "byte " << i;
    }
    // Starts with the empty file and stops one byte short of the whole, which would open.
    for (std::size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(open_identity(std::span(file).first(n), kPhrase).has_value()) << "cut at " << n;
}

TEST(Fingerprint, ShapeAndDependence) {
    const TeacherIdentity id = sample_identity();
    const std::string fp = teacher_fingerprint(id);
    // Four groups of four symbols and three dashes make 19, with the dashes at 4, 9 and 14.
    ASSERT_EQ(fp.size(), 19u);
    for (std::size_t i : {4u, 9u, 14u}) EXPECT_EQ(fp[i], '-');
    std::string symbols = fp;
    std::erase(symbols, '-');
    EXPECT_EQ(symbols.find_first_not_of(CODE_ALPHABET), std::string::npos);
    SealPublicKey other = id.seal_public_key;
    // One bit of the seal key must change the fingerprint, so it covers both public keys and not
    // just the signing key.
    other.bytes[0] ^= 1;
    EXPECT_NE(teacher_fingerprint(id.signing_public_key, other), fp);
    EXPECT_EQ(teacher_fingerprint(id.signing_public_key, id.seal_public_key), fp);
}

}  // namespace
}  // namespace kiv::crypto
