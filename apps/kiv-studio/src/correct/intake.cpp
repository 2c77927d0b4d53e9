/*
 * Sorts the files given to a correction by their first bytes, opens them with the teacher's
 * identity and records the outcome in the set. Opening yields an OpenedFile and touches no set;
 * add_opened_files then joins the results in order, so the two halves can run apart. Files that
 * come before an identity wait, and leave the list only if it still begins with the files that
 * were opened.
 */
#include "correct/intake.hpp"

#include <algorithm>
#include <span>
#include <unordered_set>

#include <kiv/crypto/package.hpp>

namespace kiv::studio {

namespace {

enum class FileKind : std::uint8_t { Unknown, Package, Copy };

constexpr std::string_view kPackageMagic = "KIVP";
constexpr std::string_view kCopyMagic = "KIVR";
constexpr std::size_t kMagicBytes = 4;
// Where a copy names the teacher's seal key: after the magic, the version and
// the package id.
constexpr std::size_t kCopySealKeyOffset = 21;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic) {
    // The size is tested first because the comparison reads as many bytes as the magic has.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

FileKind kind_of(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMagicBytes) return FileKind::Unknown;
    if (starts_with(bytes, kPackageMagic)) return FileKind::Package;
    if (starts_with(bytes, kCopyMagic)) return FileKind::Copy;
    return FileKind::Unknown;
}

KeysMatch package_keys(const crypto::PackageHeader& header, const crypto::TeacherIdentity& identity) {
    return header.signing_public_key == identity.signing_public_key &&
                   header.seal_public_key == identity.seal_public_key
               ? KeysMatch::Yes
               : KeysMatch::No;
}

// Reads the key straight from the raw bytes, as it is needed just when opening failed. With a
// 32-byte key the file must hold 21 + 32 = 53 bytes; a shorter one counts as no match.
KeysMatch copy_keys(std::span<const std::uint8_t> bytes, const crypto::TeacherIdentity& identity) {
    const auto& key = identity.seal_public_key.bytes;
    if (bytes.size() < kCopySealKeyOffset + key.size()) return KeysMatch::No;
    return std::equal(key.begin(), key.end(), bytes.begin() + kCopySealKeyOffset) ? KeysMatch::Yes
                                                                                  : KeysMatch::No;
}

void refuse(CorrectionSet& set, std::string_view name, NotTakenReason reason) {
    set.refused.push_back(RefusedFile{std::string(name), reason});
}

OpenedFile opened_package(std::string name, std::span<const std::uint8_t> bytes,
                          const crypto::TeacherIdentity& identity) {
    const auto header = crypto::read_package_header(bytes);
    // No header means no keys to compare, hence No.
    if (!header) return {std::move(name), reason_of(header.error(), KeysMatch::No)};
    auto paper = crypto::open_answer_paper(bytes, crypto::AnswerUnlock::with_identity(identity));
    if (!paper) return {std::move(name), reason_of(paper.error(), package_keys(*header, identity))};
    // The name is copied here because the returned OpenedFile still needs it on the next line.
    CorrectionPackage package{name, std::move(*paper), header->package_id};
    return {std::move(name), std::move(package)};
}

OpenedFile opened_copy(std::string name, std::span<const std::uint8_t> bytes,
                       const crypto::TeacherIdentity& identity) {
    auto copy = crypto::open_copy(bytes, identity);
    if (!copy) return {std::move(name), reason_of(copy.error(), copy_keys(bytes, identity))};
    return {std::move(name), std::move(*copy)};
}

}  // namespace

bool CorrectionSet::operator==(const CorrectionSet& o) const {
    auto same_copy = [](const crypto::OpenedCopy& a, const crypto::OpenedCopy& b) {
        // The record is compared as well as the receipt, so a change in an opened record makes the
        // sets differ.
        return a.receipt == b.receipt && a.record == b.record;
    };
    return std::equal(copies.begin(), copies.end(), o.copies.begin(), o.copies.end(), same_copy) &&
           waiting == o.waiting && refused == o.refused && decisions == o.decisions && package == o.package;
}

// The keys matter for WrongSecret alone; for other errors either value gives the same reason.
NotTakenReason reason_of(const crypto::CryptoError& error, KeysMatch keys) {
    switch (error.kind) {
        case crypto::CryptoErrorKind::WrongKind:
            return NotTakenReason::NotSealed;
        case crypto::CryptoErrorKind::WrongSecret:
            return keys == KeysMatch::Yes ? NotTakenReason::Damaged : NotTakenReason::OtherIdentity;
        default:
            return NotTakenReason::Damaged;
    }
}

