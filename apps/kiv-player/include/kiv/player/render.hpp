#pragma once
// Rich text of a paper: Markdown (CommonMark with strikethrough only) with
// formulas between dollar signs, turned into markup for the page. Nothing a
// paper holds becomes markup of its own: raw HTML is shown as text, links keep
// only http, https and mailto addresses, images show only the package's own
// media (a picture from anywhere else is its alternative text), and formulas
// come from the formula map's sanitised MathML or are shown as their source.
// In block places, what scrolls sideways by itself (a display formula, fenced
// code) takes the keyboard's focus and is named from the interface texts.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kiv/math/formula_map.hpp"
#include "kiv/player/texts.hpp"
#include "kiv/ui/node.hpp"

namespace kiv::player {

// Media entry name (media/figure.png) to the address the hosts serve it at.
using MediaMap = std::map<std::string, ui::SharedText, std::less<>>;

// The writer's HTML of the text, made safe as above (no media: no image shows).
// Given a name, each code block (fenced or indented) is drawn in a figure of
// classes "code fenced" that takes the focus and carries that name: a long line
// scrolls it sideways.
std::string markdown_to_html(std::string_view text, const MediaMap* media = nullptr,
                             std::string_view code_name = {});
// The same, trimmed, without one enclosing <p>...</p>.
std::string render_inline(std::string_view text, const MediaMap* media = nullptr);
// & < > as entities; quotes kept.
std::string escape_html(std::string_view text);

// Block content (paragraphs, lists...) with every formula in place. The
// Markdown parser never sees a formula's LaTeX. Never fails. A display
// formula drawn as MathML is wrapped in a span of class "formula-block" that
// scrolls it, takes the focus and is named from `texts`; code blocks are
// named from them as above.
std::string render_rich_text(std::string_view text, const math::FormulaMap& formulas,
                             const PlayerTexts& texts, const MediaMap* media = nullptr);
// What a screen reader is given of a formula drawn as MathML.
enum class FormulaSpeech : std::uint8_t {
    MathMl,  // the MathML itself
    // Its source, in a visually hidden element, the MathML hidden from it: for
    // the label of a control, whose name is computed without MathML.
    Source,
};

// Inline places (an option's text): without the enclosing paragraph.
std::string render_rich_inline(std::string_view text, const math::FormulaMap& formulas,
                               const MediaMap* media = nullptr, FormulaSpeech speech = FormulaSpeech::MathMl);

// The two above as markup for an element's inner HTML.
ui::SafeMarkup rich_text(std::string_view text, const math::FormulaMap& formulas, const PlayerTexts& texts,
                         const MediaMap* media = nullptr);
ui::SafeMarkup rich_inline(std::string_view text, const math::FormulaMap& formulas,
                           const MediaMap* media = nullptr);

}  // namespace kiv::player
