/*
 * Seals answer records for a teacher's key and checks that opening gives them back, while altered,
 * cut, foreign or mismatched files are refused. Fixture supplies a teacher, a package header and a
 * matching record. Tests either damage what seal_copy made or use hand_sealed to wrap contents
 * that seal_copy would not produce. The offsets used below come from the file layout: version at
 * 4, package id at 5, seal key at 21, encapsulated key at 53, ciphertext length at 85 and
 * ciphertext at 89.
 */
#include "kiv/crypto/copy.hpp"

#include <gtest/gtest.h>

#include "kiv/crypto/file_kind.hpp"
#include "kiv/crypto/identity.hpp"

#include <optional>
#include <random>

#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "package_fixture.hpp"

namespace kiv::crypto {
namespace {

using test::Bytes;

// Seals a real package and reads its header back, so that the package id and seal key belong to
// this teacher and the record matches them, as seal_copy requires. The record has a non-ASCII
// name, a time extension, an answer with two options and one marked as reported, so a round trip
// exercises all of these.
struct Fixture {
    TeacherIdentity teacher = test::teacher(1);
    PackageHeader header;
    format::CopyRecord record;

    Fixture() {
        const Bytes pkg = seal_package(teacher, test::sample_paper(), {}, {},
                                       test::options(Opening::code(test::kOpeningCode), std::nullopt, false),
                                       os_random())
                              .value();
        header = read_package_header(pkg).value();
        record.package_id = header.package_id;
        record.name = "Zoé Martin";
        record.elapsed = 300;
        record.extension = format::TimeExtension::Third;
        record.answers = {{"q1", {"q1-o1"}, 30, false}, {"q2", {"q2-o1", "q2-o3"}, 60, true}};
        record.events = {format::new_copy_event(10, format::CopyEventKind::Select, "q1", "q1-o1"),
                         format::new_copy_event(300, format::CopyEventKind::Finished, "", "")};
    }
};

// A .kivres put together by hand around any record bytes, sealed correctly.
Bytes hand_sealed(const PackageId& outer_id, const SealPublicKey& key, const Bytes& record_bytes) {
    // Magic and version, then id and key: 5 + 16 + 32 = 53 header bytes.
    Bytes file = {'K', 'I', 'V', 'R', 1};
    file.insert(file.end(), outer_id.begin(), outer_id.end());
    file.insert(file.end(), key.bytes.begin(), key.bytes.end());
    // At this point file holds just the header, which is bound into the seal as associated data.
    // Appending anything before this call would give a copy that does not open.
    const auto sealed = hpke_seal(key, format::as_bytes(labels::kResultInfo), file, record_bytes, os_random()).value();
    file.insert(file.end(), sealed.enc.begin(), sealed.enc.end());
    const auto n = static_cast<std::uint32_t>(sealed.ciphertext.size());
    // Low byte first: a length of 300 (0x12C) is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    file.insert(file.end(), sealed.ciphertext.begin(), sealed.ciphertext.end());
    return file;
}

TEST(Copy, SealAndOpen) {
    const Fixture f;
    test::ScriptedRandom random;
    const auto sealed = seal_copy(f.header, f.record, random);
    ASSERT_TRUE(sealed.has_value());
    // Sealing asks for randomness once, for exactly kHpkeIkmBytes.
    EXPECT_EQ(random.sizes, std::vector<std::size_t>{kHpkeIkmBytes});
    const Bytes& file = sealed->bytes;
    // The overhead is the same for any record, so the file grows byte for byte with the record.
    EXPECT_EQ(file.size(), format::write_copy_record(f.record).size() + kCopyOverheadBytes);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{'K', 'I', 'V', 'R', 1}));
    EXPECT_EQ(Bytes(file.begin() + 5, file.begin() + 21), Bytes(f.header.package_id.begin(), f.header.package_id.end()));
    EXPECT_EQ(Bytes(file.begin() + 21, file.begin() + 53),
              Bytes(f.header.seal_public_key.bytes.begin(), f.header.seal_public_key.bytes.end()));

    const auto opened = open_copy(file, f.teacher);
    ASSERT_TRUE(opened.has_value()) << crypto_error_name(opened.error());
    EXPECT_EQ(opened->record, f.record);
    EXPECT_EQ(opened->receipt, sealed->receipt);
    // The receipt can be computed from the file's bytes alone, so sealing, opening and someone
    // without the teacher's key all arrive at the same one.
    EXPECT_EQ(copy_receipt(file), sealed->receipt);
    // Five characters, a hyphen at index 5, then five more.
    ASSERT_EQ(sealed->receipt.size(), 11u);
    EXPECT_EQ(sealed->receipt[5], '-');
}

