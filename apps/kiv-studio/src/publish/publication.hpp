#pragma once
// What the Publish and Correct views share through the root: the teacher
// identity unlocked in this run and the package published in this run. Only
// the publish task makes a `Publication`; the root only holds it.
#include <cstdint>
#include <memory>
#include <string>

#include <kiv/crypto/identity.hpp>
#include <kiv/publish/publish.hpp>

namespace kiv::studio {

// Whether a file offered for saving was written.
enum class FileSaved : std::uint8_t { No = 0, Yes = 1 };

struct Publication {
    publish::PublishedPackage package;
    publish::PublishSummary summary;  // of the paper as published, not as edited since
    std::string file_name;            // as offered for saving: the export stem and ".kivpack"
    FileSaved saved = FileSaved::No;  // once written, by the first dialog or a later download
    bool operator==(const Publication&) const = default;
};

// Empty: no identity unlocked yet. Kept in memory only.
using IdentityHandle = std::shared_ptr<const crypto::TeacherIdentity>;
// Empty: nothing published since the program started.
using PublicationHandle = std::shared_ptr<const Publication>;

}  // namespace kiv::studio
