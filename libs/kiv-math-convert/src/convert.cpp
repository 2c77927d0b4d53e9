#include "kiv/math/convert.hpp"

#include <optional>

#include "kiv/js/context.hpp"
#include "kiv/math/sanitize.hpp"
#include "kiv/math/split.hpp"

namespace kiv::js::embedded {
std::span<const std::uint8_t> temml_bundle();
}

namespace kiv::math {

namespace {

constexpr std::string_view kUnsafeMarkup = "links, labels and references cannot go in a paper";

// One converter context per thread, made on first use. The context holds the
// converter's code only: every formula gets its own settings and macro table.
js::Context* converter() {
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

std::vector<Outcome> convert_all(const std::vector<FormulaRef>& formulas) {
    std::vector<Outcome> out;
    js::Context* ctx = converter();
    if (!ctx) {
        out.assign(formulas.size(), std::unexpected(std::string("the LaTeX converter cannot start")));
        return out;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& f : formulas) list.push_back({{"latex", f.source}, {"display", f.display}});
    auto result = ctx->call_for_strings("kivTemml.convert", list);
    if (result && result->size() == 1 && !formulas.empty()) *result = split_at_nul((*result)[0]);
    if (!result || result->size() != 2 * formulas.size()) {
        const std::string why = result ? std::string("the converter gave no answer") : result.error().message;
        out.assign(formulas.size(), std::unexpected(why));
        return out;
    }
    out.reserve(formulas.size());
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const std::string& tag = (*result)[2 * i];
        std::string text = std::move((*result)[2 * i + 1]);
        if (tag != "m") {
            out.push_back(std::unexpected(std::move(text)));
            continue;
        }
        auto safe = sanitize_mathml(text);
        if (!safe)
            out.push_back(std::unexpected(std::string(kUnsafeMarkup)));
        else
            out.push_back(std::move(*safe));
    }
    return out;
}

}  // namespace

std::expected<std::string, std::string> latex_to_mathml(std::string_view source, bool display) {
    return std::move(convert_all({FormulaRef{std::string(source), display}}).front());
}

format::FormulaTable render_formulas(const std::vector<std::string>& texts) {
    const auto formulas = collect_formulas(texts);
    if (formulas.empty()) return {};
    auto outcomes = convert_all(formulas);
    format::FormulaTable table;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (!outcomes[i]) continue;
        table.push_back({formulas[i].display, formulas[i].source, std::move(*outcomes[i])});
    }
    return table;
}

}  // namespace kiv::math
