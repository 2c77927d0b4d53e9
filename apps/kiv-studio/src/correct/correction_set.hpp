#pragma once
// The class being corrected: the opened package, the opened copies, the
// refused files with their reason and the files waiting for the identity,
// with the teacher's decisions. The root holds one in a signal for the whole
// run; the drop listener hands sealed files to add_correction_file.
//
// Owned by the Correct view (correct/): the placeholder bodies of
// correction_set.cpp are its to replace.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <kiv/analysis/decision.hpp>
#include <kiv/crypto/copy.hpp>
#include <kiv/crypto/identity.hpp>
#include <kiv/format/paper.hpp>
#include <kiv/format/records.hpp>

namespace kiv::studio {

enum class NotTakenReason : std::uint8_t { NotSealed = 0, OtherIdentity = 1, AlreadyIn = 2, Damaged = 3 };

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
    format::Paper paper;  // the full paper of the answer key
    format::PackageId id{};
    bool operator==(const CorrectionPackage&) const = default;
};

struct CorrectionSet {
    std::vector<crypto::OpenedCopy> copies;
    std::vector<WaitingFile> waiting;
    std::vector<RefusedFile> refused;
    std::vector<analysis::TeacherDecision> decisions;
    std::optional<CorrectionPackage> package;

    // Copies compare by their receipts (one per sealed file).
    bool operator==(const CorrectionSet& o) const;
};

// Takes, refuses or keeps waiting one file given to the correction; the
// identity may be null (nothing unlocked yet).
void add_correction_file(CorrectionSet& set, std::string name, std::vector<std::uint8_t> bytes,
                         const crypto::TeacherIdentity* identity);

}  // namespace kiv::studio
