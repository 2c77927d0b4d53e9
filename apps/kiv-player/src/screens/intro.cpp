// The intro card: what the paper is, how it is scored, the extra-time choice
// and the Start (or Resume) button.
#include <algorithm>
#include <cstdio>

#include "actions.hpp"
#include "kiv/engine/session.hpp"
#include "kiv/grade/grade.hpp"
#include "kiv/player/render.hpp"
#include "kiv/ui/runtime.hpp"
#include "screens/screens.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

std::string sv(std::string_view s) {
    return std::string(s);
}

// Indices into the texts, one for each extension code from 0 to 4; the code itself is the position
// here.
constexpr int kExtensionLabel[] = {33, 34, 35, 36, 37};

// Three cases in order: a timed paper without extension shows its own duration followed by entry
// 20, any other non-zero budget shows the formatted time with the name of the extension, and a
// budget of 0 shows entry 19.
std::string duration_text(const format::Paper& paper, format::TimeExtension chosen, const PlayerTexts& t) {
    const std::uint32_t budget = grade::allowed_seconds(paper.duration, chosen);
    if (chosen == format::TimeExtension::None && paper.duration != 0)
        return std::to_string(paper.duration) + " " + sv(t[20]);
    if (budget != 0)
        return grade::format_duration(budget) + " · " + sv(t[kExtensionLabel[static_cast<int>(chosen)]]);
    return sv(t[19]);
}

std::string scoring_text(const format::Paper& paper, const PlayerTexts& t) {
    std::string out = sv(paper.partial ? t[23] : t[22]) + " ";
    if (paper.penalty == 0.0f && paper.unanswered_penalty == 0.0f) return out + sv(t[26]);
    // Turns a penalty counted in questions into points out of 20. With 40 questions f is 0.5, so a
    // penalty of 0.25 is shown as 0.125 / 20. An empty paper counts as one question to avoid
    // dividing by zero.
    const float f = 20.0f / static_cast<float>(paper.questions.empty() ? 1 : paper.questions.size());
    return out + sv(t[24]) + " " + format_cost(paper.penalty * f, t[0]) + " / 20. " + sv(t[25]) + " " +
           format_cost(paper.unanswered_penalty * f, t[0]) + " / 20.";
}

Node extra_time_fieldset(const ExtraTimeState& x, const PlayerTexts& t) {
    Children kids{el("legend", {}, {sv(t[32])})};
    for (int code = 0; code <= 4; ++code) {
        const auto ext = static_cast<format::TimeExtension>(code);
        // The handler copies the callback and the code, since x is only a reference that may be
        // gone when the choice changes.
        std::vector<Attr> attrs = {type("radio"), name("extra-time"), checked(ext == x.chosen),
                                   on_change([choose = x.on_choose, ext](const Event&) { choose(ext); })};
        // A locked choice is still shown, with the current extension checked; only the inputs are
        // disabled and the hint below changes.
        if (x.locked) attrs.push_back(attr("disabled", ""));
        kids.push_back(
            label({key(std::to_string(code)), class_("choice")},
                  {el("input", std::move(attrs), {}), text(" "), text(sv(t[kExtensionLabel[code]]))}));
    }
    kids.push_back(p({class_("muted")}, {sv(x.locked ? t[39] : t[38])}));
    return fieldset({class_("extra-time")}, std::move(kids));
}

}  // namespace

// Rounds to three decimals, then drops trailing zeros and a bare point: 0.5 goes from "0.500" to
// "0.5", and 2 from "2.000" to "2". The zeros stop at the point, so 20 keeps its own zero.
std::string format_cost(float value, std::string_view separator) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
    std::string out = buf;
    while (!out.empty() && out.back() == '0') out.pop_back();
    while (!out.empty() && out.back() == '.') out.pop_back();
    // A tiny negative value such as -0.0001 prints as "-0.000" and is trimmed to "-0".
    if (out == "-0") out = "0";
    std::string shown;
    // The separator replaces the point last, because the trimming above looks for '.'; it may be
    // longer than one character.
    for (char c : out) {
        if (c == '.')
            shown += separator;
        else
            shown += c;
    }
    return shown;
}

