/*
 * Compares two correction sets and puts an incoming file on the waiting list, whatever its bytes
 * or identity.
 */
#include "correct/correction_set.hpp"

#include <algorithm>

namespace kiv::studio {

bool CorrectionSet::operator==(const CorrectionSet& o) const {
    const auto same_receipt = [](const crypto::OpenedCopy& a, const crypto::OpenedCopy& b) {
        return a.receipt == b.receipt;
    };
    // Both ends are given, so lists of 3 and 2 copies differ; the same copies in another order
    // differ too.
    return std::equal(copies.begin(), copies.end(), o.copies.begin(), o.copies.end(), same_receipt) &&
           waiting == o.waiting && refused == o.refused && decisions == o.decisions && package == o.package;
}

// Placeholder until the correction intake lands: every file waits.
void add_correction_file(CorrectionSet& set, std::string name, std::vector<std::uint8_t> bytes,
                         const crypto::TeacherIdentity*) {
    set.waiting.push_back({std::move(name), std::move(bytes)});
}

}  // namespace kiv::studio
