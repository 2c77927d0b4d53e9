#pragma once
// The opened package as the player shows it: the candidates' paper, the
// checked header, and every other content entry made ready once (media as
// addresses the hosts serve, code as pre-highlighted runs, formulas as
// sanitised MathML), so that drawing a question never decodes anything.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kiv/crypto/error.hpp"
#include "kiv/crypto/package.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/tokens.hpp"
#include "kiv/math/formula_map.hpp"
#include "kiv/player/question_view.hpp"
#include "kiv/player/render.hpp"
#include "kiv/ui/media.hpp"

namespace kiv::player {

struct ExamView {
    format::Paper paper;
    crypto::PackageHeader header;
    format::CodeTokens code_tokens;  // empty when "code.tokens" is missing or unreadable
    MediaMap media;                  // entry name -> media address
    // The registrations behind those addresses: served while the view lives.
    std::map<std::string, ui::MediaRef, std::less<>> registered;
    math::FormulaMap formulas;       // empty when "formulas.mathml" is missing or unreadable
    // What the correction opens: set when the package was opened in its own
    // file (which is then no package any more), empty otherwise.
    std::optional<crypto::AnswerKeyPart> answer_key;

    QuestionContext context() const { return {&paper, &media, &code_tokens, &formulas}; }
};

// open_exam_package with the secret exactly as typed, then the entries in
// package order (a later entry of a name replaces an earlier one).
std::expected<ExamView, crypto::CryptoError> open_exam_view(std::span<const std::uint8_t> package,
                                                            std::string_view secret);
// The same, decrypted inside the file's own bytes (a package of large media is
// held once): the file is used up, and the view keeps the answer key's part.
// A wrong secret leaves the file whole, so that the candidate can try again.
std::expected<ExamView, crypto::CryptoError> open_exam_view(std::shared_ptr<std::vector<std::uint8_t>> package,
                                                            std::string_view secret);

// A copy of the exam's formulas (none: empty) with every formula of the
// answer key's "formulas.mathml" entries added, sanitised again.
math::FormulaMap merge_answer_formulas(const math::FormulaMap* exam,
                                       const std::vector<format::MediaEntry>& answer_entries);

}  // namespace kiv::player
