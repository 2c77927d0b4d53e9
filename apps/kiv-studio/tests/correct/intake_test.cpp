// The correction intake on real sealed files: every reason a file is not
// taken, arrival order, files waiting for the identity, a package replaced.
#include <gtest/gtest.h>

#include <kiv/demo/bundle.hpp>

#include "correct/intake.hpp"
#include "intake_fixture.hpp"

namespace {

using namespace kiv;
using namespace kiv::studio::testing;
using studio::CorrectionSet;
using studio::KeysMatch;
using studio::NotTakenReason;
using studio::RefusedFile;

// Builds the expected refusals in row order. The tests compare the result with set.refused as a
// whole, so a missing, extra or misplaced entry fails as surely as a wrong reason.
std::vector<RefusedFile> refused(std::initializer_list<std::pair<const char*, NotTakenReason>> rows) {
    std::vector<RefusedFile> out;
    for (const auto& [name, reason] : rows) out.push_back({name, reason});
    return out;
}

// Gives the student names in the order the set holds its copies. Comparing the whole list checks
// arrival order and count at once, and two copies under one name show up as two entries.
std::vector<std::string> copy_names(const CorrectionSet& set) {
    std::vector<std::string> out;
    for (const auto& c : set.copies) out.push_back(c.record.name);
    return out;
}

// The waiting files as their opening remembers them, and their openings in
// the same order (what the worker threads give back).
std::vector<studio::WaitingMark> marks_of(const CorrectionSet& set) {
    // A mark is the file's name and its byte count, not its content, so making one is cheap even
    // for a large file.
    std::vector<studio::WaitingMark> out;
    for (const auto& f : set.waiting) out.push_back({f.name, f.bytes.size()});
    return out;
}

// Opens with teacher(), the first test identity, so the waiting files must be meant for that
// teacher to succeed. The set is only read: its files are still waiting afterwards, and result i
// belongs to mark i of marks_of.
std::vector<studio::OpenedFile> openings_of(const CorrectionSet& set) {
    std::vector<studio::OpenedFile> out;
    for (const auto& f : set.waiting) out.push_back(studio::open_correction_file(f.name, f.bytes, teacher()));
    return out;
}

TEST(ReasonOf, EveryCryptoError) {
    using K = crypto::CryptoErrorKind;
    // One row of the table: what the crypto layer reported, whether the file's keys are ours, and
    // the reason the teacher should see.
    struct Case {
        K kind;
        KeysMatch keys;
        NotTakenReason reason;
    };
    // WrongSecret is the one kind listed with both key answers, because there the keys decide the
    // reason: No gives OtherIdentity, Yes gives Damaged. WrongKind means the file is not sealed at
    // all, and the remaining kinds fall to Damaged. A new error kind needs its own row here, since
    // the loop checks only what the table lists.
    const Case cases[] = {
        {K::WrongKind, KeysMatch::No, NotTakenReason::NotSealed},
        {K::WrongSecret, KeysMatch::No, NotTakenReason::OtherIdentity},
        // Our own keys and still no opening: the file was altered.
        {K::WrongSecret, KeysMatch::Yes, NotTakenReason::Damaged},
        {K::UnsupportedVersion, KeysMatch::No, NotTakenReason::Damaged},
        {K::Malformed, KeysMatch::Yes, NotTakenReason::Damaged},
        {K::BadSignature, KeysMatch::No, NotTakenReason::Damaged},
        {K::WeakPassphrase, KeysMatch::No, NotTakenReason::Damaged},
        {K::BadCode, KeysMatch::No, NotTakenReason::Damaged},
        {K::NotAllowed, KeysMatch::No, NotTakenReason::Damaged},
        {K::BadKdfParams, KeysMatch::No, NotTakenReason::Damaged},
    };
    // All rows share one assertion, so the error's name is streamed into the message to tell which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(studio::reason_of(crypto::CryptoError{c.kind, 0, ""}, c.keys), c.reason)
            << crypto::crypto_error_name({c.kind, 0, ""});
}

TEST(ReasonText, BothLanguages) {
    const auto& en = studio::texts_for(studio::Lang::En);
    const auto& fr = studio::texts_for(studio::Lang::Fr);
    // English is checked for the four reasons used in these tests. French is checked for one,
    // which is enough to show that the wording follows the texts passed in.
    EXPECT_EQ(studio::reason_text(NotTakenReason::NotSealed, en), "not a package or a copy");
    EXPECT_EQ(studio::reason_text(NotTakenReason::OtherIdentity, en), "made for another teacher's identity");
    EXPECT_EQ(studio::reason_text(NotTakenReason::AlreadyIn, en), "this copy is already in");
    EXPECT_EQ(studio::reason_text(NotTakenReason::Damaged, en), "damaged or altered file");
    EXPECT_EQ(studio::reason_text(NotTakenReason::AlreadyIn, fr), "cette copie est déjà là");
}

TEST(Intake, FilesThatAreNoSealedFileAreRefusedWithOrWithoutIdentity) {
    // The cast is needed because a braced list in a range-for must deduce a single element type,
    // and a bare nullptr next to a pointer would not compile.
    for (const crypto::TeacherIdentity* id :
         {&teacher(), static_cast<const crypto::TeacherIdentity*>(nullptr)}) {
        CorrectionSet set;
        // Three bytes are too few to compare with the four-byte start tried below, so this and the
        // empty file check that short input ends in a refusal.
        studio::add_correction_file(set, "short.kivres", text_bytes("KIV"), id);
        studio::add_correction_file(set, "empty.kivpack", {}, id);
        // Shares its first three letters with the \"KIV\" prefix but has a different fourth byte,
        // so matching on the prefix alone would wrongly let it through.
        studio::add_correction_file(set, "notes.txt", text_bytes("KIVX and more"), id);
        // The space after \x04 ends the hex escape. A letter from a to f placed directly there
        // would be read as part of the number.
        studio::add_correction_file(set, "paper.kivpack", text_bytes("PK\x03\x04 a zip"), id);
        // The same four refusals are expected on both passes: a file that is not sealed is refused
        // at once even without an identity, and never joins the waiting list.
        EXPECT_EQ(set.refused, refused({{"short.kivres", NotTakenReason::NotSealed},
                                        {"empty.kivpack", NotTakenReason::NotSealed},
                                        {"notes.txt", NotTakenReason::NotSealed},
                                        {"paper.kivpack", NotTakenReason::NotSealed}}));
        EXPECT_TRUE(set.waiting.empty());
        EXPECT_TRUE(set.copies.empty());
        EXPECT_FALSE(set.package.has_value());
    }
}

TEST(Intake, PackageAndCopiesAreTakenByTheirBytesNotTheirNames) {
    const Bytes package = package_of(teacher());
    const Bytes ana = copy_of(package, "Ana");
    CorrectionSet set;
    // The copy goes in before its package. With an identity at hand it is opened straight away, so
    // a copy does not need the package to be present.
    studio::add_correction_file(set, "ana.kivres", ana, &teacher());
    // The extensions are swapped on purpose: the package arrives as .kivres and a copy as
    // .kivpack. Both must still land in the right place, and the package keeps the file name it
    // came with.
    studio::add_correction_file(set, "named-like-a-copy.kivres", package, &teacher());
    studio::add_correction_file(set, "bo.kivpack", copy_of(package, "Bo"), &teacher());
    ASSERT_TRUE(set.package.has_value());
    EXPECT_EQ(set.package->name, "named-like-a-copy.kivres");
    EXPECT_EQ(set.package->paper.questions.size(), 2u);
    EXPECT_EQ(set.package->package_id, crypto::read_package_header(package)->package_id);
    EXPECT_EQ(copy_names(set), (std::vector<std::string>{"Ana", "Bo"}));
    // The stored receipt must equal the one computed from the sealed bytes, since the report
    // identifies a copy by it.
    EXPECT_EQ(set.copies[0].receipt, crypto::copy_receipt(ana));
    EXPECT_TRUE(set.refused.empty());
}

TEST(Intake, TheSameCopyTwiceIsRefusedButTwoSealingsAreTwoCopies) {
    const Bytes package = package_of(teacher());
    const Bytes ana = copy_of(package, "Ana");
    const Bytes ana_again = copy_of(package, "Ana");  // sealed a second time: another file
    CorrectionSet set;
    studio::add_correction_file(set, "a.kivres", ana, &teacher());
    // The same bytes under a new file name, as a browser names a second download. The refusal
    // shows that the file name plays no part in spotting a duplicate.
    studio::add_correction_file(set, "a (1).kivres", ana, &teacher());
    studio::add_correction_file(set, "b.kivres", ana_again, &teacher());
    // Both entries carry the same student name and the same answers. They count as two because
    // copy_of draws on a running random source, so the second sealing gives different bytes.
    EXPECT_EQ(copy_names(set), (std::vector<std::string>{"Ana", "Ana"}));
    EXPECT_EQ(set.copies[0].receipt, crypto::copy_receipt(ana));
    EXPECT_EQ(set.refused, refused({{"a (1).kivres", NotTakenReason::AlreadyIn}}));
}

TEST(Intake, CopyOfAnotherPackageOfTheSameTeacherIsTaken) {
    const Bytes first = package_of(teacher());
    const Bytes other = package_of(teacher(), "Other");
    CorrectionSet set;
    studio::add_correction_file(set, "p.kivpack", first, &teacher());
    // The copy names the package titled Other while the set holds the first one. Intake takes it
    // all the same: a differing package id is not a reason for refusal.
    studio::add_correction_file(set, "c.kivres", copy_of(other, "Cy"), &teacher());
    EXPECT_EQ(copy_names(set), std::vector<std::string>{"Cy"});
}

TEST(Intake, AnotherTeachersFilesAndDamagedFiles) {
    const Bytes mine = package_of(teacher());
    const Bytes theirs = package_of(teacher(1));
    // The broken files start from valid ones made for our own teacher, so the one change made to
    // them is the only possible cause of the refusal.
    Bytes bad_signature = mine;
    bad_signature[30] ^= 1;  // in the signing public key
    Bytes altered_copy = copy_of(mine, "Dee");
    altered_copy.back() ^= 1;  // in the sealed record: our keys, but it does not open
    Bytes truncated_copy = copy_of(mine, "Eve");
    truncated_copy.resize(60);
    Bytes new_version = copy_of(mine, "Flo");
    // Changes the version byte behind the four-byte start. The file is still recognised as sealed,
    // so the answer is Damaged and not NotSealed.
    new_version[4] = 9;

    CorrectionSet set;
    studio::add_correction_file(set, "mine.kivpack", mine, &teacher());
    studio::add_correction_file(set, "theirs.kivpack", theirs, &teacher());
    studio::add_correction_file(set, "theirs.kivres", copy_of(theirs, "Gus"), &teacher());
    studio::add_correction_file(set, "signature.kivpack", bad_signature, &teacher());
    studio::add_correction_file(set, "truncated.kivpack", Bytes(mine.begin(), mine.begin() + 100),
                                &teacher());
    studio::add_correction_file(set, "altered.kivres", altered_copy, &teacher());
    studio::add_correction_file(set, "truncated.kivres", truncated_copy, &teacher());
    studio::add_correction_file(set, "version.kivres", new_version, &teacher());
    // The rows stand in the order the files were added. The two files of the other teacher are
    // intact, which is why they get OtherIdentity while our own altered ones get Damaged.
    EXPECT_EQ(set.refused, refused({{"theirs.kivpack", NotTakenReason::OtherIdentity},
                                    {"theirs.kivres", NotTakenReason::OtherIdentity},
                                    {"signature.kivpack", NotTakenReason::Damaged},
                                    {"truncated.kivpack", NotTakenReason::Damaged},
                                    {"altered.kivres", NotTakenReason::Damaged},
                                    {"truncated.kivres", NotTakenReason::Damaged},
                                    {"version.kivres", NotTakenReason::Damaged}}));
    ASSERT_TRUE(set.package.has_value());
    EXPECT_EQ(set.package->name, "mine.kivpack") << "a refused package leaves the earlier one";
    EXPECT_TRUE(set.copies.empty());
}

TEST(Intake, ASecondPackageReplacesTheFirstAndKeepsTheCopies) {
    const Bytes first = package_of(teacher());
    const Bytes second = package_of(teacher(), "Second");
    CorrectionSet set;
    studio::add_correction_file(set, "first.kivpack", first, &teacher());
    studio::add_correction_file(set, "a.kivres", copy_of(first, "Ana"), &teacher());
    // Placed in the set directly, as a teacher's choice made before the new package arrives.
    // Question q1 exists in both papers, which differ only in their title.
    set.decisions.push_back(analysis::neutralise_decision("q1"));
    studio::add_correction_file(set, "second.kivpack", second, &teacher());
    ASSERT_TRUE(set.package.has_value());
    EXPECT_EQ(set.package->name, "second.kivpack");
    EXPECT_EQ(set.package->paper.title, "Second");
    EXPECT_EQ(set.package->package_id, crypto::read_package_header(second)->package_id);
    // Ana's copy was sealed for the first package and still stays, as does the decision: replacing
    // the package touches nothing else in the set.
    EXPECT_EQ(copy_names(set), std::vector<std::string>{"Ana"});
    EXPECT_EQ(set.decisions.size(), 1u);
}

TEST(Intake, FilesWaitForTheIdentityThenOpenInArrivalOrder) {
    const Bytes package = package_of(teacher());
    const Bytes ana = copy_of(package, "Ana");
    Bytes damaged = package;
    // Byte 10 lies beyond the start that marks the file's kind, so the file still looks sealed and
    // has to wait. The damage comes out only when it is opened.
    damaged[10] ^= 1;
    CorrectionSet set;
    studio::add_correction_file(set, "ana.kivres", ana, nullptr);  // before its package
    studio::add_correction_file(set, "nope.txt", text_bytes("hello"), nullptr);
    studio::add_correction_file(set, "p.kivpack", package, nullptr);
    studio::add_correction_file(set, "damaged.kivpack", damaged, nullptr);
    studio::add_correction_file(set, "ana again.kivres", ana, nullptr);
    studio::add_correction_file(set, "bo.kivres", copy_of(package, "Bo"), nullptr);

    // Nothing with a known magic is judged before the unlock.
    EXPECT_EQ(set.refused, refused({{"nope.txt", NotTakenReason::NotSealed}}));
    // Six files were added and one was refused, so five wait. The second \"ana\" file is among
    // them, because duplicates are not looked for before opening.
    ASSERT_EQ(set.waiting.size(), 5u);
    EXPECT_EQ(set.waiting[0].name, "ana.kivres");
    EXPECT_EQ(set.waiting[0].bytes, ana);
    EXPECT_TRUE(set.copies.empty());

    // Replaced while they were opened: the set in its place keeps what it holds.
    const std::vector<studio::WaitingMark> taken = marks_of(set);
    CorrectionSet replaced;
    // Index 1 is p.kivpack, as nope.txt never joined the list. This set has one waiting file while
    // the marks describe five, so the openings no longer belong to it.
    replaced.waiting.push_back(set.waiting[1]);
    const CorrectionSet before = replaced;
    // A false return must come with no change at all, which the comparison with the earlier
    // snapshot proves. Otherwise results of a slow opening could leak into a set that has since
    // taken the old one's place.
    EXPECT_FALSE(studio::take_opened_waiting_files(replaced, taken, openings_of(set)));
    EXPECT_EQ(replaced, before);

    // The marks were taken earlier, but the openings are computed as an argument, before the call
    // starts to empty the waiting list.
    ASSERT_TRUE(studio::take_opened_waiting_files(set, taken, openings_of(set)));
    EXPECT_TRUE(set.waiting.empty());
    EXPECT_EQ(copy_names(set), (std::vector<std::string>{"Ana", "Bo"}));
    ASSERT_TRUE(set.package.has_value());
    EXPECT_EQ(set.package->name, "p.kivpack");
    // The earlier refusal stays in front and the new ones follow in arrival order. The repeated
    // copy is recognised only now, after the first one has been taken.
    EXPECT_EQ(set.refused, refused({{"nope.txt", NotTakenReason::NotSealed},
                                    {"damaged.kivpack", NotTakenReason::Damaged},
                                    {"ana again.kivres", NotTakenReason::AlreadyIn}}));
    // The old marks still name five files but the list is empty, so handing in the same batch
    // twice changes nothing.
    EXPECT_FALSE(studio::take_opened_waiting_files(set, taken, {}));  // nothing left: nothing changes
    EXPECT_EQ(set.refused.size(), 3u);
}

TEST(UseLastPublished, OffersThePackageOnlyWhenNothingElseStandsForIt) {
    const Bytes package = package_of(teacher());
    const studio::PublishedRecord record{"small.kivpack", "Small", package};
    {
        CorrectionSet set;
        studio::use_last_published(set, record, &teacher());
        ASSERT_TRUE(set.package.has_value());
        EXPECT_EQ(set.package->name, "small.kivpack");
    }
    {
        // Without an identity the record is queued with its name and bytes, so it later goes
        // through the same opening as a file the teacher added.
        CorrectionSet set;  // no identity yet: it waits like any file
        studio::use_last_published(set, record, nullptr);
        ASSERT_EQ(set.waiting.size(), 1u);
        EXPECT_EQ(set.waiting[0].name, "small.kivpack");
        EXPECT_EQ(set.waiting[0].bytes, package);
    }
    {
        CorrectionSet set;
        studio::add_correction_file(set, "other.kivpack", package_of(teacher(), "Other"), &teacher());
        studio::use_last_published(set, record, &teacher());
        EXPECT_EQ(set.package->name, "other.kivpack") << "a package is already in";
    }
    {
        CorrectionSet set;
        studio::add_correction_file(set, "a.kivres", copy_of(package, "Ana"), nullptr);
        // The waiting package has another name than the record, so it is its being a package that
        // holds the record back. The count of two is the copy and this package; a third entry
        // would be the record.
        studio::add_correction_file(set, "waits.kivpack", package_of(teacher(), "Other"), nullptr);
        studio::use_last_published(set, record, nullptr);
        EXPECT_EQ(set.waiting.size(), 2u) << "a package waits";
    }
    {
        CorrectionSet set;
        // Here the count of two is the copy plus the record, which was added.
        studio::add_correction_file(set, "a.kivres", copy_of(package, "Ana"), nullptr);
        studio::use_last_published(set, record, nullptr);
        EXPECT_EQ(set.waiting.size(), 2u) << "a waiting copy does not stand for the package";
    }
    {
        CorrectionSet set;
        // Sealed for the other teacher but named like the record. The refused name alone keeps the
        // record out, though the record itself would have opened.
        studio::add_correction_file(set, "small.kivpack", package_of(teacher(1)), &teacher());
        studio::use_last_published(set, record, &teacher());
        EXPECT_FALSE(set.package.has_value()) << "a file of that name was refused";
        EXPECT_EQ(set.refused.size(), 1u);
    }
}

TEST(Intake, TheSampleClassOpensWithThePublicDemoIdentityOnly) {
    const auto bundle = demo::build_demo_bundle(demo::DEMO_PAPER_FR);
    ASSERT_TRUE(bundle.has_value());
    const crypto::TeacherIdentity demo_identity = demo::public_demo_identity();
    CorrectionSet set;
    studio::add_correction_file(set, bundle->package_name, bundle->package, &demo_identity);
    for (const auto& [name, bytes] : bundle->copies)
        studio::add_correction_file(set, name, bytes, &demo_identity);
    EXPECT_TRUE(set.refused.empty());
    ASSERT_TRUE(set.package.has_value());
    EXPECT_EQ(set.package->name, "teacher-demo-fr.kivpack");
    EXPECT_EQ(set.copies.size(), 32u);
    // Copies in the bundle are named after their receipt. Matching them index by index checks the
    // receipts and also that the set kept the order in which the files were added.
    for (std::size_t i = 0; i < set.copies.size(); ++i)
        EXPECT_EQ(set.copies[i].receipt + ".kivres", bundle->copies[i].first);

    // A teacher's own identity opens none of it.
    CorrectionSet mine;
    studio::add_correction_file(mine, bundle->package_name, bundle->package, &teacher());
    studio::add_correction_file(mine, bundle->copies[0].first, bundle->copies[0].second, &teacher());
    EXPECT_EQ(mine.refused, refused({{"teacher-demo-fr.kivpack", NotTakenReason::OtherIdentity},
                                     {bundle->copies[0].first.c_str(), NotTakenReason::OtherIdentity}}));
}

TEST(CorrectionSet, EqualityComparesEveryField) {
    const Bytes package = package_of(teacher());
    CorrectionSet a;
    studio::add_correction_file(a, "p.kivpack", package, &teacher());
    studio::add_correction_file(a, "c.kivres", copy_of(package, "Ana"), &teacher());
    CorrectionSet b = a;
    EXPECT_EQ(a, b);
    // The change sits deep inside one copy's record, 60 seconds becoming 61, so equality has to
    // reach into nested values and not just compare counts.
    b.copies[0].record.elapsed += 1;
    EXPECT_NE(a, b);
    // Starting again from a leaves the decision as the only difference, so the elapsed time cannot
    // hide a failure here.
    b = a;
    b.decisions.push_back(analysis::neutralise_decision("q1"));
    EXPECT_NE(a, b);
    EXPECT_EQ(CorrectionSet{}, CorrectionSet{});
}

}  // namespace
