#pragma once
// What publishing prepares from the paper before the package is sealed: the
// validator's gate, the answer key's formula table, the summary a publication
// leaves, and why publishing failed.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kiv/crypto/error.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::publish {

// --- Errors ------------------------------------------------------------------

// The paper still has validator errors: these, in the validator's order.
struct ErrorCount {
    std::vector<format::Diagnostic> errors;
    bool operator==(const ErrorCount&) const = default;
};
// A file the paper refers to could not be read.
struct Read {
    std::string path;
    std::string reason;
    bool operator==(const Read&) const = default;
};
// Sealing failed.
struct Crypto {
    crypto::CryptoError error;
    bool operator==(const Crypto&) const = default;
};
// Variant order is part of the model: ErrorCount, Read, Crypto.
using PublishError = std::variant<ErrorCount, Read, Crypto>;

// English only, shown after the publish screen's own text:
// "the paper has 3 error(s): fix them before publishing", "cannot read <path>:
// <reason>", or the sealed-file error's own text.
std::string fmt_publish_error(const PublishError& error);

// --- Preparation -------------------------------------------------------------

// The Error diagnostics of lint_paper, in its order; publishing is refused
// while this is not empty. Warnings and notes never block.
std::vector<format::Diagnostic> lint_errors(const format::Paper& paper);

// Empty, or one "formulas.mathml" entry holding the explanations' formulas that
// convert and that the exam texts do not already have (same source and display
// flag). A refused formula is left out without a message.
std::vector<format::MediaEntry> answer_key_formula_entries(const format::Paper& paper);

// --- The publication ---------------------------------------------------------

// What sealing a package returns to the publish screen.
struct PublishedPackage {
    std::vector<std::uint8_t> bytes;          // the whole .kivpack file
    std::string fingerprint;                  // the teacher fingerprint of the signing identity
    std::optional<std::string> opening_code;  // present when the package opens with a code
    std::optional<std::string> end_code;      // present when the package has one
    format::PackageId package_id{};           // as read back from the sealed header
    bool practice = false;
    bool operator==(const PublishedPackage&) const = default;
};

// What the result card and the printable room sheet show.
struct PublishSummary {
    std::string title;
    std::string fingerprint;
    std::optional<std::string> opening_code;
    std::uint64_t question_count = 0;
    std::uint32_t duration = 0;  // minutes; 0: no limit
    bool practice = false;
    bool has_end_code = false;
    bool operator==(const PublishSummary&) const = default;
};

PublishSummary published_summary(const format::Paper& paper, const PublishedPackage& published);

}  // namespace kiv::publish