std::string_view reason_text(NotTakenReason reason, const Texts& texts) {
    // OtherIdentity is 1 and gives text 10; the four reasons fill 9 to 12. A fifth would land on
    // text 13, which the Start again button uses.
    return texts.correct()[9 + static_cast<std::size_t>(reason)];
}

OpenedFile open_correction_file(std::string name, std::span<const std::uint8_t> bytes,
                                const crypto::TeacherIdentity& identity) {
    switch (kind_of(bytes)) {
        case FileKind::Package:
            return opened_package(std::move(name), bytes, identity);
        case FileKind::Copy:
            return opened_copy(std::move(name), bytes, identity);
        case FileKind::Unknown:
            break;
    }
    return {std::move(name), NotTakenReason::NotSealed};
}

void add_opened_files(CorrectionSet& set, std::vector<OpenedFile> files) {
    // Holds the receipts already in and those added along the way, so a repeat inside one batch is
    // found too: for A, B, A the first two join and the third is refused.
    std::unordered_set<std::string> receipts;
    receipts.reserve(set.copies.size() + files.size());
    for (const crypto::OpenedCopy& c : set.copies) receipts.insert(c.receipt);
    for (OpenedFile& file : files) {
        if (auto* reason = std::get_if<NotTakenReason>(&file.outcome)) {
            refuse(set, file.name, *reason);
        } else if (auto* package = std::get_if<CorrectionPackage>(&file.outcome)) {
            // With several packages in one batch the last one stays. Copies already in are kept,
            // even those of another paper.
            set.package = std::move(*package);
        } else {
            auto& copy = std::get<crypto::OpenedCopy>(file.outcome);
            if (!receipts.insert(copy.receipt).second) {
                refuse(set, file.name, NotTakenReason::AlreadyIn);
                continue;
            }
            set.copies.push_back(std::move(copy));
        }
    }
}

void take_correction_file(CorrectionSet& set, std::string_view name, std::vector<std::uint8_t> bytes,
                          const crypto::TeacherIdentity& identity) {
    std::vector<OpenedFile> one;
    one.push_back(open_correction_file(std::string(name), bytes, identity));
    add_opened_files(set, std::move(one));
}

void add_correction_file(CorrectionSet& set, std::string_view name, std::vector<std::uint8_t> bytes,
                         const crypto::TeacherIdentity* identity) {
    if (identity != nullptr) return take_correction_file(set, name, std::move(bytes), *identity);
    // Only the magic is checked here, so a file that waits can still be refused once it is opened.
    if (kind_of(bytes) == FileKind::Unknown) return refuse(set, name, NotTakenReason::NotSealed);
    set.waiting.push_back(WaitingFile{std::string(name), std::move(bytes)});
}

// Compares names and sizes, not contents. Files that arrived later may follow the taken ones, and
// an empty list of marks matches any set.
bool waits_first(const CorrectionSet& set, std::span<const WaitingMark> taken) {
    if (set.waiting.size() < taken.size()) return false;
    return std::equal(taken.begin(), taken.end(), set.waiting.begin(),
                      [](const WaitingMark& m, const WaitingFile& f) {
                          return m.name == f.name && m.size == f.bytes.size();
                      });
}

bool take_opened_waiting_files(CorrectionSet& set, std::span<const WaitingMark> taken,
                               std::vector<OpenedFile> opened) {
    if (!waits_first(set, taken)) return false;
    // With 3 files waiting and 2 taken, the third moves to the front and waits on. The check above
    // guarantees that there are enough to erase.
    set.waiting.erase(set.waiting.begin(), set.waiting.begin() + static_cast<std::ptrdiff_t>(taken.size()));
    add_opened_files(set, std::move(opened));
    return true;
}

void use_last_published(CorrectionSet& set, const PublishedRecord& record,
                        const crypto::TeacherIdentity* identity) {
    // A record once refused under this name is not offered again, or each new offer could add the
    // same refusal to the list.
    const bool refused_before = std::any_of(set.refused.begin(), set.refused.end(),
                                            [&](const RefusedFile& f) { return f.name == record.name; });
    if (set.package) return;
    // Only a waiting package holds the offer back; waiting copies do not.
    const bool package_waits = std::any_of(set.waiting.begin(), set.waiting.end(), [](const WaitingFile& f) {
        return kind_of(f.bytes) == FileKind::Package;
    });
    if (package_waits || refused_before) return;
    add_correction_file(set, record.name, record.bytes, identity);
}

}  // namespace kiv::studio