// Each sealing draws fresh randomness, so the same record gives different bytes. The receipt
// stands for the file and not for the answers in it.
TEST(Copy, SealingTwiceGivesTwoFilesAndTwoReceipts) {
    const Fixture f;
    const auto a = seal_copy(f.header, f.record, os_random()).value();
    const auto b = seal_copy(f.header, f.record, os_random()).value();
    EXPECT_NE(a.bytes, b.bytes);
    EXPECT_NE(a.receipt, b.receipt);
}

TEST(Copy, RecordOfAnotherPackageIsNotSealed) {
    Fixture f;
    // One changed bit is enough: seal_copy compares the record's id with the header's and returns
    // an error instead of a file.
    f.record.package_id[0] ^= 1;
    EXPECT_EQ(seal_copy(f.header, f.record, os_random()).error(),
              CryptoError::not_allowed("the copy answers another package"));
}

TEST(Copy, RefusesForeignAndDamagedFiles) {
    const Fixture f;
    const Bytes file = seal_copy(f.header, f.record, os_random())->bytes;
    Bytes other_magic = file;
    other_magic[3] = 'P';
    Bytes v2 = file;
    v2[4] = 2;
    Bytes appended = file;
    appended.push_back(0);
    // A file shorter than the magic, or with another one, is of the wrong kind. Once the magic
    // matches, a missing version byte counts as truncation. The ciphertext length must then match
    // what is left exactly: fewer bytes are truncated, more are trailing.
    const struct {
        const char* what;
        Bytes bytes;
        CryptoError error;
    } cases[] = {
        {"three bytes", Bytes{'K', 'I', 'V'}, CryptoError::wrong_kind()},
        {"other magic", other_magic, CryptoError::wrong_kind()},
        {"magic only", Bytes{'K', 'I', 'V', 'R'}, CryptoError::malformed("truncated")},
        {"version 2", v2, CryptoError::unsupported_version(2)},
        {"cut inside the ciphertext", Bytes(file.begin(), file.end() - 5), CryptoError::malformed("truncated")},
        {"a byte appended", appended, CryptoError::malformed("trailing bytes")},
    };
    for (const auto& c : cases) EXPECT_EQ(open_copy(c.bytes, f.teacher).error(), c.error) << c.what;
}

// The framing check, as the player makes it on a kept copy before offering it
// again: anything but a whole copy of this very package is refused, without
// any key.
TEST(Copy, LayoutCheckTakesOnlyAWholeCopyOfThisPackage) {
    const Fixture f;
    const Bytes file = seal_copy(f.header, f.record, os_random())->bytes;
    const auto cut = [&](std::size_t n) { return Bytes(file.begin(), file.begin() + static_cast<long>(n)); };
    // Rewrites just the length at bytes 85 to 88, low byte first, and leaves the ciphertext as it
    // is, so that the two disagree.
    const auto with_length = [&](std::uint32_t n) {
        Bytes b = file;
        for (int i = 0; i < 4; ++i) b[85 + i] = static_cast<std::uint8_t>(n >> (8 * i));
        return b;
    };
    const auto ciphertext_bytes = static_cast<std::uint32_t>(file.size() - 89);
    Bytes appended = file;
    appended.push_back(0);
    Bytes v2 = file;
    v2[4] = 2;
    Bytes other_key = file;
    // Byte 21 is the first of the seal key. The package id before it still matches, so it is the
    // key comparison that has to refuse this file.
    other_key[21] ^= 1;
    // A copy of another package of the same teacher, and one for another teacher.
    const PackageHeader other_package =
        read_package_header(seal_package(f.teacher, test::sample_paper(), {}, {},
                                         test::options(Opening::none(), std::nullopt, false), os_random())
                                .value())
            .value();
    format::CopyRecord other_record = f.record;
    other_record.package_id = other_package.package_id;
    // The fixed seed gives the same noise on every run, so the expected error does not depend on
    // chance.
    std::mt19937 rng(77);
    Bytes noise(200);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());

    const auto truncated = CryptoError::malformed("truncated");
    // The cuts at 20, 84 and 88 each stop one byte short of the end of a field: package id,
    // encapsulated key and length. At 89 the length can be read, but none of the bytes it promises
    // follow. A length one too large runs past the end and is truncated; one too small leaves a
    // byte over, hence trailing bytes.
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<CryptoError> error;  // none: the copy is taken
    } cases[] = {
        {"the copy whole", file, std::nullopt},
        {"empty", {}, CryptoError::wrong_kind()},
        {"three bytes", cut(3), CryptoError::wrong_kind()},
        {"magic only", cut(4), truncated},
        {"cut in the package id", cut(20), truncated},
        {"header only", cut(kCopyHeaderBytes), truncated},
        {"cut in the encapsulated key", cut(84), truncated},
        {"cut in the length", cut(88), truncated},
        {"no ciphertext", cut(89), truncated},
        {"200 bytes", cut(200), truncated},
        {"last byte missing", cut(file.size() - 1), truncated},
        {"a byte appended", appended, CryptoError::malformed("trailing bytes")},
        {"length one too large", with_length(ciphertext_bytes + 1), truncated},
        {"length one too small", with_length(ciphertext_bytes - 1), CryptoError::malformed("trailing bytes")},
        {"version 2", v2, CryptoError::unsupported_version(2)},
        {"200 random bytes", noise, CryptoError::wrong_kind()},
        {"another package", seal_copy(other_package, other_record, os_random())->bytes,
         CryptoError::not_allowed("the copy answers another package")},
        {"another seal key", other_key, CryptoError::not_allowed("the copy is sealed for another key")},
    };
    for (const auto& c : cases) {
        const auto checked = check_copy_layout(f.header, c.bytes);
        if (!c.error) {
            // The streamed text is evaluated only when the check fails, so error() is not called
            // on a result that holds a value.
            EXPECT_TRUE(checked.has_value()) << c.what << ": " << crypto_error_name(checked.error());
            continue;
        }
        // This has to be an ASSERT: error() may be read below only if there is no value.
        ASSERT_FALSE(checked.has_value()) << c.what;
        EXPECT_EQ(checked.error(), *c.error) << c.what;
    }
    ASSERT_GT(file.size(), 200u);  // the cut at 200 falls inside the ciphertext

    // The fields read are the file's own, the ciphertext a view into it.
    const CopyLayout layout = read_copy_layout(file).value();
    EXPECT_EQ(layout.package_id, f.header.package_id);
    EXPECT_EQ(layout.seal_public_key, f.header.seal_public_key);
    // Equal pointers show that the ciphertext was not copied, so file must outlive layout.
    EXPECT_EQ(layout.ciphertext.data(), file.data() + 89);
    EXPECT_EQ(layout.ciphertext.size(), ciphertext_bytes);
}

