// Codes, symbol texts, pass phrases, key-derivation bounds, sealed fields and
// error texts.
#include <gtest/gtest.h>
#include <sodium.h>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/digest.hpp"
#include "kiv/crypto/kdf.hpp"
#include "kiv/crypto/sealed_field.hpp"
#include "kiv/format/binary.hpp"
#include "test_support.hpp"

namespace kiv::crypto {
namespace {

using test::Bytes;
using test::hex;

// Spaces, tabs and hyphens are skipped wherever they stand, even doubled or at the ends, and
// letters are accepted in either case.
TEST(ParseCode, AcceptsWhatPeopleType) {
    const struct {
        const char* typed;
        const char* canonical;
    } cases[] = {
        {"  abcd-efgh-jkmn ", "ABCDEFGHJKMN"},
        {"ABCD EFGH JKMN", "ABCDEFGHJKMN"},
        {"abcd\tefgh\tjkmn", "ABCDEFGHJKMN"},
        {"ABCDEFGHJKMN", "ABCDEFGHJKMN"},
        {"IiLl-OoPQ-RSTV", "111100PQRSTV"},  // I and L read as 1, O as 0
        {"--0123-4567-89XZ--", "0123456789XZ"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_code(c.typed), std::optional<std::string>(c.canonical)) << c.typed;
}

// A code is exactly twelve symbols, so eleven and thirteen are both refused. U is not in the
// alphabet in either case, and an underscore, newline, dot or accented letter refuses the whole
// text instead of being skipped like a hyphen.
TEST(ParseCode, RefusesWhatIsNoCode) {
    for (const char* typed : {"", "ABCD-EFGH-JKM", "ABCD-EFGH-JKMNP", "ABCD-EFGH-JKMU", "abcd-efgh-jkmu",
                              "ABCD_EFGH_JKMN", "ABCD\nEFGH-JKMN", "ABCD-EFGH-JKMÉ", "ABCD.EFGH.JKMN"})
        EXPECT_EQ(parse_code(typed), std::nullopt) << typed;
}

TEST(NewCode, ShownFormAndItsDraw) {
    // Twelve symbols of 5 bits take 60 of these 64 bits. With all bits set each symbol is 11111,
    // value 31, which is written Z.
    test::ScriptedRandom random(Bytes(8, 0xFF));
    EXPECT_EQ(new_code(random), "ZZZZ-ZZZZ-ZZZZ");
    // The whole code comes from a single draw of kCodeRandomBytes.
    EXPECT_EQ(random.sizes, std::vector<std::size_t>{kCodeRandomBytes});
    for (int i = 0; i < 50; ++i) {
        const std::string code = new_code(os_random());
        ASSERT_EQ(code.size(), kCodeShownChars);
        EXPECT_EQ(code[4], '-');
        EXPECT_EQ(code[9], '-');
        std::string symbols = code;
        std::erase(symbols, '-');
        // The shown form must parse back to its own symbols, so a new code may hold no letter that
        // parse_code would refuse or read as another.
        EXPECT_EQ(parse_code(code), symbols);
    }
}

TEST(EncodeSymbols, KnownAnswers) {
    EXPECT_EQ(encode_symbols(Bytes{0xFF}, 5), "Z");  // 8 bits give one symbol; 3 dropped
    // 64 zero bits hold 12 whole symbols; the 4 bits left over are dropped.
    EXPECT_EQ(encode_symbols(Bytes(8, 0), 12), "000000000000");
    // 0x08 0x86 = 00001 00010 00011 0: symbols 1, 2, 3
    EXPECT_EQ(encode_symbols(Bytes{0x08, 0x86}, 3), "123");
    // The count is an upper limit: 16 bits hold three whole symbols, so asking for ten still gives
    // three.
    EXPECT_EQ(encode_symbols(Bytes{0x08, 0x86}, 10), "123");
    // 32 bytes are 256 bits: 51 symbols use 255 of them and the last bit is dropped.
    EXPECT_EQ(encode_symbols(Bytes(32, 0xA5), 51).size(), 51u);
    EXPECT_EQ(encode_symbols({}, 4), "");
}

TEST(GroupSymbols, CutsIntoGroups) {
    EXPECT_EQ(group_symbols("ABCDEFGHJK", 5), "ABCDE-FGHJK");
    // Seven symbols in threes leave a last group of one, with no hyphen after it.
    EXPECT_EQ(group_symbols("ABCDEFG", 3), "ABC-DEF-G");
    EXPECT_EQ(group_symbols("", 4), "");
}

TEST(Sha256Parts, IsTheHashOfTheConcatenation) {
    const Bytes abc = {'a', 'b', 'c'};
    const Sha256Digest expected = sha256(abc);
    // This is the well-known SHA-256 test value for "abc", so the hash is checked against the
    // standard and not just against itself.
    EXPECT_EQ(Bytes(expected.begin(), expected.end()),
              hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // An empty part adds nothing, and no separator or length goes between the parts. A caller for
    // whom the cuts matter has to encode them in the parts.
    EXPECT_EQ(sha256_parts({Bytes{'a'}, Bytes{}, Bytes{'b', 'c'}}), expected);
}

TEST(Passphrase, CountsCharactersOfTheTrimmedText) {
    // The six outer spaces do not count: 17 characters typed leave 11, one short of the minimum of
    // 12.
    EXPECT_EQ(check_passphrase("   abcdefghijk   ").error(), CryptoError::weak_passphrase());  // 11
    // Trimming also takes off Unicode spaces, here a no-break and an ideographic one. Characters
    // are counted, not bytes: by bytes, six of these letters would already reach 12.
    const auto accented = check_passphrase("\u00a0éééééééééééé\u3000");  // 12 letters, 24 bytes
    ASSERT_TRUE(accented.has_value());
    EXPECT_EQ(accented->text(), "éééééééééééé");
    EXPECT_EQ(check_passphrase("\tcorrect horse battery\n")->text(), "correct horse battery");
    EXPECT_EQ(trim_passphrase("  abc ").text(), "abc");  // opening never counts
}

TEST(KdfParams, Bounds) {
    // The cases sit on both sides of each bound: 1 to 4 lanes, 1 to 16 iterations, and memory from
    // 8 KiB per lane up to 1048576 KiB. So 8 is enough for one lane, while four lanes need 32 and
    // 31 is refused.
    const struct {
        KdfParams p;
        bool ok;
    } cases[] = {
        {{8, 1, 1}, true},        {{32, 1, 4}, true},     {{1048576, 16, 1}, true}, {{65536, 3, 1}, true},
        {{64, 1, 0}, false},      {{64, 1, 5}, false},    {{64, 0, 1}, false},      {{64, 17, 1}, false},
        {{7, 1, 1}, false},       {{31, 1, 4}, false},    {{1048577, 1, 1}, false},
    };
    for (const auto& c : cases) {
        const auto r = check_kdf_params(c.p);
        EXPECT_EQ(r.has_value(), c.ok) << c.p.memory_kib << "/" << c.p.iterations << "/" << c.p.lanes;
        if (!c.ok) {
            EXPECT_EQ(r.error(), CryptoError::bad_kdf_params());
            // derive_key applies the same bounds itself, so a caller that skips check_kdf_params
            // gets the same error and no key.
            EXPECT_EQ(derive_key(Bytes{1}, Salt{}, c.p).error(), CryptoError::bad_kdf_params());
        }
    }
}

// libsodium's Argon2id is a second implementation, with a single lane: both
// must agree for one lane, and more lanes must change the key.
TEST(DeriveKey, IsArgon2idVersion13AndUsesTheLanes) {
    const Bytes password = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    Salt salt{};
    const std::string_view s = "somesaltsomesalt";
    std::copy(s.begin(), s.end(), salt.begin());
    const auto one = derive_key(password, salt, {64, 2, 1});
    ASSERT_TRUE(one.has_value());
    std::array<std::uint8_t, 32> reference{};
    // crypto_pwhash takes its memory in bytes, so the 64 KiB given to derive_key is 64 * 1024
    // here; the 2 is the number of iterations in both calls.
    ASSERT_EQ(crypto_pwhash(reference.data(), reference.size(), reinterpret_cast<const char*>(password.data()),
                            password.size(), salt.data(), 2, 64 * 1024, crypto_pwhash_ALG_ARGON2ID13),
              0);
    EXPECT_EQ(Bytes(one->bytes().begin(), one->bytes().end()), Bytes(reference.begin(), reference.end()));

    const auto four = derive_key(password, salt, {64, 2, 4});
    ASSERT_TRUE(four.has_value());
    EXPECT_FALSE(*one == *four);
    Salt other = salt;
    // One flipped salt bit must give another key for the same password and settings.
    other[0] ^= 1;
    EXPECT_FALSE(*one == derive_key(password, other, {64, 2, 1}).value());
}

TEST(SealedField, SizesAndRoundTrip) {
    FieldKey key;
    key.bytes()[0] = 7;
    const Bytes ad = {'a', 'd'};
    // An empty plaintext still costs the nonce and the tag: 24 + 16 = 40 bytes.
    EXPECT_EQ(seal_field(key, {}, ad, os_random())->size(), 40u);
    const Bytes plain(64, 0x5A);
    const auto field = seal_field(key, plain, ad, os_random());
    ASSERT_EQ(field->size(), 104u);
    const auto opened = open_field(key, *field, ad);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(Bytes(opened->span().begin(), opened->span().end()), plain);
}

TEST(SealedField, EveryAlteredBitAndOtherDataAreWrongSecret) {
    FieldKey key;
    const Bytes ad = {'x'};
    const auto field = seal_field(key, Bytes{1, 2, 3}, ad, os_random()).value();
    // Three bytes of plaintext make a 43-byte field, so 344 flips cover nonce, ciphertext and tag.
    // Flip i hits byte i / 8: i = 10 is bit 2 of byte 1.
    for (std::size_t i = 0; i < field.size() * 8; ++i) {
        Bytes bad = field;
        bad[i / 8] ^= static_cast<std::uint8_t>(1 << (i % 8));
        EXPECT_EQ(open_field(key, bad, ad).error(), CryptoError::wrong_secret()) << i;
    }
    // Other associated data fails with the same error as another key or an altered byte, so a
    // caller cannot tell these causes apart.
    EXPECT_EQ(open_field(key, field, Bytes{'y'}).error(), CryptoError::wrong_secret());
    FieldKey other;
    other.bytes()[31] = 1;
    EXPECT_EQ(open_field(other, field, ad).error(), CryptoError::wrong_secret());
    // Below 24 bytes not even the nonce fits, and the field is malformed whatever the key. From 24
    // to 39 bytes the nonce fits but the tag does not, which counts as a failed decryption.
    EXPECT_EQ(open_field(key, Bytes(23, 0), ad).error(), CryptoError::malformed("encrypted field too short"));
    EXPECT_EQ(open_field(key, Bytes(24, 0), ad).error(), CryptoError::wrong_secret());
    EXPECT_EQ(open_field(key, Bytes(39, 0), ad).error(), CryptoError::wrong_secret());
}

TEST(CryptoErrorText, FixedTexts) {
    const struct {
        CryptoError e;
        const char* text;
    } cases[] = {
        {CryptoError::wrong_kind(), "not a file of the expected kind"},
        {CryptoError::unsupported_version(2), "unsupported format version 2"},
        {CryptoError::malformed("truncated"), "malformed file: truncated"},
        {CryptoError::bad_signature(), "the signature does not match: altered or forged"},
        {CryptoError::wrong_secret(), "cannot decrypt: wrong code, passphrase or identity, or altered data"},
        {CryptoError::weak_passphrase(), "the passphrase needs at least 12 characters"},
        {CryptoError::bad_code(), "the code does not have the expected form"},
        {CryptoError::not_allowed("this package has no end code"), "not allowed: this package has no end code"},
        {CryptoError::bad_kdf_params(), "key derivation settings out of bounds"},
    };
    // Where an error carries a version number or a reason, the text must include it.
    for (const auto& c : cases) EXPECT_EQ(crypto_error_text(c.e), c.text);
    // The name form gives the variant, with its detail in brackets, instead of a sentence.
    EXPECT_EQ(crypto_error_name(CryptoError::malformed("truncated")), "Malformed(truncated)");
    EXPECT_EQ(crypto_error_name(CryptoError::unsupported_version(9)), "UnsupportedVersion(9)");
}

// Reader errors become Malformed with a fixed or passed-on reason. An unsupported version keeps
// its own kind and number, so that it is not taken for damage.
TEST(CryptoErrorFromBinary, MapsEveryVariant) {
    using format::BinaryError;
    EXPECT_EQ(crypto_error_from_binary(BinaryError::truncated()), CryptoError::malformed("truncated"));
    EXPECT_EQ(crypto_error_from_binary(BinaryError::trailing_bytes()), CryptoError::malformed("trailing bytes"));
    EXPECT_EQ(crypto_error_from_binary(BinaryError::not_utf8()), CryptoError::malformed("text is not UTF-8"));
    EXPECT_EQ(crypto_error_from_binary(BinaryError::unsupported_version(7)), CryptoError::unsupported_version(7));
    EXPECT_EQ(crypto_error_from_binary(BinaryError::invalid("repeated file path")),
              CryptoError::malformed("repeated file path"));
}

TEST(SecretBytes, EqualityAndShrinking) {
    SecretBytes a(Bytes{1, 2, 3, 4});
    a.shrink_to(2);
    EXPECT_EQ(a, SecretBytes(Bytes{1, 2}));
    // Same length, with only the last byte different: equality has to compare contents and not
    // just sizes.
    EXPECT_FALSE(a == SecretBytes(Bytes{1, 3}));
    SecretBytes b = std::move(a);
    // The moved-from object must end up empty, so that the secret is held in one place.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 2u);
}

}  // namespace
}  // namespace kiv::crypto
