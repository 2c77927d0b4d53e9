// Known answers from the standards: RFC 5869, RFC 9180 A.2.1 and Wycheproof.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "kiv/crypto/hkdf.hpp"
#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/sealed_field.hpp"
#include "kiv/crypto/signing.hpp"
#include "test_support.hpp"

namespace kiv::crypto {
namespace {

using test::Bytes;
using test::hex;
using json = nlohmann::json;

// Copies a borrowed view into an owning vector: a span has no operator==, while two vectors
// compare by length and content and GoogleTest can print both sides on failure.
Bytes to_bytes(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

json load(const std::string& name) { return json::parse(test::read_data_file(name)); }

// Walks the Wycheproof layout, groups holding tests, and passes both levels to fn because some
// files keep the key on the group. The result is the number of calls, which callers compare with a
// fixed total so that a shortened or empty file cannot pass unnoticed.
template <class Fn>
int for_each_case(const json& file, Fn fn) {
    int n = 0;
    for (const auto& group : file["testGroups"])
        for (const auto& t : group["tests"]) {
            fn(group, t);
            // Reached even when fn leaves early: a return or a failed ASSERT inside the lambda
            // ends only that case, so it still counts and the next one runs.
            ++n;
        }
    return n;
}

TEST(Hkdf, Rfc5869TestCase1) {
    // Round brackets matter here: they give 22 bytes of 0x0b, where braces would give the two
    // bytes 22 and 11.
    const Bytes ikm(22, 0x0b);
    const Bytes salt = hex("000102030405060708090a0b0c");
    const Bytes info = hex("f0f1f2f3f4f5f6f7f8f9");
    const HkdfPrk prk = hkdf_extract(salt, ikm);
    EXPECT_EQ(to_bytes(prk.bytes()), hex("077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5"));
    // SHA-256 yields 32 bytes a block, so 42 bytes take the first block whole and 10 bytes of the
    // second, which exercises the chaining between blocks.
    const auto okm = hkdf_expand(prk, info, 42);
    ASSERT_TRUE(okm.has_value());
    EXPECT_EQ(to_bytes(okm->span()),
              hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));
}

TEST(Hkdf, Wycheproof) {
    const int n = for_each_case(load("hkdf_sha256_test.json"), [](const json&, const json& t) {
        const HkdfPrk prk = hkdf_extract(hex(t["salt"].get<std::string>()), hex(t["ikm"].get<std::string>()));
        const auto okm = hkdf_expand(prk, hex(t["info"].get<std::string>()), t["size"].get<std::size_t>());
        if (t["result"] == "valid") {
            ASSERT_TRUE(okm.has_value()) << t["tcId"];
            EXPECT_EQ(to_bytes(okm->span()), hex(t["okm"].get<std::string>())) << t["tcId"];
        } else {
            EXPECT_FALSE(okm.has_value()) << t["tcId"];
        }
    });
    EXPECT_EQ(n, 86);
}

TEST(X25519, Wycheproof) {
    const int n = for_each_case(load("x25519_test.json"), [](const json&, const json& t) {
        SealSecretKey secret;
        const Bytes priv = hex(t["private"].get<std::string>());
        std::copy(priv.begin(), priv.end(), secret.bytes().begin());
        SealPublicKey peer;
        const Bytes pub = hex(t["public"].get<std::string>());
        // The length is checked before the copy because the destination has a fixed size.
        ASSERT_EQ(pub.size(), peer.bytes.size());
        std::copy(pub.begin(), pub.end(), peer.bytes.begin());
        const auto shared = x25519(secret, peer);
        const Bytes expected = hex(t["shared"].get<std::string>());
        if (shared) {
            EXPECT_EQ(to_bytes(shared->bytes()), expected) << t["tcId"];
        } else {
            // Refusing is right only for an all-zero result (RFC 9180 asks for it).
            EXPECT_EQ(expected, Bytes(32, 0)) << t["tcId"];
            // Together with the line above, a refusal passes only when the listed secret is 32
            // zero bytes and the case is not marked valid; a computed secret must match whatever
            // the mark.
            EXPECT_NE(t["result"], "valid") << t["tcId"];
        }
    });
    EXPECT_EQ(n, 518);
}

TEST(XChaCha20Poly1305, WycheproofThroughSealedFields) {
    // Counted by hand because the total from for_each_case would include the cases skipped below
    // for their nonce or key length.
    int checked = 0;
    for_each_case(load("xchacha20_poly1305_test.json"), [&](const json&, const json& t) {
        const Bytes iv = hex(t["iv"].get<std::string>());
        const Bytes key_bytes = hex(t["key"].get<std::string>());
        if (iv.size() != kFieldNonceBytes || key_bytes.size() != kFieldKeyBytes) return;  // not expressible here
        FieldKey key;
        std::copy(key_bytes.begin(), key_bytes.end(), key.bytes().begin());
        const Bytes aad = hex(t["aad"].get<std::string>());
        const Bytes msg = hex(t["msg"].get<std::string>());
        // A sealed field is laid out as nonce, ciphertext, tag, so the three separate vector
        // values are joined in that order before opening.
        Bytes field = iv;
        for (const char* part : {"ct", "tag"}) {
            const Bytes b = hex(t[part].get<std::string>());
            field.insert(field.end(), b.begin(), b.end());
        }
        const auto opened = open_field(key, field, aad);
        if (t["result"] == "valid") {
            ASSERT_TRUE(opened.has_value()) << t["tcId"];
            EXPECT_EQ(to_bytes(opened->span()), msg) << t["tcId"];
            // Sealing with the same nonce gives the very same field.
            test::ScriptedRandom random(iv);
            EXPECT_EQ(seal_field(key, msg, aad, random).value(), field) << t["tcId"];
        } else {
            ASSERT_FALSE(opened.has_value()) << t["tcId"];
            // Every invalid case must report this one error, whichever part of the input was
            // altered.
            EXPECT_EQ(opened.error(), CryptoError::wrong_secret()) << t["tcId"];
        }
        ++checked;
    });
    // A lower bound rather than an exact total: it fails if the length filter starts to skip
    // nearly everything.
    EXPECT_GT(checked, 250);
}

TEST(Ed25519, WycheproofStrictVerification) {
    const int n = for_each_case(load("ed25519_test.json"), [](const json& group, const json& t) {
        SignPublicKey key;
        const Bytes pk = hex(group["publicKey"]["pk"].get<std::string>());
        ASSERT_EQ(pk.size(), key.bytes.size());
        std::copy(pk.begin(), pk.end(), key.bytes.begin());
        const Bytes sig = hex(t["sig"].get<std::string>());
        const bool valid = t["result"] == "valid";
        // This must come before the fixed-extent span below, since building one from a buffer of
        // another length is undefined behaviour. A wrong length passes only if the vector is not
        // marked valid.
        if (sig.size() != kSignatureBytes) {  // refused by the type: a signature is 64 bytes
            EXPECT_FALSE(valid) << t["tcId"];
            return;
        }
        const auto r = verify_signature(key, hex(t["msg"].get<std::string>()),
                                        std::span<const std::uint8_t, kSignatureBytes>(sig.data(), kSignatureBytes));
        EXPECT_EQ(r.has_value(), valid) << t["tcId"] << " " << t["comment"];
        if (!r) {
            EXPECT_EQ(r.error(), CryptoError::bad_signature());
        }
    });
    EXPECT_EQ(n, 151);
}

TEST(Ed25519, AllZeroPublicKeyIsRefused) {
    const Signature sig{};
    EXPECT_EQ(verify_signature(SignPublicKey{}, test::hex("00"), sig).error(), CryptoError::bad_signature());
}

// The neutral point as public key and as R with S = 0 satisfies the equation
// for every message: only the small-order checks of strict verification refuse
// this forgery.
TEST(Ed25519, NeutralKeyAndNeutralRAreRefused) {
    // Ed25519 encodes a point as its y coordinate in little-endian order with the sign of x in the
    // top bit, so a 1 followed by zeros is y = 1, x = 0: the neutral point. The first 32 signature
    // bytes are R and the last 32 are S, hence the same 1 in sig[0].
    SignPublicKey neutral;
    neutral.bytes[0] = 1;
    Signature sig{};
    sig[0] = 1;
    for (const Bytes& msg : {Bytes{}, Bytes{'K', 'I', 'V', 'P'}})
        EXPECT_EQ(verify_signature(neutral, msg, sig).error(), CryptoError::bad_signature());
}

// The values of the first section of the RFC's text, up to the second encryption.
std::map<std::string, Bytes> read_rfc9180_vector() {
    // Reads "name: hex" lines into a map, where a value may run over several lines. Lines with
    // neither a colon nor pure hex are skipped without clearing the current name, so a blank line
    // inside a value does not cut it short.
    std::istringstream in(test::read_data_file("rfc9180-a21-x25519-sha256-chacha20poly1305.txt"));
    std::map<std::string, Bytes> out;
    std::string line, current;
    auto is_hex = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    };
    while (std::getline(in, line)) {
        // Later encryptions reuse names such as ct, and the assignment below would replace the
        // first values with theirs.
        if (line.rfind("sequence number: 1", 0) == 0) break;
        // A line of bare hex continues the last name: "ikm: 0a0b" followed by "0c" gives 0a 0b 0c.
        // Each line is decoded alone, so it must hold an even number of digits; hex drops an odd
        // last one.
        if (is_hex(line) && !current.empty()) {
            const Bytes more = hex(line);
            out[current].insert(out[current].end(), more.begin(), more.end());
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos || line[0] == '#') continue;
        current = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // Text that is not hex, or nothing after the colon, starts an empty entry, which following
        // hex lines can still fill.
        out[current] = is_hex(value) ? hex(value) : Bytes{};
    }
    return out;
}

TEST(Hpke, Rfc9180A21BaseModeSingleShot) {
    // Not const, because operator[] on a map inserts missing names; a name absent from the file
    // reads as empty bytes.
    auto v = read_rfc9180_vector();

    const HpkeKeyPair recipient = hpke_derive_key_pair(v["ikmR"]);
    EXPECT_EQ(to_bytes(recipient.secret.bytes()), v["skRm"]);
    EXPECT_EQ(to_bytes(recipient.public_key.bytes), v["pkRm"]);
    const HpkeKeyPair ephemeral = hpke_derive_key_pair(v["ikmE"]);
    EXPECT_EQ(to_bytes(ephemeral.secret.bytes()), v["skEm"]);
    EXPECT_EQ(to_bytes(ephemeral.public_key.bytes), v["pkEm"]);

    // The sealer draws ikmE from its random source.
    test::ScriptedRandom random(v["ikmE"]);
    const auto sealed = hpke_seal(recipient.public_key, v["info"], v["aad"], v["pt"], random);
    ASSERT_TRUE(sealed.has_value());
    // Exactly one draw of this size: a further draw would take bytes from the counter instead of
    // the script.
    EXPECT_EQ(random.sizes, std::vector<std::size_t>{kHpkeIkmBytes});
    EXPECT_EQ(to_bytes(sealed->enc), v["enc"]);
    EXPECT_EQ(sealed->ciphertext, v["ct"]);

    HpkeEnc enc{};
    std::copy(v["enc"].begin(), v["enc"].end(), enc.begin());
    const auto opened = hpke_open(enc, recipient.secret, v["info"], v["aad"], v["ct"]);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(to_bytes(opened->span()), v["pt"]);

    // Other info, other associated data or an altered byte: no plaintext.
    EXPECT_FALSE(hpke_open(enc, recipient.secret, v["aad"], v["aad"], v["ct"]).has_value());
    // Here info stands in for the associated data; the line before swaps them the other way round.
    EXPECT_FALSE(hpke_open(enc, recipient.secret, v["info"], v["info"], v["ct"]).has_value());
    Bytes altered = v["ct"];
    altered[3] ^= 1;
    EXPECT_FALSE(hpke_open(enc, recipient.secret, v["info"], v["aad"], altered).has_value());
    // The ephemeral key pair is genuine but not the recipient's, so its secret must not open the
    // message.
    EXPECT_FALSE(hpke_open(enc, ephemeral.secret, v["info"], v["aad"], v["ct"]).has_value());
}

TEST(Hpke, SealingToASmallOrderKeyIsRefused) {
    // With no script the draws come from the counter, starting 7, 138, 13 (2 * 131 + 7 = 269, cut
    // to a byte), so the run is repeatable.
    test::ScriptedRandom random;
    EXPECT_FALSE(hpke_seal(SealPublicKey{}, {}, {}, test::hex("00"), random).has_value());
}

}  // namespace
}  // namespace kiv::crypto