TEST(Copy, OtherTeacherOrAlteredBytesAreWrongSecret) {
    const Fixture f;
    const Bytes file = seal_copy(f.header, f.record, os_random())->bytes;
    // The file is undamaged here; another teacher's key gives the same error as altered bytes do.
    EXPECT_EQ(open_copy(file, test::teacher(2)).error(), CryptoError::wrong_secret());
    // The first and last bytes of the package id (5, 20), the seal key (21, 52) and the
    // encapsulated key (53, 84), then two in the ciphertext. Magic, version and length are left
    // out, because damage there is reported as a framing error before any decryption.
    for (std::size_t at : {5u, 20u, 21u, 52u, 53u, 84u, 89u, 100u}) {
        Bytes bad = file;
        bad[at] ^= 0x10;
        EXPECT_EQ(open_copy(bad, f.teacher).error(), CryptoError::wrong_secret()) << at;
    }
    Bytes last = file;
    last.back() ^= 1;
    EXPECT_EQ(open_copy(last, f.teacher).error(), CryptoError::wrong_secret());
}

TEST(Copy, InnerAndOuterPackageIdsMustAgree) {
    const Fixture f;
    PackageId other = f.header.package_id;
    other[15] ^= 0xFF;
    // The outer id is changed before sealing, so the seal itself is correct and the file decrypts.
    // Only comparing the outer id with the one in the record can refuse it.
    const Bytes file = hand_sealed(other, f.header.seal_public_key, format::write_copy_record(f.record));
    EXPECT_EQ(open_copy(file, f.teacher).error(), CryptoError::malformed("paper id differs inside and outside"));
}

