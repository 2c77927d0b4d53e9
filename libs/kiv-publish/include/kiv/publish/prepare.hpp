#pragma once
// Publishing proper: from the working paper and its media to a signed, sealed
// package, with the codes the teacher asked for and what the publish screen
// shows of it.
#include <cstdint>
#include <expected>
#include <vector>

#include "kiv/crypto/identity.hpp"
#include "kiv/crypto/kdf.hpp"
#include "kiv/crypto/random.hpp"
#include "kiv/edit/draft.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"
#include "kiv/publish/publish.hpp"

namespace kiv::publish {

// How the package opens, as chosen on the publish screen (one byte).
enum class PublishMode : std::uint8_t {
    Exam = 0,          // no opening code, not practice
    ExamWithCode = 1,  // the content opens only with the opening code drawn here
    Practice = 2,      // no opening code, no end code, the answers travel in clear
};

// A named file of a package content or answer key.
using PackageEntry = format::MediaEntry;

// Which end code is asked for; it counts only in the two exam modes.
enum class EndCode : std::uint8_t { Without = 0, With = 1 };

// The content entries that travel with the candidates' copy: the media files
// the statements show (each once, at its first use, in paper order), then
// "code.tokens" when a code block was highlighted, then "formulas.mathml" when
// a formula of the exam texts converted. Read "missing" names a media path the
// draft does not hold.
[[nodiscard]] std::expected<std::vector<PackageEntry>, PublishError> content_entries(
    const format::Paper& paper, const edit::Draft& draft);

// Refuses a paper with validator errors before anything else is done, gathers
// the content entries, draws the codes (the opening code first, for
// ExamWithCode; then the end code when asked for, outside practice), seals the
// package with `identity` and reads its header back. The random source gives
// the codes and then everything sealing draws; a paper with errors draws
// nothing. Package settings are passed by the caller (crypto::kPackageKdf).
[[nodiscard]] std::expected<PublishedPackage, PublishError> prepare_and_seal_package(
    const crypto::TeacherIdentity& identity, const format::Paper& paper, const edit::Draft& draft,
    PublishMode mode, EndCode end_code, const crypto::KdfParams& package_kdf, crypto::RandomSource& random);

}  // namespace kiv::publish
