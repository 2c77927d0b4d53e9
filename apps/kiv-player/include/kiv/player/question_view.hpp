#pragma once
// One question as the candidate sees it: number, theme and answer kind, the
// statement (text with formulas, media, pre-highlighted code), the options as
// radio buttons or check boxes, the flag button and the report box. Drawn from
// its inputs only; the candidate's actions leave through the callbacks. The
// studio's preview draws the same view with its own content and state.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kiv/engine/session.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/tokens.hpp"
#include "kiv/math/formula_map.hpp"
#include "kiv/player/render.hpp"
#include "kiv/player/texts.hpp"
#include "kiv/ui/node.hpp"

namespace kiv::player {

// What the statement and options are drawn with; borrowed, so keep it alive
// while the tree is drawn (the player's comes from the opened package).
struct QuestionContext {
    const format::Paper* paper = nullptr;
    const MediaMap* media = nullptr;
    const format::CodeTokens* code_tokens = nullptr;
    const math::FormulaMap* formulas = nullptr;
    bool operator==(const QuestionContext&) const = default;
};

struct QuestionViewProps {
    format::Question question = {};
    engine::QuestionState state = {};
    std::size_t index = 0;
    std::size_t total = 0;
    QuestionContext content = {};
    const PlayerTexts* texts = nullptr;
    ui::Callback<std::string> on_option = {};
    ui::Callback<> on_flag = {};
    ui::Callback<> on_report = {};
    bool operator==(const QuestionViewProps&) const = default;
};
ui::Node QuestionView(QuestionViewProps props);

// "A" to "Z", then the position plus one in decimal ("27" for 26).
std::string option_label(std::size_t position);

// "One answer", or "Several answers" with " · n to tick" when the paper shows the count.
std::string answer_kind_text(const format::Question& question, const format::Paper& paper,
                             const PlayerTexts& texts);

// One div per block in order.
ui::Node render_statement_blocks(const format::Question& question, const QuestionContext& content,
                                 const PlayerTexts& texts);
// A figure of class "code" with numbered lines; without tokens each line of
// the code is one plain run (a final line feed gives a last, empty line). A
// long line scrolls the figure sideways, so it takes the keyboard's focus
// and carries a name from `texts` (with its language, when it has one).
ui::Node render_code_block(const format::CodeBlock& block, const format::CodeTokensBlock* tokens,
                           const PlayerTexts& texts);

struct OptionItem {
    std::string id;
    std::string html;
    std::size_t position = 0;
    bool ticked = false;
    bool operator==(const OptionItem&) const = default;
};
// None when the question has no option of that id.
std::optional<OptionItem> option_item(const format::Question& question, const engine::QuestionState& state,
                                      const QuestionContext& content, std::size_t position,
                                      std::string_view option_id);

}  // namespace kiv::player
