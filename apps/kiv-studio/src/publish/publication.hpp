#pragma once
// What the Publish and Correct views share through the root: the teacher
// identity unlocked in this run and the package published in this run.
// `Publication` is defined by the Publish view (publish/), which alone makes
// one; the root only holds it.
#include <memory>

#include <kiv/crypto/identity.hpp>

namespace kiv::studio {

struct Publication;

// Empty: no identity unlocked yet. Kept in memory only.
using IdentityHandle = std::shared_ptr<const crypto::TeacherIdentity>;
// Empty: nothing published since the program started.
using PublicationHandle = std::shared_ptr<const Publication>;

}  // namespace kiv::studio
