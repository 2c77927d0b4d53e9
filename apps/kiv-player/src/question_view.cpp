/*
 * Draws one question: its heading, its statement of text, code and media blocks, its options, and
 * the flag and report marks. The view keeps no state; ticks, flags and reports go out through
 * callbacks and return in the props. The helpers for statements, code and options are exported and
 * take their formulas, tokens and media from a context whose pointers for these may be null.
 * Missing extras lead to a plainer drawing, not to an error.
 */
#include "kiv/player/question_view.hpp"

#include <algorithm>

#include "kiv/player/icon.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

const math::FormulaMap& formulas_of(const QuestionContext& c) {
    // Static, so the returned reference stays valid after the call when the context has no
    // formulas.
    static const math::FormulaMap none;
    return c.formulas ? *c.formulas : none;
}

// Finds the tokens by question id and by the block's place among the question's code blocks. Null
// tells render_code_block to draw plain lines.
const format::CodeTokensBlock* tokens_for(const QuestionContext& c, std::string_view question_id,
                                          std::uint32_t ordinal) {
    if (!c.code_tokens) return nullptr;
    for (const format::CodeTokensBlock& b : *c.code_tokens)
        if (b.question_id == question_id && b.ordinal == ordinal) return &b;
    return nullptr;
}

Node media_block(const format::MediaBlock& m, const QuestionContext& c) {
    SharedText address;
    // Without a media map, or with a path it doesn't hold, the address stays as constructed and
    // the element is still drawn with its alternative text.
    if (c.media)
        if (auto it = c.media->find(m.path); it != c.media->end()) address = it->second;
    if (m.kind == format::MediaKind::Image) return img({class_("media"), src(address), alt(m.alt)});
    Children kids{el(m.kind == format::MediaKind::Sound ? "audio" : "video",
                     {attr("controls", ""), src(address), aria("label", m.alt)}, {})};
    if (!m.alt.empty()) kids.push_back(el("figcaption", {}, {m.alt}));
    return el("figure", {class_("media")}, std::move(kids));
}

Node option_row(const OptionItem& item, bool multiple, std::size_t index,
                const Callback<std::string>& on_option) {
    // The label encloses the input, so a click on the option's text ticks it too. The row is keyed
    // by the option's id, not its place, so it keeps its identity when the order differs. Radios
    // of one question share a name built from its index, which makes the browser treat them as one
    // group.
    return label(
        {key(item.id), class_(item.ticked ? "option checked" : "option")},
        {input({type(multiple ? "checkbox" : "radio"), name("q-" + std::to_string(index)),
                checked(item.ticked), on_change([on_option, id = item.id](const Event&) { on_option(id); })}),
         span({class_("key"), aria("hidden", "true")}, {option_label(item.position)}),
         span({class_("option-text"),
               inner_html(SafeMarkup::vouched(item.html, MarkupSource::RenderedMarkdown))})});
}

Node question_view(const QuestionViewProps& p) {
    // The texts and the paper are dereferenced unchecked, so the caller must supply both and keep
    // them alive during the render.
    const PlayerTexts& t = *p.texts;
    const format::Question& q = p.question;
    const format::Paper& paper = *p.content.paper;
    const bool multiple = format::is_multiple_answer(q);
    const std::string kind = answer_kind_text(q, paper, t);
    Children head{h2({id("q-title"), attr("tabindex", "-1")},
                     {std::string(t[44]) + " " + std::to_string(p.index + 1) + " " + std::string(t[45]) +
                      " " + std::to_string(p.total)})};
    // A question whose theme isn't found in the paper is drawn without the theme label.
    if (const format::Theme* theme = format::theme_by_id(paper, q.theme_id))
        head.push_back(span({class_("theme")}, {theme->title}));
    head.push_back(span({class_(multiple ? "badge multi" : "badge")}, {kind}));

    // The legend gives the group of options its accessible name, with the same words as the badge
    // in the heading.
    Children options{el("legend", {class_("sr-only")}, {kind})};
    // Goes through the options in the order stored in the state, not the question's own. An id the
    // question doesn't have is skipped, but the others keep their places: if the second of three
    // is unknown, the rows are lettered A and C. This agrees with on_key, which uses the same
    // places.
    for (std::size_t i = 0; i < p.state.shown.size(); ++i)
        if (auto item = option_item(q, p.state, p.content, i, p.state.shown[i]))
            options.push_back(option_row(*item, multiple, p.index, p.on_option));

    const bool flagged = p.state.flagged;
    const bool reported = p.state.reported;
    return article(
        {class_("question"), aria("labelledby", "q-title")},
        {header({class_("question-head")}, std::move(head)), render_statement_blocks(q, p.content, t),
         fieldset({class_("options")}, std::move(options)),
         div({class_("question-marks")},
             {IconButton({.label = std::string(t[63]),
                          .icon = Icon::Flag,
                          .tip = std::string(t[50]),
                          .onclick = p.on_flag,
                          .show_label = true,
                          .attributes = {{"class", flagged ? "flag on" : "flag"},
                                         {"aria-pressed", flagged ? "true" : "false"}}}),
              label({class_(reported ? "report on" : "report"), title(t[59])},
                    {input({type("checkbox"), checked(reported), aria("describedby", "report-hint"),
                            on_change([cb = p.on_report](const Event&) { cb(); })}),
                     span({class_("report-glyph"), aria("hidden", "true")}, {"?"}),
                     span({}, {std::string(t[58])})}),
              span({id("report-hint"), class_("sr-only")}, {std::string(t[59])})})});
}

}  // namespace

