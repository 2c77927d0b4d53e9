/*
 * Checks exam packages from sealing to opening, across the ways to protect content and answers.
 * seal() builds a package from a row of kCombinations; the tests then open its content with the
 * typed secret and its answers with an AnswerUnlock, from a copy, in place or inside the file
 * itself. Damage tests come in two groups: plain changes, which must stop at the framing or the
 * signature, and changes signed again with resign(), which reach the checks behind it. Offsets
 * such as 5, 94 and 130 are those of the package header, so a layout change means changing them
 * here as well.
 */
#include "kiv/crypto/package.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "kiv/crypto/hpke.hpp"
#include "kiv/crypto/labels.hpp"
#include "package_fixture.hpp"

namespace kiv::crypto {
namespace {

using test::Bytes;
using test::kEndCode;
using test::kOpeningCode;
using test::kPassphrase;

// One kind of package with the flags byte and field sizes it must have. Tests also pick rows by
// index, for example 0 for a plain code, 1 for code and end code and 4 for practice, so new rows
// belong at the end.
struct Combination {
    const char* what;
    OpeningKind opening;
    bool end_code;
    bool practice;
    // Bit 0 stands for no opening secret, bit 1 for a passphrase, bit 2 for an end code, and bit 3
    // for an exam that opens without a secret. An open exam with an end code is therefore 1 + 4 +
    // 8 = 13.
    std::uint8_t flags;
    // Sizes of the content key, end key and clear answer key fields. A wrapped key takes 72 bytes:
    // 24 of nonce, 32 of key and 16 of tag. A key in clear takes 32, and a field that isn't used
    // is empty.
    std::size_t field1, field4, field5;
};

// The seven packages the writer makes.
const Combination kCombinations[] = {
    {"code", OpeningKind::Code, false, false, 0, 72, 0, 0},
    {"code and end code", OpeningKind::Code, true, false, 4, 72, 72, 0},
    {"phrase", OpeningKind::Passphrase, false, false, 2, 72, 0, 0},
    {"phrase and end code", OpeningKind::Passphrase, true, false, 6, 72, 72, 0},
    {"practice", OpeningKind::None, false, true, 1, 32, 0, 32},
    {"open exam", OpeningKind::None, false, false, 9, 32, 0, 0},
    {"open exam and end code", OpeningKind::None, true, false, 13, 32, 72, 0},
};

Opening opening_of(OpeningKind kind) {
    switch (kind) {
        case OpeningKind::Code: return Opening::code(kOpeningCode);
        case OpeningKind::Passphrase: return Opening::passphrase(kPassphrase);
        case OpeningKind::None: break;
    }
    return Opening::none();
}

// Gives the secret in a sloppy but valid form, so the round trips also cover normalising: lower
// case and spaces for a code, outer spaces for a phrase.
std::string typed_secret(OpeningKind kind) {
    switch (kind) {
        case OpeningKind::Code: return "7k3m q9tv 2xhb";  // as a candidate may type it
        case OpeningKind::Passphrase: return "  " + std::string(kPassphrase) + " ";
        case OpeningKind::None: break;
    }
    return "";
}

// Sealing must succeed here: value() throws otherwise and ends the test. Tests of refusals call
// seal_package directly.
Bytes seal(const Combination& c, const TeacherIdentity& id, RandomSource& random) {
    return seal_package(id, test::sample_paper(), test::content_entries(), test::answer_entries(),
                        test::options(opening_of(c.opening), c.end_code ? std::optional(kEndCode) : std::nullopt,
                                      c.practice),
                        random)
        .value();
}

TEST(Package, EachCombinationRoundTrips) {
    const TeacherIdentity id = test::teacher(1);
    const format::Paper paper = test::sample_paper();
    for (const Combination& c : kCombinations) {
        SCOPED_TRACE(c.what);
        // Real randomness is used, so nothing below may depend on particular keys or nonces.
        const Bytes file = seal(c, id, os_random());
        EXPECT_EQ(file[5], c.flags);

        const auto pkg = read_package(file);
        ASSERT_TRUE(pkg.has_value()) << crypto_error_name(pkg.error());
        EXPECT_EQ(pkg->field(PackageField::ContentKey).size(), c.field1);
        // Present in each combination, so the teacher can open the answers whatever the candidates
        // were given. The 80 bytes are a 32-byte HPKE public key, the 32-byte answer key and a
        // 16-byte tag.
        EXPECT_EQ(pkg->field(PackageField::TeacherKey).size(), 80u);
        EXPECT_EQ(pkg->field(PackageField::EndKey).size(), c.field4);
        EXPECT_EQ(pkg->field(PackageField::ClearAnswerKey).size(), c.field5);
        std::size_t fields = 0;
        for (auto f : pkg->fields) fields += f.size();
        // 130 bytes of header, six four-byte lengths, the fields and a 64-byte signature. An empty
        // field still has its length, so the 24 is the same for all rows.
        EXPECT_EQ(file.size(), 130 + 24 + fields + 64);

        const PackageHeader& h = pkg->header;
        EXPECT_EQ(h.opening, c.opening);
        EXPECT_EQ(h.end_code, c.end_code);
        EXPECT_EQ(h.practice, c.practice);
        EXPECT_EQ(h.kdf_params, kSmallestKdf);
        EXPECT_EQ(h.signing_public_key, id.signing_public_key);
        EXPECT_EQ(h.seal_public_key, id.seal_public_key);
        // The header can be read on its own and must agree with the one from the full reading.
        EXPECT_EQ(read_package_header(file).value(), h);
        EXPECT_EQ(teacher_fingerprint(h), teacher_fingerprint(id));

        const auto opened = open_exam_package(file, typed_secret(c.opening));
        ASSERT_TRUE(opened.has_value()) << crypto_error_name(opened.error());
        // Content gives the candidate's copy of the paper, while the answer key below gives the
        // full one. Swapping the two expectations would hide a leak of the answers.
        EXPECT_EQ(opened->paper, test::expected_content_paper(paper));
        EXPECT_EQ(opened->entries, test::content_entries());
        EXPECT_EQ(opened->header, h);

        const auto answers = open_answer_key(file, AnswerUnlock::with_identity(id));
        ASSERT_TRUE(answers.has_value()) << crypto_error_name(answers.error());
        EXPECT_EQ(answers->paper, test::expected_answer_paper(paper));
        EXPECT_EQ(answers->entries, test::answer_entries());
        EXPECT_EQ(open_answer_paper(file, AnswerUnlock::with_identity(id)).value(), answers->paper);
        if (c.end_code) {
            // Typed in lower case without dashes, so end codes are normalised as opening codes
            // are.
            EXPECT_EQ(open_answer_key(file, AnswerUnlock::with_end_code("d4rw8npe6fjz"))->paper, answers->paper);
        } else {
            // The code is well formed, so the refusal comes from the package having no end-key
            // field and must not look like a wrong code.
            EXPECT_EQ(open_answer_key(file, AnswerUnlock::with_end_code(kEndCode)).error(),
                      CryptoError::not_allowed("this package has no end code"));
        }
        if (c.practice) {
            EXPECT_EQ(open_answer_key(file, AnswerUnlock::clear())->paper, answers->paper);
        } else {
            EXPECT_EQ(open_answer_key(file, AnswerUnlock::clear()).error(),
                      CryptoError::not_allowed("the answers of an exam package are not in clear"));
        }
    }
}

// The in-place opening gives what the copying one gives, and its entries still
// read right once the file and the rest of the result are gone: only the
// shared bundle keeps them.
TEST(Package, InPlaceOpeningOutlivesTheFile) {
    const TeacherIdentity id = test::teacher(1);
    for (const Combination& c : kCombinations) {
        SCOPED_TRACE(c.what);
        // Held by pointer so that the file can be destroyed in the middle of the test while the
        // result lives on.
        auto file = std::make_unique<Bytes>(seal(c, id, os_random()));
        const OpenedPackage copied = open_exam_package(*file, typed_secret(c.opening)).value();
        auto in_place = open_exam_package_in_place(*file, typed_secret(c.opening));
        ASSERT_TRUE(in_place.has_value()) << crypto_error_name(in_place.error());
        EXPECT_EQ(in_place->paper, copied.paper);
        EXPECT_EQ(in_place->header, copied.header);
        // Zeroed before it is freed: a view that still pointed into the file would then be likely
        // to give wrong bytes instead of the old ones by luck.
        std::fill(file->begin(), file->end(), 0);
        file.reset();
        // These copies must be made before in_place is overwritten. From then on this owner alone
        // keeps the bundle alive, and the entries are views into it.
        const std::shared_ptr<const void> owner = in_place->owner;
        const std::span<const std::uint8_t> bundle = in_place->bundle;
        const std::vector<format::MediaEntryView> entries = in_place->entries;
        // Assigning an error destroys the opened package held in the expected, along with its own
        // reference to the bundle.
        in_place = std::unexpected(CryptoError::wrong_secret());
        std::vector<format::MediaEntry> read;
        for (const format::MediaEntryView& e : entries) {
            read.push_back({e.path, Bytes(e.data.begin(), e.data.end())});
            // Both ends are checked: an entry may neither start before the bundle nor run past its
            // end.
            EXPECT_GE(e.data.data(), bundle.data()) << e.path;
            EXPECT_LE(e.data.data() + e.data.size(), bundle.data() + bundle.size()) << e.path;
        }
        EXPECT_EQ(read, copied.entries);
    }
    const Bytes code = seal(kCombinations[0], id, os_random());
    EXPECT_EQ(open_exam_package_in_place(code, "2222-2222-2222").error(), CryptoError::wrong_secret());
    // Ten zero bytes lack the magic, so the kind is refused before any secret is looked at.
    EXPECT_EQ(open_exam_package_in_place(Bytes(10, 0), "").error(), CryptoError::wrong_kind());
}

// Opened inside its own file, a package gives the same paper and entries, the
// entries lie in the file, and the part kept for the answer key opens exactly
// what the file opened (and refuses what it refused) once the file is gone.
TEST(Package, InFileOpeningKeepsTheAnswerKeyApart) {
    const TeacherIdentity id = test::teacher(1);
    const TeacherIdentity other = test::teacher(2);
    for (const Combination& c : kCombinations) {
        SCOPED_TRACE(c.what);
        const Bytes original = seal(c, id, os_random());
        const OpenedPackage copied = open_exam_package(original, typed_secret(c.opening)).value();
        // The function shares ownership of the file, because the opened entries will point into
        // it. The untouched original is kept for comparison.
        auto file = std::make_shared<Bytes>(original);
        // Packages without an opening secret ignore what is typed, so there is no wrong secret to
        // try on them.
        if (c.opening != OpeningKind::None) {
            // A wrong secret leaves the file as it was: the candidate tries again.
            EXPECT_EQ(open_exam_package_in_file(file, "zzzz").error(), CryptoError::wrong_secret());
            EXPECT_EQ(*file, original);
        }
        auto opened = open_exam_package_in_file(file, typed_secret(c.opening));
        ASSERT_TRUE(opened.has_value()) << crypto_error_name(opened.error());
        EXPECT_EQ(opened->package.paper, copied.paper);
        EXPECT_EQ(opened->package.header, copied.header);
        std::vector<format::MediaEntry> read;
        for (const format::MediaEntryView& e : opened->package.entries) {
            read.push_back({e.path, Bytes(e.data.begin(), e.data.end())});
            // Unlike the in-place opening, which has a bundle of its own, this one leaves the
            // entries inside the file's buffer.
            EXPECT_GE(e.data.data(), file->data()) << e.path;
            EXPECT_LE(e.data.data() + e.data.size(), file->data() + file->size()) << e.path;
        }
        EXPECT_EQ(read, copied.entries);
        EXPECT_FALSE(read_package(*file).has_value());  // the file is used up
        // The answer part is moved out before the rest is dropped. It has to hold all it needs,
        // since file and package are both gone when it is used.
        const AnswerKeyPart part = std::move(opened->answer_key);
        file.reset();
        opened = std::unexpected(CryptoError::wrong_secret());

        struct Unlock {
            const char* what;
            AnswerUnlock unlock;
        };
        // Both right and wrong unlocks are tried on each combination. The clear one opens just the
        // practice row, for instance, and elsewhere the part must return the very error that the
        // file returns.
        const Unlock unlocks[] = {{"identity", AnswerUnlock::with_identity(id)},
                                  {"other identity", AnswerUnlock::with_identity(other)},
                                  {"end code", AnswerUnlock::with_end_code(kEndCode)},
                                  {"wrong end code", AnswerUnlock::with_end_code("AAAA-AAAA-AAAA")},
                                  {"clear", AnswerUnlock::clear()}};
        for (const Unlock& u : unlocks) {
            SCOPED_TRACE(u.what);
            const auto from_file = open_answer_key(original, u.unlock);
            const auto from_part = open_answer_key(part, u.unlock);
            // Must be an ASSERT: the branches below read a value or an error from both results and
            // depend on them agreeing.
            ASSERT_EQ(from_part.has_value(), from_file.has_value());
            if (from_file) {
                EXPECT_EQ(from_part->paper, from_file->paper);
                EXPECT_EQ(from_part->entries, from_file->entries);
            } else {
                EXPECT_EQ(from_part.error(), from_file.error());
            }
        }
    }
    // A null file is refused as a foreign one and not dereferenced.
    EXPECT_EQ(open_exam_package_in_file(nullptr, "").error(), CryptoError::wrong_kind());
}

TEST(Package, DrawsInItsOrder) {
    const TeacherIdentity id = test::teacher(1);
    test::ScriptedRandom code_and_end;
    seal(kCombinations[1], id, code_and_end);
    // First the package id and both salts, 16 bytes each, then the content and answer keys, then
    // nonces of 24 bytes around the 32-byte HPKE input. The end salt is drawn even when there is
    // no end code.
    EXPECT_EQ(code_and_end.sizes, (std::vector<std::size_t>{16, 16, 16, 32, 32, 24, 24, 32, 24, 24}));
    test::ScriptedRandom practice;
    seal(kCombinations[4], id, practice);
    // Two nonces fewer than above: the content key lies in clear and there is no end key to wrap.
    EXPECT_EQ(practice.sizes, (std::vector<std::size_t>{16, 16, 16, 32, 32, 24, 32, 24}));
    // The same draws give the same package, byte for byte.
    test::ScriptedRandom once, again;
    EXPECT_EQ(seal(kCombinations[1], id, once), seal(kCombinations[1], id, again));

    // Which draw is which: a practice package shows the id, both salts and
    // both keys in clear.
    Bytes script(192);
    // The draws add up to 192 bytes: 48 for id and salts, 64 for keys, 24, 32 and 24. As 192 is
    // below 256, no value repeats, and a run of bytes shows its offset in the script.
    for (std::size_t i = 0; i < script.size(); ++i) script[i] = static_cast<std::uint8_t>(i);
    test::ScriptedRandom scripted(script);
    const Bytes file = seal(kCombinations[4], id, scripted);
    // The fields are views into the file, so file must stay alive and unchanged while pkg is used.
    const PackageFile pkg = read_package(file).value();
    auto drawn = [&](std::size_t from, std::size_t n) {
        return Bytes(script.begin() + from, script.begin() + from + n);
    };
    EXPECT_EQ(Bytes(pkg.header.package_id.begin(), pkg.header.package_id.end()), drawn(0, 16));
    EXPECT_EQ(Bytes(pkg.header.opening_salt.begin(), pkg.header.opening_salt.end()), drawn(16, 16));
    EXPECT_EQ(Bytes(pkg.header.end_salt.begin(), pkg.header.end_salt.end()), drawn(32, 16));
    const auto content_key = pkg.field(PackageField::ContentKey);
    const auto answer_key = pkg.field(PackageField::ClearAnswerKey);
    EXPECT_EQ(Bytes(content_key.begin(), content_key.end()), drawn(48, 32));
    EXPECT_EQ(Bytes(answer_key.begin(), answer_key.end()), drawn(80, 32));
    // Then the content nonce, the HPKE input of the teacher-key field and the
    // answers nonce.
    const auto content = pkg.field(PackageField::Content);
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 24), drawn(112, 24));
    const auto teacher_key = pkg.field(PackageField::TeacherKey);
    // The drawn bytes never show up themselves. They are the input for an ephemeral key pair,
    // whose public half opens the teacher-key field, so the test derives the same pair and
    // compares that.
    const SealPublicKey ephemeral = hpke_derive_key_pair(drawn(136, 32)).public_key;
    EXPECT_EQ(Bytes(teacher_key.begin(), teacher_key.begin() + 32),
              Bytes(ephemeral.bytes.begin(), ephemeral.bytes.end()));
    const auto answers = pkg.field(PackageField::Answers);
    EXPECT_EQ(Bytes(answers.begin(), answers.begin() + 24), drawn(168, 24));
}

