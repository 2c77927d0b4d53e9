/*
 * Turns LaTeX formulas into MathML by running a JavaScript converter and passing what it writes
 * through the sanitiser. The public conversion functions meet in convert_all, which answers what
 * it can from a map of kept outcomes and hands the rest to convert_fresh as one batch. Refusals
 * are kept like successes. The converter context, the map and the counter are thread_local, so
 * threads share none of them and no lock is needed.
 */
#include "kiv/math/convert.hpp"

#include <map>
#include <optional>
#include <utility>

#include "kiv/js/context.hpp"
#include "kiv/math/sanitize.hpp"
#include "kiv/math/split.hpp"

namespace kiv::js::embedded {
std::span<const std::uint8_t> temml_bundle();
}

namespace kiv::math {

namespace {

constexpr std::string_view kUnsafeMarkup = "links, labels and references cannot go in a paper";

// The reason of MathML the sanitiser refused: links (an `a` element, an
// address) and labels (an id) have their own words; anything else is named.
std::string refusal_text(std::string_view mathml) {
    const auto name = refused_mathml_name(mathml);
    if (!name) return "the converter wrote MathML that cannot be read";
    if (*name == "a" || *name == "href" || *name == "id") return std::string(kUnsafeMarkup);
    return "the converter wrote `" + *name + "`, which a paper cannot hold";
}

// One converter context per thread, made on first use. The context holds the
// converter's code only: every formula gets its own settings and macro table.
js::Context* converter() {
    // The lambda runs once per thread. If the context cannot be created, the optional stays empty
    // for the life of the thread and later calls return null without a new attempt.
    thread_local std::optional<js::Context> ctx = []() -> std::optional<js::Context> {
        const auto bytes = js::embedded::temml_bundle();
        auto made = js::Context::create(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "temml-bundle.js");
        if (!made) return std::nullopt;
        return std::move(*made);
    }();
    return ctx ? &*ctx : nullptr;
}

using Outcome = std::expected<std::string, std::string>;

// Gives one piece more than there are NULs: an empty input yields one empty string, and a final
// NUL yields an empty last piece.
std::vector<std::string> split_at_nul(std::string_view joined) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nul = joined.find('\0'); nul != std::string_view::npos; nul = joined.find('\0', start)) {
        out.emplace_back(joined.substr(start, nul - start));
        start = nul + 1;
    }
    out.emplace_back(joined.substr(start));
    return out;
}

// What the converter answered for each formula, in order; the reason for all
// of them when it could not run.
thread_local std::size_t converted_here = 0;

std::expected<std::vector<Outcome>, std::string> convert_fresh(const std::vector<const FormulaRef*>& formulas) {
    std::vector<Outcome> out;
    js::Context* ctx = converter();
    // Counted before the null check, so formulas also count when the converter cannot start.
    converted_here += formulas.size();
    if (!ctx) return std::unexpected(std::string("the LaTeX converter cannot start"));
    nlohmann::json list = nlohmann::json::array();
    for (const auto* f : formulas) list.push_back({{"latex", f->source}, {"display", f->display}});
    auto result = ctx->call_for_strings("kivTemml.convert", list);
    // A lone string holds the whole reply joined by NULs. A real reply has two strings per
    // formula, a tag and a text, so a size of one is never ambiguous: two formulas must split into
    // four pieces. A stray NUL would give a fifth and fail the whole batch below.
    if (result && result->size() == 1 && !formulas.empty()) *result = split_at_nul((*result)[0]);
    if (!result || result->size() != 2 * formulas.size())
        return std::unexpected(result ? std::string("the converter gave no answer") : result.error().message);
    out.reserve(formulas.size());
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const std::string& tag = (*result)[2 * i];
        std::string text = std::move((*result)[2 * i + 1]);
        // Only the tag "m" announces MathML; with another tag the text is the reason of the
        // refusal and is passed on as it is.
        if (tag != "m") {
            out.push_back(std::unexpected(std::move(text)));
            continue;
        }
        auto safe = sanitize_mathml(text);
        if (!safe)
            out.push_back(std::unexpected(refusal_text(text)));
        else
            out.push_back(std::move(*safe));
    }
    return out;
}

// The kept answers (see forget_kept_conversions): bounded, emptied when
// full. A converter that could not run is asked again next time.
constexpr std::size_t kKeptConversions = 4096;
struct KeptLess {
    using is_transparent = void;
    // The display flag is part of the key, so the same source inline and in display has two
    // entries. The view avoids copying the source at each comparison.
    static std::pair<bool, std::string_view> view(const FormulaRef& f) { return {f.display, f.source}; }
    bool operator()(const FormulaRef& a, const FormulaRef& b) const { return view(a) < view(b); }
};
using Kept = std::map<FormulaRef, Outcome, KeptLess>;
Kept& kept_conversions() {
    thread_local Kept kept;
    return kept;
}

// Returns one outcome per formula, in input order. Repeats within a list are not merged: if not
// yet kept, each is converted.
std::vector<Outcome> convert_all(const std::vector<FormulaRef>& formulas) {
    Kept& kept = kept_conversions();
    std::vector<Outcome> out(formulas.size(), std::unexpected(std::string()));
    std::vector<const FormulaRef*> missing;
    std::vector<std::size_t> missing_at;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const auto hit = kept.find(formulas[i]);
        if (hit != kept.end()) {
            out[i] = hit->second;
            continue;
        }
        missing.push_back(&formulas[i]);
        missing_at.push_back(i);
    }
    if (missing.empty()) return out;
    auto fresh = convert_fresh(missing);
    if (!fresh) {
        // Only the missing positions get the error; kept answers already placed in out stand, and
        // nothing is stored.
        for (std::size_t at : missing_at) out[at] = std::unexpected(fresh.error());
        return out;
    }
    // Hits were copied into out before this, so clearing loses none of them. With 4090 kept, 6 new
    // ones still fit, while 10 empty the map first and leave just those 10.
    if (kept.size() + missing.size() > kKeptConversions) kept.clear();
    for (std::size_t k = 0; k < missing.size(); ++k) {
        // The copy into the map has to come before the move on the next line.
        kept.insert_or_assign(*missing[k], (*fresh)[k]);
        out[missing_at[k]] = std::move((*fresh)[k]);
    }
    return out;
}

}  // namespace

std::expected<std::string, std::string> latex_to_mathml(std::string_view source, bool display) {
    return std::move(convert_all({FormulaRef{std::string(source), display}}).front());
}

void forget_kept_conversions() { kept_conversions().clear(); }

std::size_t formulas_converted() { return converted_here; }

std::vector<std::expected<std::string, std::string>> latex_to_mathml_each(const std::vector<FormulaRef>& formulas) {
    if (formulas.empty()) return {};
    return convert_all(formulas);
}

format::FormulaTable render_formulas(const std::vector<std::string>& texts) {
    const auto formulas = collect_formulas(texts);
    if (formulas.empty()) return {};
    // Outcomes share the index of their formula. If the converter cannot run, only formulas with a
    // kept answer reach the table.
    auto outcomes = convert_all(formulas);
    format::FormulaTable table;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (!outcomes[i]) continue;
        table.push_back({formulas[i].display, formulas[i].source, std::move(*outcomes[i])});
    }
    return table;
}

}  // namespace kiv::math