TEST(Copy, EarlierRecordVersionsOpenAndBadRecordsAreMalformed) {
    const Fixture f;
    // Version 1: no extension byte, no reported byte.
    Bytes v1 = {1};
    v1.insert(v1.end(), f.header.package_id.begin(), f.header.package_id.end());
    // Numbers and length prefixes take four bytes, low byte first: 2, 0, 0, 0 is the length of
    // "Al", and 9, 0, 0, 0 an elapsed time of 9.
    const Bytes rest = {2, 0, 0, 0, 'A', 'l', 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // name, elapsed, departures, away
                        1, 0, 0, 0, 2, 0, 0, 0, 'q', '1', 5, 0, 0, 0, 0, 0, 0, 0,  // one answer, no options
                        0, 0, 0, 0};                                              // no events
    v1.insert(v1.end(), rest.begin(), rest.end());
    const auto opened = open_copy(hand_sealed(f.header.package_id, f.header.seal_public_key, v1), f.teacher);
    ASSERT_TRUE(opened.has_value()) << crypto_error_name(opened.error());
    EXPECT_EQ(opened->record.name, "Al");
    // What version 1 does not store is filled in on reading: no extension here, and not reported
    // for the answer below.
    EXPECT_EQ(opened->record.extension, format::TimeExtension::None);
    ASSERT_EQ(opened->record.answers.size(), 1u);
    EXPECT_FALSE(opened->record.answers[0].reported);

    Bytes v4 = v1;
    v4[0] = 4;
    // The version refused is that of the record inside the seal; the file around it is still
    // version 1.
    EXPECT_EQ(open_copy(hand_sealed(f.header.package_id, f.header.seal_public_key, v4), f.teacher).error(),
              CryptoError::unsupported_version(4));
    Bytes trailing = format::write_copy_record(f.record);
    // The extra byte is sealed along with the record, so the outer length is right and it is the
    // record's own reader that has to notice it.
    trailing.push_back(0);
    EXPECT_EQ(open_copy(hand_sealed(f.header.package_id, f.header.seal_public_key, trailing), f.teacher).error(),
              CryptoError::malformed("trailing bytes"));
}

// Every single byte changed, and every cut: refused, never an altered record.
TEST(Copy, EveryByteFlipAndEveryCutIsRefused) {
    const Fixture f;
    const Bytes file = seal_copy(f.header, f.record, os_random())->bytes;
    // Only the refusal is checked, since the error depends on where the byte falls: a wrong kind
    // in the magic, a wrong secret in the ciphertext.
    for (std::size_t i = 0; i < file.size(); ++i) {
        Bytes bad = file;
        bad[i] ^= 0x01;
        EXPECT_FALSE(open_copy(bad, f.teacher).has_value()) << "byte " << i;
    }
    // n stops short of file.size(), because the whole file would open.
    for (std::size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(open_copy(std::span(file).first(n), f.teacher).has_value()) << "cut at " << n;
}

}  // namespace
}  // namespace kiv::crypto

namespace kiv::crypto {
namespace {

TEST(Copy, RandomMutationsAreRefused) {
    const Fixture f;
    const Bytes file = seal_copy(f.header, f.record, os_random())->bytes;
    // A fixed seed makes a failing round repeatable; the round number is printed with the failure.
    std::mt19937 rng(1234);
    for (int round = 0; round < 500; ++round) {
        Bytes bad = file;
        const int edits = 1 + static_cast<int>(rng() % 4);
        // XOR with a value from 1 to 255 changes the byte it hits, where 0 would leave it as it
        // was.
        for (int e = 0; e < edits; ++e) bad[rng() % bad.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        // About one round in three also changes the length, to anything from 0 to one byte more
        // than before; the added byte is a zero.
        if (rng() % 3 == 0) bad.resize(rng() % (bad.size() + 2));
        EXPECT_FALSE(open_copy(bad, f.teacher).has_value()) << round;
    }
}

// Each kind of sealed file named by its first bytes, and the files that are
// none of them: a file cut inside its magic is no kind at all.
TEST(FileKind, NamesEverySealedFileByItsMagic) {
    const Fixture f;
    const Bytes package = seal_package(f.teacher, test::sample_paper(), {}, {},
                                       test::options(Opening::none(), std::nullopt, false), os_random())
                              .value();
    const Bytes copy = seal_copy(f.header, f.record, os_random())->bytes;
    const Bytes identity = seal_identity(f.teacher, test::kPassphrase, kSmallestKdf).value();
    // Only the four magic bytes decide, and they must match exactly. KIVR with nothing after it is
    // therefore still a Copy, although open_copy calls the same four bytes truncated. An empty
    // file has a kind of its own, apart from Other.
    const struct {
        const char* what;
        Bytes file;
        FileKind kind;
    } cases[] = {
        {"package", package, FileKind::Package},
        {"copy", copy, FileKind::Copy},
        {"identity", identity, FileKind::Identity},
        {"empty", {}, FileKind::Empty},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, FileKind::Other},
        {"copy cut in its magic", Bytes{'K', 'I', 'V'}, FileKind::Other},
        {"lower-case magic", Bytes{'k', 'i', 'v', 'r', 1}, FileKind::Other},
        {"magic alone", Bytes{'K', 'I', 'V', 'R'}, FileKind::Copy},
    };
    for (const auto& c : cases) EXPECT_EQ(file_kind(c.file), c.kind) << c.what;
}

}  // namespace
}  // namespace kiv::crypto