TEST(Package, SealingTwiceGivesTwoFilesOfOnePaper) {
    const TeacherIdentity id = test::teacher(1);
    const Bytes a = seal(kCombinations[0], id, os_random());
    const Bytes b = seal(kCombinations[0], id, os_random());
    EXPECT_NE(a, b);
    // A fresh id for each sealing keeps two packages of one paper apart.
    EXPECT_NE(read_package_header(a)->package_id, read_package_header(b)->package_id);
    EXPECT_EQ(open_exam_package(a, kOpeningCode)->paper, open_exam_package(b, kOpeningCode)->paper);
}

TEST(Package, EmptyEntriesStillCarryBothPapers) {
    const TeacherIdentity id = test::teacher(1);
    const Bytes file =
        seal_package(id, test::sample_paper(), {}, {}, test::options(Opening::none(), std::nullopt, true), os_random())
            .value();
    const auto opened = open_exam_package(file, "");
    ASSERT_TRUE(opened.has_value());
    // The paper travels as an entry of its own but is taken out before the entries are handed
    // over, so the list is empty here.
    EXPECT_TRUE(opened->entries.empty());
    EXPECT_TRUE(open_answer_key(file, AnswerUnlock::clear())->entries.empty());
}

TEST(Package, CallersPaperEntryNeverReachesTheAnswers) {
    const TeacherIdentity id = test::teacher(1);
    // This path is the one under which the package stores its own paper. The caller's entry has to
    // be dropped: if it were kept, a reader could find two papers or take the wrong one.
    const std::vector<format::MediaEntry> answers = {{"paper.zuv.md", Bytes{'x'}}, {"formulas.mathml", Bytes{1}}};
    const Bytes file = seal_package(id, test::sample_paper(), {}, answers,
                                    test::options(Opening::code(kOpeningCode), std::nullopt, false), os_random())
                           .value();
    const auto opened = open_answer_key(file, AnswerUnlock::with_identity(id));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->paper, test::expected_answer_paper(test::sample_paper()));
    EXPECT_EQ(opened->entries, (std::vector<format::MediaEntry>{{"formulas.mathml", Bytes{1}}}));
}