namespace {

// Dereferences view and texts unchecked: IntroScreen has already turned away a null view, and the
// caller must supply the texts.
Node intro_card(const IntroScreenProps& props) {
    const ExamView& view = *props.view;
    const PlayerTexts& t = *props.texts;
    const format::Paper& paper = view.paper;
    const bool restored = props.restored;
    const ExtraTimeState& x = props.extra_time;
    // One question with multiple answers is enough to change the instruction for the whole paper.
    const bool multiple =
        std::any_of(paper.questions.begin(), paper.questions.end(),
                    [](const format::Question& q) { return format::is_multiple_answer(q); });
    Children kids{
        h1({}, {paper.title}),
        div({class_("prose"), inner_html(rich_text(paper.description, view.formulas, t, &view.media))})};
    if (view.header.practice) kids.push_back(p({class_("notice")}, {sv(t[8])}));
    if (restored) kids.push_back(p({class_("notice")}, {sv(t[43])}));
    kids.push_back(el("dl", {class_("facts")},
                      {el("dt", {}, {sv(t[17])}), el("dd", {}, {std::to_string(paper.questions.size())}),
                       el("dt", {}, {sv(t[18])}), el("dd", {}, {duration_text(paper, x.chosen, t)}),
                       el("dt", {}, {sv(t[21])}), el("dd", {}, {scoring_text(paper, t)})}));
    kids.push_back(p({}, {sv(multiple ? t[98] : t[99])}));
    // The advice is an offset added to entry 27, so its values and the order of those texts must
    // change together.
    kids.push_back(p({}, {sv(t[27 + engine::scoring_advice(paper)])}));
    // The choice appears only for a timed paper that allows extra time; otherwise x still feeds
    // the duration line above.
    if (paper.duration != 0 && paper.extra_time) kids.push_back(extra_time_fieldset(x, t));
    kids.push_back(p({class_("muted")}, {sv(t[31])}));
    kids.push_back(p({class_("muted")}, {sv(t[128])}));
    kids.push_back(p({class_("muted")}, {sv(t[40])}));
    kids.push_back(
        button({class_("primary"), attr("autofocus", ""), on_click([start = props.on_start] { start(); })},
               {sv(restored ? t[42] : t[41])}));
    return section({class_("intro card")}, std::move(kids));
}

}  // namespace

Node IntroScreen(IntroScreenProps props) {
    if (!props.view) return empty();
    return component(&intro_card, std::move(props));
}

namespace {

struct IntroBodyProps {
    PlayerState s;
    const PlayerTexts* t = nullptr;
    bool operator==(const IntroBodyProps&) const = default;
};

// A component of its own, for the callbacks' hooks.
Node intro_body(const IntroBodyProps& props) {
    const PlayerState& s = props.s;
    // Without a session the extension falls back to None and the choice is locked.
    const auto& session = s.session.get();
    // Locked once the exam has started (a second elapsed) or is finished.
    const ExtraTimeState x{
        use_callback<format::TimeExtension>([s](format::TimeExtension e) { choose_extra_time(s, e); }),
        session ? session->extension : format::TimeExtension::None,
        !session || session->elapsed != 0 || session->finished};
    // The view may be null here. IntroScreen checks it after its arguments are built, so both
    // callback hooks run at each drawing in any case.
    return IntroScreen({s.exam_view.get(), props.t, use_callback<>([s] { s.screen.set(Screen::Exam); }),
                        s.restored.get(), x});
}

}  // namespace

// Keeps the address of t, which must outlive the mounted card.
Node intro_screen(const PlayerState& s, const PlayerTexts& t) {
    return component(&intro_body, IntroBodyProps{s, &t});
}

}  // namespace kiv::player
