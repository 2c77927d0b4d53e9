#pragma once
// The files given to the correction and what became of them: the opened
// package (the full paper of its answer key), the opened copies, the files
// refused with their reason and those waiting for the teacher identity. One
// set lives in the root component for the whole run; every file reaches it
// through add_correction_file, whether chosen, dropped, pasted, published in
// this run or part of the sample class.
//
// A file is recognised by its first four bytes, never by its name. A copy is
// known by its receipt (computed from the whole file) throughout the
// correction. The bytes of a taken or refused file are released: only the
// opened records stay.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <kiv/analysis/decision.hpp>
#include <kiv/crypto/copy.hpp>
#include <kiv/crypto/error.hpp>
#include <kiv/crypto/identity.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/format/records.hpp>

#include "publish/published_record.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// Why a file was not taken; the value is its place after text 9 of the
// correction texts.
enum class NotTakenReason : std::uint8_t {
    NotSealed = 0,      // "not a package or a copy"
    OtherIdentity = 1,  // "made for another teacher's identity"
    AlreadyIn = 2,      // "this copy is already in"
    Damaged = 3,        // "damaged or altered file"
};

struct WaitingFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool operator==(const WaitingFile&) const = default;
};

struct RefusedFile {
    std::string name;
    NotTakenReason reason = NotTakenReason::NotSealed;
    bool operator==(const RefusedFile&) const = default;
};

struct CorrectionPackage {
    std::string name;
    format::Paper paper;  // the answer key's full paper
    format::PackageId package_id{};
    bool operator==(const CorrectionPackage&) const = default;
};

// Every list in arrival order. The decisions belong to the correction screen
// (at most one per question, the latest last); the intake never touches them.
struct CorrectionSet {
    std::vector<crypto::OpenedCopy> copies;
    std::vector<WaitingFile> waiting;
    std::vector<RefusedFile> refused;
    std::vector<analysis::TeacherDecision> decisions;
    std::optional<CorrectionPackage> package;
    bool operator==(const CorrectionSet& o) const;
};

// Whether the identity's public keys are those the file names.
enum class KeysMatch : std::uint8_t { No = 0, Yes = 1 };

// WrongKind is no sealed file; WrongSecret is another teacher's file unless
// the identity's keys are the file's own, in which case the file was altered;
// everything else is a damaged file.
NotTakenReason reason_of(const crypto::CryptoError& error, KeysMatch keys);

// The reason's text in the interface language.
std::string_view reason_text(NotTakenReason reason, const Texts& texts);

// Without an identity a file with a known magic waits unopened; anything else
// is refused at once.
void add_correction_file(CorrectionSet& set, std::string_view name, std::vector<std::uint8_t> bytes,
                         const crypto::TeacherIdentity* identity);

// Classifies and opens one file. A package replaces the earlier one whatever
// its id; a package that fails leaves the earlier one in place. A copy whose
// receipt is already in is refused.
void take_correction_file(CorrectionSet& set, std::string_view name, std::vector<std::uint8_t> bytes,
                          const crypto::TeacherIdentity& identity);

// A file classified and opened, not yet in a set: what take_correction_file
// does in two halves, so that the files of one change can be opened on other
// threads at once and then join the set in their arrival order in one write.
struct OpenedFile {
    std::string name;
    std::variant<NotTakenReason, CorrectionPackage, crypto::OpenedCopy> outcome;
};

// Touches no set and no shared state: safe on any thread.
OpenedFile open_correction_file(std::string name, std::span<const std::uint8_t> bytes,
                                const crypto::TeacherIdentity& identity);

// Adds the files in order, as take_correction_file would one after the
// other: a package replaces the earlier one, a refusal is listed, a copy whose
// receipt is already in (or earlier in `files`) is refused as AlreadyIn.
// Work grows with the set plus the files, not with their product.
void add_opened_files(CorrectionSet& set, std::vector<OpenedFile> files);

// A file of the waiting list as its opening remembers it, to find it there
// again once opened.
struct WaitingMark {
    std::string name;
    std::size_t size = 0;
};

// Whether the set's waiting list begins with those files.
bool waits_first(const CorrectionSet& set, std::span<const WaitingMark> taken);

// In one write, takes the files that wait first in the set (`taken`, in
// their order) off the waiting list and adds their openings (`opened`, in
// the same order) as add_opened_files does. When the waiting list no longer
// begins with those files (the set was replaced while they were opened),
// nothing changes and false is returned.
bool take_opened_waiting_files(CorrectionSet& set, std::span<const WaitingMark> taken,
                               std::vector<OpenedFile> opened);

// Offers the last publication unless a package is in, a package waits, or a
// file of the record's name was refused.
void use_last_published(CorrectionSet& set, const PublishedRecord& record,
                        const crypto::TeacherIdentity* identity);

}  // namespace kiv::studio
