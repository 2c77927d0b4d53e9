/*
 * Opens an exam package and sorts its entries into a view: code tokens and formulas are decoded,
 * and the remaining entries are registered as media under their paths. Both ways of opening share
 * this sorting, and the one that takes a shared buffer also hands over the answer key. A failure
 * to open is returned to the caller as the crypto error.
 */
#include "kiv/player/exam_view.hpp"

#include "kiv/player/storage.hpp"

namespace kiv::player {

namespace {

constexpr std::string_view kCodeTokensEntry = "code.tokens";
constexpr std::string_view kFormulasEntry = "formulas.mathml";

// The media stay in the decrypted bundle, shared with their registrations:
// a package of large media is held once, not once more per copy.
ExamView view_of(crypto::OpenedPackageInPlace& opened) {
    ExamView view;
    view.paper = std::move(opened.paper);
    view.header = opened.header;
    for (const format::MediaEntryView& e : opened.entries) {
        if (e.path == kCodeTokensEntry) {
            auto tokens = format::decode_code_tokens(e.data);
            // Tokens that don't decode become an empty list instead of an error, so the package
            // still opens and its code is drawn as plain lines.
            view.code_tokens = tokens ? std::move(*tokens) : format::CodeTokens{};
        } else if (e.path == kFormulasEntry) {
            auto table = format::decode_formula_table(e.data);
            // A formula table that doesn't decode likewise gives an empty map.
            view.formulas = table ? math::formula_map(*table) : math::FormulaMap{};
        } else {
            ui::MediaRef ref = register_media_file(e.path, opened.owner, e.data);
            // The address has to be read before the next statement moves ref away.
            view.media.insert_or_assign(e.path, ui::SharedText(ref.address()));
            view.registered.insert_or_assign(e.path, std::move(ref));
        }
    }
    return view;
}

}  // namespace

std::expected<ExamView, crypto::CryptoError> open_exam_view(std::span<const std::uint8_t> package,
                                                            std::string_view secret) {
    auto opened = crypto::open_exam_package_in_place(package, secret);
    if (!opened) return std::unexpected(opened.error());
    return view_of(*opened);
}

std::expected<ExamView, crypto::CryptoError> open_exam_view(std::shared_ptr<std::vector<std::uint8_t>> package,
                                                            std::string_view secret) {
    auto opened = crypto::open_exam_package_in_file(std::move(package), secret);
    if (!opened) return std::unexpected(opened.error());
    ExamView view = view_of(opened->package);
    // Moved separately because view_of sees just the package part of the result.
    view.answer_key = std::move(opened->answer_key);
    return view;
}

// Starts from a copy of the exam's formulas, or from an empty map when exam is null, and extends
// it with the formula entries. Entries with other paths, and tables that don't decode, are
// skipped.
math::FormulaMap merge_answer_formulas(const math::FormulaMap* exam,
                                       const std::vector<format::MediaEntry>& entries) {
    math::FormulaMap out = exam ? *exam : math::FormulaMap{};
    for (const format::MediaEntry& e : entries) {
        if (e.path != kFormulasEntry) continue;
        auto table = format::decode_formula_table(e.data);
        if (table) math::extend_formula_map(out, *table);
    }
    return out;
}

}  // namespace kiv::player
