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

Outcome outcome_of(const nlohmann::json& item) {
    if (!item.is_object()) return std::unexpected(std::string("the converter gave no answer"));
    if (const auto it = item.find("mathml"); it != item.end() && it->is_string()) {
        auto safe = sanitize_mathml(it->get<std::string>());
        if (!safe) return std::unexpected(std::string(kUnsafeMarkup));
        return std::move(*safe);
    }
    if (const auto it = item.find("error"); it != item.end() && it->is_string()) return std::unexpected(it->get<std::string>());
    return std::unexpected(std::string("the converter gave no answer"));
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
    const auto result = ctx->call("kivTemml.convert", list);
    if (!result || !result->is_array() || result->size() != formulas.size()) {
        const std::string why = result ? std::string("the converter gave no answer") : result.error().message;
        out.assign(formulas.size(), std::unexpected(why));
        return out;
    }
    out.reserve(formulas.size());
    for (const auto& item : *result) out.push_back(outcome_of(item));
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