TEST(Package, SealingRefusals) {
    const TeacherIdentity id = test::teacher(1);
    // Some rows break two rules at once to fix the order of checks: a practice package with the
    // end code "nope" is refused for having an end code, before the code is parsed.
    // "7K3M-Q9TV-2XHU" has the right length, so its refusal comes from the last symbol.
    const struct {
        const char* what;
        PackageOptions options;
        CryptoError error;
    } cases[] = {
        {"practice with a code", test::options(Opening::code(kOpeningCode), std::nullopt, true),
         CryptoError::not_allowed("a practice package with an opening secret")},
        {"practice with a phrase", test::options(Opening::passphrase(kPassphrase), std::nullopt, true),
         CryptoError::not_allowed("a practice package with an opening secret")},
        {"practice with an end code", test::options(Opening::none(), kEndCode, true),
         CryptoError::not_allowed("an end code on a practice package")},
        {"practice with a bad end code", test::options(Opening::none(), "nope", true),
         CryptoError::not_allowed("an end code on a practice package")},
        {"11 symbols", test::options(Opening::code("7K3M-Q9TV-2XH"), std::nullopt, false), CryptoError::bad_code()},
        {"bad end code", test::options(Opening::code(kOpeningCode), "7K3M-Q9TV-2XHU", false), CryptoError::bad_code()},
        {"weak phrase", test::options(Opening::passphrase("  too short  "), std::nullopt, false),
         CryptoError::weak_passphrase()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(seal_package(id, test::sample_paper(), {}, {}, c.options, os_random()).error(), c.error) << c.what;
    // The code is bad as well, yet the KDF error must win. In seal_identity it's the other way
    // round, where a weak phrase is reported first.
    PackageOptions bad_lanes = test::options(Opening::code("bad"), std::nullopt, false);
    bad_lanes.kdf_params.lanes = 0;
    EXPECT_EQ(seal_package(id, test::sample_paper(), {}, {}, bad_lanes, os_random()).error(),
              CryptoError::bad_kdf_params());
}

TEST(Package, WrongSecretsAreOneAnswer) {
    const TeacherIdentity id = test::teacher(1);
    const Bytes code = seal(kCombinations[1], id, os_random());
    // Mixes well-formed wrong codes with ones of the wrong length or with a bad symbol. Opening
    // doesn't tell them apart, whereas sealing reports the malformed ones as bad_code.
    for (const char* typed : {"", "7K3M-Q9TV-2XHC", "7K3M-Q9TV-2XH", "ZZZZ-ZZZZ-ZZZZ", "7K3M-Q9TV-2XHU"})
        EXPECT_EQ(open_exam_package(code, typed).error(), CryptoError::wrong_secret()) << typed;
    // The opening code doesn't serve as an end code: a candidate who can open the exam still can't
    // open the answers.
    EXPECT_EQ(open_answer_key(code, AnswerUnlock::with_end_code(kOpeningCode)).error(), CryptoError::wrong_secret());
    EXPECT_EQ(open_answer_key(code, AnswerUnlock::with_end_code("what")).error(), CryptoError::wrong_secret());
    const TeacherIdentity other = test::teacher(2);
    EXPECT_EQ(open_answer_key(code, AnswerUnlock::with_identity(other)).error(), CryptoError::wrong_secret());
    const Bytes phrase = seal(kCombinations[2], id, os_random());
    EXPECT_EQ(open_exam_package(phrase, "abc").error(), CryptoError::wrong_secret());  // never WeakPassphrase
    EXPECT_EQ(open_exam_package(phrase, "a long enough phrasE").error(), CryptoError::wrong_secret());
    // Without an opening secret, whatever is typed is not looked at.
    for (const Combination& c : {kCombinations[4], kCombinations[6]})
        EXPECT_TRUE(open_exam_package(seal(c, id, os_random()), "7K3M anything at all").has_value()) << c.what;
}

TEST(Package, FramingRefusals) {
    const TeacherIdentity id = test::teacher(1);
    const Bytes file = seal(kCombinations[0], id, os_random());
    Bytes v2 = file;
    v2[4] = 2;
    // One byte less than the header and signature need together: 130 + 64 - 1 = 193.
    Bytes short_file(file.begin(), file.begin() + 193);
    EXPECT_EQ(read_package(Bytes{'K', 'I', 'V'}).error(), CryptoError::wrong_kind());
    EXPECT_EQ(read_package(Bytes{'K', 'I', 'V', 'R', 1}).error(), CryptoError::wrong_kind());
    EXPECT_EQ(read_package(short_file).error(), CryptoError::malformed("truncated"));
    EXPECT_EQ(read_package(v2).error(), CryptoError::unsupported_version(2));
    // The same error with a stale and with a valid signature shows that the version is checked
    // first. A later version may be signed differently, so this order matters.
    EXPECT_EQ(read_package(test::resign(v2, id)).error(), CryptoError::unsupported_version(2));
}

TEST(Package, ChecksBehindTheSignature) {
    const TeacherIdentity id = test::teacher(1);
    const Bytes file = seal(kCombinations[0], id, os_random());
    // The values below 16 that no row of kCombinations has. 3 claims both no secret and a
    // passphrase, 5 puts an end code on a practice package, and 8 lacks the bit 0 it depends on.
    for (int flags : {3, 5, 7, 8, 10, 11, 12, 14, 15}) {
        Bytes f = file;
        f[5] = static_cast<std::uint8_t>(flags);
        EXPECT_EQ(read_package(test::resign(f, id)).error(), CryptoError::malformed("contradictory flags")) << flags;
    }
    // 17 also holds a valid lower part, so one unknown bit is enough for a refusal.
    for (int flags : {16, 17, 128, 255}) {
        Bytes f = file;
        f[5] = static_cast<std::uint8_t>(flags);
        EXPECT_EQ(read_package(test::resign(f, id)).error(), CryptoError::malformed("unknown flags")) << flags;
    }
    Bytes lanes = file;
    // The lowest byte of the lanes setting, which makes the value 0.
    lanes[94] = 0;
    EXPECT_EQ(read_package(test::resign(lanes, id)).error(), CryptoError::bad_kdf_params());
    // KDF errors come before flag errors.
    lanes[5] = 3;
    EXPECT_EQ(read_package(test::resign(lanes, id)).error(), CryptoError::bad_kdf_params());

    Bytes trailing = file;
    // Goes in just before the signature, so after signing again it belongs to the body but to no
    // field.
    trailing.insert(trailing.end() - 64, 0);
    EXPECT_EQ(read_package(test::resign(trailing, id)).error(), CryptoError::malformed("trailing bytes"));
    Bytes cut = file;
    // Removes the last byte of the body, not of the signature. The last field then promises one
    // byte more than there is.
    cut.erase(cut.end() - 65);
    EXPECT_EQ(read_package(test::resign(cut, id)).error(), CryptoError::malformed("truncated"));

    // The header digest binds the fields: a changed salt or id, signed again,
    // opens nothing.
    for (std::size_t at : {6u, 98u, 114u}) {
        // Offset 6 is in the package id, 98 in the opening salt and 114 in the end salt. This
        // package has no end code, so the end salt feeds no key here; its change is noticed
        // because the header digest is authenticated with each encrypted field.
        Bytes f = file;
        f[at] ^= 1;
        EXPECT_EQ(open_exam_package(test::resign(f, id), kOpeningCode).error(), CryptoError::wrong_secret()) << at;
        EXPECT_EQ(open_answer_key(test::resign(f, id), AnswerUnlock::with_identity(id)).error(),
                  CryptoError::wrong_secret())
            << at;
    }
    // A valid signature by another key over the same bytes: the header names
    // this teacher's key, so it is refused.
    const TeacherIdentity forger = test::teacher(3);
    EXPECT_EQ(read_package(test::resign(file, forger)).error(), CryptoError::bad_signature());
}

TEST(Package, AlteredFieldsBehindAValidSignatureAreWrongSecret) {
    const TeacherIdentity id = test::teacher(1);
    // A row with both a wrapped content key and an end key, so there is an encrypted field for
    // each of the five changes.
    const Bytes file = seal(kCombinations[1], id, os_random());
    const PackageFile pkg = read_package(file).value();
    // Works because field() returns views into file. The offsets stay right in the copies, as a
    // flip doesn't change any length.
    auto offset_of = [&](PackageField f) { return static_cast<std::size_t>(pkg.field(f).data() - file.data()); };
    auto flip_at = [&](std::size_t at) {
        Bytes f = file;
        f[at] ^= 0x40;
        return test::resign(f, id);
    };
    // Past the 24-byte nonce, so the change is in the encrypted key and authentication has to
    // catch it.
    EXPECT_EQ(open_exam_package(flip_at(offset_of(PackageField::ContentKey) + 30), kOpeningCode).error(),
              CryptoError::wrong_secret());
    EXPECT_EQ(open_exam_package(flip_at(offset_of(PackageField::Content) + 60), kOpeningCode).error(),
              CryptoError::wrong_secret());
    // Within the first 32 bytes, the ephemeral public key. A changed one leads to another shared
    // secret, and the teacher's own key no longer opens the field.
    EXPECT_EQ(open_answer_key(flip_at(offset_of(PackageField::TeacherKey) + 5), AnswerUnlock::with_identity(id)).error(),
              CryptoError::wrong_secret());
    EXPECT_EQ(open_answer_key(flip_at(offset_of(PackageField::EndKey) + 50), AnswerUnlock::with_end_code(kEndCode))
                  .error(),
              CryptoError::wrong_secret());
    EXPECT_EQ(open_answer_key(flip_at(offset_of(PackageField::Answers) + 40), AnswerUnlock::with_identity(id)).error(),
              CryptoError::wrong_secret());
}

TEST(Package, FieldsOfTheWrongSizeBehindAValidSignature) {
    // A practice package whose clear keys are cut to 31 bytes, signed again.
    const TeacherIdentity id = test::teacher(1);
    const Bytes file = seal(kCombinations[4], id, os_random());
    Bytes f = file;
    // Offset 130 is the low byte of the first field's length, and its data starts at 134. The
    // length and the byte removed there must agree, or the framing would refuse the package before
    // the key is looked at.
    f[130] = 31;
    f.erase(f.begin() + 134);
    EXPECT_EQ(open_exam_package(test::resign(f, id), "").error(), CryptoError::malformed("key length"));
    // A code package whose content-key field is shorter than a nonce.
    const Bytes code = seal(kCombinations[0], id, os_random());
    Bytes g = code;
    g[130] = 10;
    // Keeps 10 of the 72 bytes and removes the other 62, to match the new length. Ten bytes can't
    // even hold the 24-byte nonce, so the field must be refused before it is split.
    g.erase(g.begin() + 134 + 10, g.begin() + 134 + 72);
    EXPECT_EQ(open_exam_package(test::resign(g, id), kOpeningCode).error(),
              CryptoError::malformed("encrypted field too short"));
}

// Every single byte changed, and every cut: refused; nothing altered is ever
// opened.
TEST(Package, EveryByteFlipAndEveryCutIsRefused) {
    const TeacherIdentity id = test::teacher(1);
    // No media entries, which keeps the file short: each byte costs a full reading in both loops
    // below.
    const Bytes file = seal_package(id, test::sample_paper(), {}, {},
                                    test::options(Opening::none(), std::nullopt, true), os_random())
                           .value();
    for (std::size_t i = 0; i < file.size(); ++i) {
        Bytes bad = file;
        bad[i] ^= 0x01;
        const auto r = read_package(bad);
        ASSERT_FALSE(r.has_value()) << "byte " << i;
        // The order of the checks decides the error: magic in bytes 0 to 3, version in byte 4,
        // signature for all the rest. Changes to lengths or flags are thus caught by the signature
        // before they are parsed.
        const CryptoError expected = i < 4    ? CryptoError::wrong_kind()
                                     : i == 4 ? CryptoError::unsupported_version(bad[4])
                                              : CryptoError::bad_signature();
        EXPECT_EQ(r.error(), expected) << "byte " << i;
    }
    for (std::size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(read_package(std::span(file).first(n)).has_value()) << "cut at " << n;
}

TEST(Package, DecodePaperText) {
    // 0xFF can't occur anywhere in UTF-8, so one byte is enough.
    EXPECT_EQ(decode_paper_text(Bytes{0xFF}).error(), CryptoError::malformed("paper is not UTF-8"));
    const std::string text = "---\ntitle: T\n---\n\n## Q q1\nWhat?\n\n- [x] Yes\n- [ ] No\n";
    const auto paper = decode_paper_text(format::as_bytes(text));
    ASSERT_TRUE(paper.has_value());
    ASSERT_EQ(paper->questions.size(), 1u);
    // The parser counts lines, but the decoded paper must not show them, or it would differ from
    // expected_answer_paper.
    EXPECT_EQ(paper->questions[0].source_line, 0u);
}

TEST(Package, FindPaperEntryAndKeyFromBytes) {
    // The first match wins: of the paths at 1 and 2, index 1 is returned. Case counts, so
    // "Paper.zuv.md" isn't found.
    EXPECT_EQ(find_paper_entry({{"a", {}}, {"paper.zuv.md", {}}, {"paper.zuv.md", {}}}), 1u);
    EXPECT_EQ(find_paper_entry({{"Paper.zuv.md", {}}}), std::nullopt);
    // The length must be exactly 32. One byte less and one more are both refused, and nothing is
    // padded or cut.
    EXPECT_EQ(key_from_bytes(Bytes(31, 0)).error(), CryptoError::malformed("key length"));
    EXPECT_EQ(key_from_bytes(Bytes(33, 0)).error(), CryptoError::malformed("key length"));
    EXPECT_TRUE(key_from_bytes(Bytes(32, 0)).has_value());
}

TEST(Package, FieldAad) {
    Sha256Digest d{};
    d[0] = 0xAB;
    // The digest comes first and the field's word follows without separator or length: 32 + 7 = 39
    // bytes. That is unambiguous because the digest has a fixed size.
    const auto ad = field_aad(d, "content");
    ASSERT_EQ(ad.size(), 39u);
    EXPECT_EQ(ad[0], 0xAB);
    EXPECT_EQ(std::string(ad.begin() + 32, ad.end()), "content");
}

TEST(Labels, AreDistinct) {
    // These words keep uses of the same keys and digests apart. If two were equal, data made for
    // one purpose could pass for the other, so a new label should be added to this list.
    const std::string_view all[] = {labels::kQuestionOrder,  labels::kTeacherFingerprint, labels::kCopyReceipt,
                                    labels::kAnswerKeyInfo,  labels::kResultInfo,         labels::kContentKeyWord,
                                    labels::kContentWord,    labels::kEndKeyWord,         labels::kAnswersWord};
    for (std::size_t i = 0; i < std::size(all); ++i)
        for (std::size_t j = i + 1; j < std::size(all); ++j) EXPECT_NE(all[i], all[j]);
}

}  // namespace
}  // namespace kiv::crypto

namespace kiv::crypto {
namespace {

// Random changes behind a valid signature (signed again by the teacher) reach
// every reader past the framing: each is refused, or opens to the same papers.
TEST(Package, RandomMutationsBehindTheSignature) {
    const TeacherIdentity id = test::teacher(1);
    const Bytes file = seal_package(id, test::sample_paper(), test::content_entries(), test::answer_entries(),
                                    test::options(Opening::none(), std::nullopt, true), os_random())
                           .value();
    const auto content = open_exam_package(file, "").value();
    const auto answers = open_answer_key(file, AnswerUnlock::clear()).value();
    // The fixed seed repeats the sequence of random numbers, but the package comes from
    // os_random() and differs in each run, so a failing round need not fail again.
    std::mt19937 rng(4711);
    for (int round = 0; round < 300; ++round) {
        Bytes bad = file;
        const std::size_t body = bad.size() - kSignatureBytes;
        const int edits = 1 + static_cast<int>(rng() % 3);
        // Positions run from 5 to the last byte of the body. Magic and version are spared because
        // changing them would end the reading at once, and the signature because it is replaced
        // next.
        for (int e = 0; e < edits; ++e) bad[5 + rng() % (body - 5)] = static_cast<std::uint8_t>(rng());
        bad = test::resign(bad, id);
        // Success is allowed: an edit may write the value already there, or hit a field this
        // opening doesn't use. What counts is that the result is then unchanged.
        if (const auto r = open_exam_package(bad, ""); r) {
            EXPECT_EQ(r->paper, content.paper) << round;
            EXPECT_EQ(r->entries, content.entries) << round;
        }
        if (const auto r = open_answer_key(bad, AnswerUnlock::clear()); r) {
            EXPECT_EQ(r->paper, answers.paper) << round;
        }
        (void)open_answer_key(bad, AnswerUnlock::with_identity(id));
    }
}

}  // namespace
}  // namespace kiv::crypto
