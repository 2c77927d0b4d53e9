/*
 * Builds texts from a template in two passes: the template is first cut at the tokens of the HTML
 * values, then what is left of its own wording goes through fill_text. The question and option
 * labels that can serve as values are looked up in the paper and fall back to the bare id. The
 * resulting pieces end in render_text_pieces, which turns the list into page nodes. Nothing is
 * kept between calls.
 */
#include "correct/rich_text.hpp"

#include <cstdint>

#include <kiv/math/convert.hpp>
#include <kiv/player/render.hpp>

#include "write/question_summary.hpp"

namespace kiv::studio {

namespace {

constexpr std::size_t kLabelSummaryChars = 45;

// While cutting, the template's own text (to be filled) is told apart from a
// value that is plain text (never filled).
struct Cut {
    // The variant in `piece` cannot tell the two apart, since a value may be a PlainPiece too. A
    // Template cut must hold a PlainPiece: the std::get calls below rely on it.
    enum class Kind : std::uint8_t { Template, Value } kind = Kind::Template;
    TextPiece piece;
};

// Every template piece cut at `token`, `value` between the parts.
void cut_at(std::vector<Cut>& pieces, const std::string& token, const TextPiece& value) {
    std::vector<Cut> out;
    for (Cut& cut : pieces) {
        // A value already placed passes through uncut, so a token that happens to stand in an
        // option's text is not replaced by a later value.
        if (cut.kind != Cut::Kind::Template) {
            out.push_back(std::move(cut));
            continue;
        }
        std::string_view rest = std::get<PlainPiece>(cut.piece).text;
        // With token "{x}", "a {x} b" gives "a ", the value, then " b". A token at either end
        // leaves an empty template piece, which fill_rich_text drops.
        for (std::size_t at; (at = rest.find(token)) != std::string_view::npos;) {
            out.push_back({Cut::Kind::Template, PlainPiece{std::string(rest.substr(0, at))}});
            out.push_back({Cut::Kind::Value, value});
            rest.remove_prefix(at + token.size());
        }
        out.push_back({Cut::Kind::Template, PlainPiece{std::string(rest)}});
    }
    pieces = std::move(out);
}

}  // namespace

TextPieces fill_rich_text(std::string_view tmpl, std::span<const TextPair> text_values,
                          std::span<const HtmlValue> html_values) {
    std::vector<Cut> pieces{{Cut::Kind::Template, PlainPiece{std::string(tmpl)}}};
    for (const auto& [name, value] : html_values) cut_at(pieces, "{" + std::string(name) + "}", value);
    TextPieces out;
    for (Cut& cut : pieces) {
        if (cut.kind == Cut::Kind::Value) {
            out.push_back(std::move(cut.piece));
            continue;
        }
        const std::string& text = std::get<PlainPiece>(cut.piece).text;
        // Emptiness is tested before filling, so a piece that fill_text turns into nothing still
        // stays in the list.
        if (!text.empty()) out.push_back(PlainPiece{fill_text(text, text_values)});
    }
    return out;
}

TextPieces fill_rich_text(std::string_view tmpl, std::initializer_list<TextPair> text_values,
                          std::initializer_list<HtmlValue> html_values) {
    return fill_rich_text(tmpl, std::span<const TextPair>(text_values.begin(), text_values.size()),
                          std::span<const HtmlValue>(html_values.begin(), html_values.size()));
}

ui::Node render_text_pieces(const TextPieces& pieces) {
    std::vector<ui::Node> nodes;
    nodes.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (const auto* plain = std::get_if<PlainPiece>(&pieces[i])) {
            nodes.push_back(ui::text(plain->text));
        } else {
            // The key counts plain pieces too: markup after one plain piece has key 1.
            nodes.push_back(ui::span({ui::key(std::to_string(i)), ui::class_("quoted"),
                                      ui::inner_html(std::get<HtmlPiece>(pieces[i]).markup)}));
        }
    }
    return ui::fragment(std::move(nodes));
}

std::string question_label(const format::Paper& paper, std::string_view question_id, Lang lang) {
    for (std::size_t i = 0; i < paper.questions.size(); ++i) {
        if (paper.questions[i].id != question_id) continue;
        const std::string summary = summarize_statement(paper.questions[i], kLabelSummaryChars);
        std::string label = "Q" + std::to_string(i + 1);
        if (summary.empty()) return label;
        if (lang == Lang::Fr) return label + " « " + summary + " »";
        return label + " \u201c" + summary + "\u201d";
    }
    return std::string(question_id);
}

TextPiece option_label(const format::Paper& paper, const math::FormulaMap& formulas,
                       std::string_view question_id, std::string_view option_id) {
    const format::Question* q = format::question_by_id(paper, question_id);
    const format::AnswerOption* o = q != nullptr ? format::option_by_id(*q, option_id) : nullptr;
    // A missing question leaves `o` null as well, so this one test covers both lookups.
    if (o == nullptr) return PlainPiece{std::string(option_id)};
    return HtmlPiece{player::rich_inline(o->text, formulas)};
}

math::FormulaMap option_formula_map(const format::Paper& paper) {
    std::vector<std::string> texts;
    for (const format::Question& q : paper.questions)
        for (const format::AnswerOption& o : q.options) texts.push_back(o.text);
    return math::formula_map(math::render_formulas(texts));
}

}  // namespace kiv::studio
