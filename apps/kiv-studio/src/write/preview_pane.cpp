// The student preview under the editor card: the question as a candidate sees
// it, drawn by the player's own question view, on a computer or a phone frame,
// in either theme. Nothing in it changes the paper: its callbacks do nothing
// and its question state is made afresh, so no option is ever shown ticked.
#include <memory>

#include "kiv/format/text.hpp"
#include "kiv/player/icon.hpp"
#include "kiv/player/question_view.hpp"
#include "kiv/player/texts.hpp"
#include "kiv/player/theme_switch.hpp"
#include "startup/startup.hpp"
#include "write/editor.hpp"
#include "write/preview_inputs.hpp"

namespace kiv::studio {

using namespace kiv::ui;
using player::Icon;

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

// What the question view borrows while it is drawn. The view draws after this
// function has returned, within the same pass of the runtime, so the content
// of the last two drawings is kept alive here.
struct PreviewContent {
    PreviewInputs inputs;
    player::MediaMap media;  // this question's files only, from the display cache
};

const PreviewContent& kept_content(const WorkState& state, const format::Question& q) {
    thread_local std::shared_ptr<PreviewContent> kept[2];
    auto made = std::make_shared<PreviewContent>();
    made->inputs = preview_inputs(q);
    for (const auto& b : q.blocks) {
        const auto* m = std::get_if<format::MediaBlock>(&b);
        if (!m) continue;
        if (const auto url = state.media_urls.find(m->path); url != state.media_urls.end())
            made->media.emplace(url->first, url->second.address());
    }
    kept[1] = std::move(kept[0]);
    kept[0] = std::move(made);
    return *kept[0];
}

}  // namespace

Node PreviewPane(const EditorContext& c, const format::Question& q, std::size_t position) {
    const Texts& t = c.texts;
    const bool phone = c.phone_preview.get();
    const bool dark = c.dark_preview.get();
    auto phone_flag = c.phone_preview;
    auto dark_flag = c.dark_preview;

    const PreviewContent& content = kept_content(c.state, q);
    engine::QuestionState fresh;
    fresh.question_id = q.id;
    for (const auto& o : q.options) fresh.shown.push_back(o.id);
    const auto& player_texts = player::player_texts(
        tag_is_french(c.state.draft.paper.lang) ? player::Lang::French : player::Lang::English);
    // An answer not written yet shows as a dash: the candidates' view names
    // each option by its text, and an empty one would leave its box unnamed.
    format::Question shown = q;
    for (auto& o : shown.options)
        if (format::trim(o.text).empty()) o.text = "—";
    Node view = player::QuestionView(
        {.question = std::move(shown),
         .state = std::move(fresh),
         .index = position,
         .total = c.state.draft.paper.questions.size(),
         .content = {&c.state.draft.paper, &content.media, &content.inputs.code, &content.inputs.formulas},
         .texts = &player_texts,
         .on_option = [](std::string) {},
         .on_flag = [] {},
         .on_report = [] {}});
    return section(
        {class_("preview"), aria("label", str(t[165]))},
        {div({class_("preview-bar")},
             {h2({}, {str(t[165])}),
              div({class_("segmented")},
                  {player::IconButton({.label = str(t[166]),
                                       .icon = Icon::Monitor,
                                       .tip = str(t[82]),
                                       .onclick = [phone_flag] { phone_flag.set(false); },
                                       .attributes = {{"aria-pressed", phone ? "false" : "true"}}}),
                   player::IconButton({.label = str(t[167]),
                                       .icon = Icon::Phone,
                                       .tip = str(t[83]),
                                       .onclick = [phone_flag] { phone_flag.set(true); },
                                       .attributes = {{"aria-pressed", phone ? "true" : "false"}}})}),
              player::ThemeSwitch({.dark = dark,
                                   .dark_label = str(t[44]),
                                   .light_label = str(t[43]),
                                   .to_dark_tip = str(t[85]),
                                   .to_light_tip = str(t[84]),
                                   .onchange = [dark_flag](bool v) { dark_flag.set(v); }})}),
         div({class_(phone ? "app preview-frame phone" : "app preview-frame"),
              data("theme", dark ? "dark" : "light")},
             {view})});
}

}  // namespace kiv::studio
