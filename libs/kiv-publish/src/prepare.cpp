/*
 * Builds the list of files that go with the candidates' copy, then turns paper, files and codes
 * into a sealed package. Whatever can refuse the paper itself or its media runs before the first
 * draw from the random source, so such a refusal leaves that source untouched. Failures of sealing
 * or of reading the header back are returned as Crypto errors.
 */
#include "kiv/publish/prepare.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "kiv/crypto/codes.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/format/tokens.hpp"
#include "kiv/format/try.hpp"
#include "kiv/highlight/highlighter.hpp"
#include "kiv/math/convert.hpp"
#include "kiv/math/split.hpp"

namespace kiv::publish {

namespace {

// Exact comparison of names; this is what makes a picture used by several questions travel once.
bool has_entry(const std::vector<PackageEntry>& entries, const std::string& name) {
    return std::any_of(entries.begin(), entries.end(), [&](const PackageEntry& e) { return e.path == name; });
}

}  // namespace

std::expected<std::vector<PackageEntry>, PublishError> content_entries(const format::Paper& paper,
                                                                       const edit::Draft& draft) {
    std::vector<PackageEntry> entries;
    for (const format::Question& q : paper.questions) {
        for (const format::Block& block : q.blocks) {
            const auto* media = std::get_if<format::MediaBlock>(&block);
            // Tested before the draft lookup, so the first use fixes the position: a.png, then
            // b.png, then a.png again gives a.png, b.png.
            if (media == nullptr || has_entry(entries, media->path)) continue;
            const auto file = draft.media.find(media->path);
            // The first missing file ends the whole gathering, and no partial list is returned.
            if (file == draft.media.end()) return std::unexpected(PublishError{Read{media->path, "missing"}});
            entries.push_back(PackageEntry{media->path, file->second});
        }
    }

    const highlight::Highlighter highlighter = highlight::load_highlighter();
    const std::vector<format::CodeTokensBlock> code = highlight::highlight_paper_code(highlighter, paper);
    if (!code.empty()) entries.push_back(PackageEntry{"code.tokens", format::write_code_tokens(code)});

    // Only the exam texts are rendered here. Formulas found just in explanations go into the
    // answer key instead, through answer_key_formula_entries, so they do not show in the
    // candidates' copy.
    const format::FormulaTable formulas = math::render_formulas(math::exam_texts(paper));
    if (!formulas.empty())
        entries.push_back(PackageEntry{"formulas.mathml", format::write_formula_table(formulas)});
    return entries;
}

std::expected<PublishedPackage, PublishError> prepare_and_seal_package(
    const crypto::TeacherIdentity& identity, const format::Paper& paper, const edit::Draft& draft,
    PublishMode mode, EndCode end_code, const crypto::KdfParams& package_kdf, crypto::RandomSource& random) {
    std::vector<format::Diagnostic> errors = lint_errors(paper);
    if (!errors.empty()) return std::unexpected(PublishError{ErrorCount{std::move(errors)}});

    const std::vector<PackageEntry> content = KIV_TRY(content_entries(paper, draft));

    std::optional<std::string> opening_code;
    std::optional<std::string> end;
    if (mode != PublishMode::Practice) {
        // The order of the two draws decides which bytes of the random stream each code gets. In
        // practice mode both stay empty, even when an end code was asked for.
        if (mode == PublishMode::ExamWithCode) opening_code = crypto::new_code(random);
        if (end_code == EndCode::With) end = crypto::new_code(random);
    }
    const std::vector<PackageEntry> answers = answer_key_formula_entries(paper);

    crypto::PackageOptions options;
    options.opening = opening_code ? crypto::Opening::code(*opening_code) : crypto::Opening::none();
    // Both code strings are still needed here, so they are moved out only in the return, after
    // sealing.
    if (end) options.end_code = crypto::SecretBytes(format::as_bytes(*end));
    options.kdf_params = package_kdf;
    options.practice = mode == PublishMode::Practice;

    auto sealed = crypto::seal_package(identity, paper, content, answers, options, random);
    if (!sealed) return std::unexpected(PublishError{Crypto{sealed.error()}});
    // The package id is drawn while sealing, so it is learned by reading the header. This has to
    // happen before the bytes are moved into the result.
    const auto header = crypto::read_package_header(*sealed);
    if (!header) return std::unexpected(PublishError{Crypto{header.error()}});

    return PublishedPackage{
        .bytes = std::move(*sealed),
        .fingerprint = crypto::teacher_fingerprint(identity),
        .opening_code = std::move(opening_code),
        .end_code = std::move(end),
        .package_id = header->package_id,
        .practice = options.practice,
    };
}

}  // namespace kiv::publish