Node QuestionView(QuestionViewProps props) {
    return component(&question_view, std::move(props));
}

// Positions count from zero: 0 gives "A", 25 gives "Z", and from 26 on the label is the number
// counted from one, so 26 gives "27".
std::string option_label(std::size_t position) {
    if (position < 26) return std::string(1, static_cast<char>('A' + position));
    return std::to_string(position + 1);
}

std::string answer_kind_text(const format::Question& q, const format::Paper& paper, const PlayerTexts& t) {
    if (!format::is_multiple_answer(q)) return std::string(t[47]);
    // The expected number of answers appears only if the paper allows it. When it does, a question
    // expecting two answers gets " · 2 " between the two texts.
    if (!paper.show_answer_count) return std::string(t[48]);
    return std::string(t[48]) + " · " + std::to_string(format::expected_answer_count(q)) + " " +
           std::string(t[49]);
}

Node render_statement_blocks(const format::Question& q, const QuestionContext& c, const PlayerTexts& texts) {
    Children blocks;
    // Counts code blocks alone, because tokens are looked up by that number. In a statement of
    // text, code, image, code, the two code blocks have ordinals 0 and 1, not 1 and 3.
    std::uint32_t code_ordinal = 0;
    for (std::size_t i = 0; i < q.blocks.size(); ++i) {
        const format::Block& b = q.blocks[i];
        Node inner;
        if (const auto* t = std::get_if<format::TextBlock>(&b)) {
            inner = div({class_("prose"), inner_html(rich_text(t->text, formulas_of(c), texts, c.media))});
        } else if (const auto* code = std::get_if<format::CodeBlock>(&b)) {
            // The ordinal advances here even when no tokens are found, so the later blocks keep
            // their numbers.
            inner = render_code_block(*code, tokens_for(c, q.id, code_ordinal++), texts);
        } else {
            // std::get throws if the block holds another alternative, so a new kind of block needs
            // its own branch before this one.
            inner = media_block(std::get<format::MediaBlock>(b), c);
        }
        blocks.push_back(div({key(std::to_string(i))}, {inner}));
    }
    return div({class_("statement")}, std::move(blocks));
}

// Draws from the token lines when given, and otherwise cuts the code at its newlines into lines of
// a single plain token. Both then go through the same loop, so numbering and highlighting are
// alike.
Node render_code_block(const format::CodeBlock& block, const format::CodeTokensBlock* tokens,
                       const PlayerTexts& texts) {
    std::vector<format::TokenLine> plain;
    if (!tokens) {
        std::size_t at = 0;
        for (;;) {
            const std::size_t nl = block.code.find('\n', at);
            // On the last line nl is npos, and the huge length makes substr take the rest. "a\nb"
            // gives "a" and "b"; a final newline gives one more empty line, and empty code gives a
            // single empty line.
            plain.push_back({{format::TokenKind::Plain, block.code.substr(at, nl - at)}});
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
    }
    const std::vector<format::TokenLine>& lines = tokens ? tokens->lines : plain;
    Children rows;
    rows.reserve(lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::uint32_t number = static_cast<std::uint32_t>(n + 1);
        // The binary search needs block.lines in ascending order, with line numbers counted from
        // one.
        const bool hl = std::binary_search(block.lines.begin(), block.lines.end(), number);
        Children runs{span({class_("ln"), aria("hidden", "true")}, {std::to_string(number)})};
        for (std::size_t r = 0; r < lines[n].size(); ++r)
            runs.push_back(span({key(std::to_string(r)),
                                 class_("tok-" + std::string(format::token_kind_name(lines[n][r].kind)))},
                                {lines[n][r].text}));
        // Plain lines were cut without their newline, so it is put back here to break the lines
        // inside the pre element.
        runs.push_back(text("\n"));
        rows.push_back(span({key(std::to_string(n)), class_(hl ? "line hl" : "line")}, std::move(runs)));
    }
    // The figure is what scrolls (its caption with its lines): focused, the
    // arrow keys scroll it, and its name says what the reader is in.
    const std::string name = block.language.empty()
                                 ? std::string(texts[TEXT_CODE_BLOCK])
                                 : fill_template(texts[TEXT_CODE_BLOCK_IN], {{"language", block.language}});
    return el("figure", {class_("code"), attr("tabindex", "0"), aria("label", name)},
              {el("figcaption", {class_("code-lang")}, {block.language.empty() ? "code" : block.language}),
               el("pre", {}, {el("code", {}, std::move(rows))})});
}

// Collects what a row needs for one option. The position passed in is kept as it is for the label,
// and the ticked state is found by id, so shuffled options keep their ticks.
std::optional<OptionItem> option_item(const format::Question& q, const engine::QuestionState& state,
                                      const QuestionContext& c, std::size_t position,
                                      std::string_view option_id) {
    const format::AnswerOption* o = format::option_by_id(q, option_id);
    // An id unknown to the question gives no item, and question_view then leaves the row out.
    if (!o) return std::nullopt;
    const bool ticked = std::find(state.ticked.begin(), state.ticked.end(), option_id) != state.ticked.end();
    // The option's text labels its control: a formula in it is named by its source.
    return OptionItem{o->id, render_rich_inline(o->text, formulas_of(c), c.media, FormulaSpeech::Source),
                      position, ticked};
}

}  // namespace kiv::player
