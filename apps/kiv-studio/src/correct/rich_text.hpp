#pragma once
// Interface texts that name things of the paper: a question by a short label,
// an option by its own text rendered as the paper shows it (formulas and
// inline Markdown), and templates filled partly with plain values and partly
// with such markup.
//
// Only texts of the paper become markup. An option or question id that a copy
// names and the paper does not hold stays plain text, escaped by the page.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <kiv/format/paper.hpp>
#include <kiv/math/formula_map.hpp>
#include <kiv/ui/node.hpp>

#include "texts/texts.hpp"

namespace kiv::studio {

struct PlainPiece {
    std::string text;  // shown escaped
    bool operator==(const PlainPiece&) const = default;
};
struct HtmlPiece {
    ui::SafeMarkup markup;  // shown as markup
    bool operator==(const HtmlPiece&) const = default;
};
using TextPiece = std::variant<PlainPiece, HtmlPiece>;
using TextPieces = std::vector<TextPiece>;

// A placeholder's value that is markup, or plain text when what it names is
// not in the paper.
using HtmlValue = std::pair<std::string_view, TextPiece>;

// The template cut at every "{name}" of an HTML value (each in the order
// given; several occurrences give several pieces), empty plain pieces
// dropped, then every plain piece filled with fill_text and the text values.
// A value is never filled itself; one that is plain text stays a piece of
// its own.
TextPieces fill_rich_text(std::string_view tmpl, std::span<const TextPair> text_values,
                          std::span<const HtmlValue> html_values);
TextPieces fill_rich_text(std::string_view tmpl, std::initializer_list<TextPair> text_values,
                          std::initializer_list<HtmlValue> html_values);

// Plain pieces as text nodes, markup pieces as span.quoted holding it (keyed
// by position), in order, as one fragment.
ui::Node render_text_pieces(const TextPieces& pieces);

// "Q7", or "Q7 “summary”" (English) / "Q7 « summary »" (French) from the
// statement's first 45 characters; an id the paper lacks is its own label.
std::string question_label(const format::Paper& paper, std::string_view question_id, Lang lang);

// The option's text rendered inline with the formula map; the id itself, as
// plain text, when the paper has no such question or option.
TextPiece option_label(const format::Paper& paper, const math::FormulaMap& formulas,
                       std::string_view question_id, std::string_view option_id);

// The formula map of every option text of the paper (what option labels show).
math::FormulaMap option_formula_map(const format::Paper& paper);

}  // namespace kiv::studio
