/*
 * Draws the exam bar from plain props: clock, pace gauge, question strip, navigation and hand-in
 * summary. The exported functions for these hand a local draw function and its props to component,
 * and the props compare with ==, so unchanged ones need no new drawing. segment_states turns a
 * session into the strip's entries, and clicks return question indexes through the callbacks.
 * Question indexes count from zero throughout and gain one only in visible or spoken labels. The
 * texts pointer in the props is dereferenced without a check, so callers must set it.
 */
#include "components/exam_bar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kiv/grade/grade.hpp"
#include "kiv/player/icon.hpp"

namespace kiv::player {

using namespace kiv::ui;
using grade::format_duration;

namespace {

std::string sv(std::string_view s) {
    return std::string(s);
}

// Shows one of three times: the overrun once the budget is passed, the time remaining while there
// is a budget, or the time elapsed when the budget is zero.
Node exam_clock(const ExamClockProps& p) {
    const PlayerTexts& t = *p.texts;
    std::string cls = "clock", label, value;
    // Overrun is tested before the warning, so a clock past its budget gets the "over" style even
    // if warn is still set.
    if (p.clock.budget != 0 && p.clock.over != 0) {
        cls = "clock over", label = sv(t[78]), value = format_duration(p.clock.over);
    } else if (p.clock.budget != 0) {
        cls = p.clock.warn ? "clock warn" : "clock", label = sv(t[76]),
        value = format_duration(p.clock.remaining);
    } else {
        label = sv(t[77]), value = format_duration(p.elapsed);
    }
    return div({class_(cls), role("timer"), aria("live", "off")},
               {span({class_("clock-label")}, {label}), span({class_("clock-value")}, {value})});
}

Node pace_gauge(const PaceGaugeProps& p) {
    const PlayerTexts& t = *p.texts;
    const std::uint32_t b = p.pace.per_question;
    const std::uint32_t spent = p.pace.on_current;
    // A zero budget would divide by zero, so it counts as 0 percent. The cast comes first to avoid
    // integer division: 45 seconds of 60 gives 75, not 0.
    const double pct = b == 0 ? 0.0 : static_cast<double>(spent) / b * 100.0;
    const std::string label =
        fill_template(t[165], {{"spent", format_duration(spent)}, {"budget", format_duration(b)}});
    const std::int64_t lead = p.pace.lead;
    // Half a question's budget is the tolerance for being on pace. The minimum of 1 keeps a lead
    // of zero on pace when the budget is 0 or 1.
    const std::int64_t threshold = std::max<std::int64_t>(1, b / 2);
    // Holds the size of the lead whatever its sign; the sign is looked at again below to choose
    // the text.
    const std::uint64_t behind =
        lead < 0 ? static_cast<std::uint64_t>(-lead) : static_cast<std::uint64_t>(lead);
    std::string lead_text;
    // With a budget of 90 the threshold is 45: a lead of -50 shows t[167] with a duration of 50,
    // +50 shows t[166], and +30 or -30 shows t[168]. The duration is capped at the largest 32-bit
    // value so that the narrowing cast cannot wrap.
    if (static_cast<std::int64_t>(behind) >= threshold)
        lead_text = lead > 0
                        ? sv(t[166])
                        : fill_template(t[167], {{"d", format_duration(static_cast<std::uint32_t>(
                                                           std::min<std::uint64_t>(behind, 4294967295u)))}});
    else
        lead_text = sv(t[168]);
    // The status role implies polite announcements, so live is turned off explicitly to keep
    // screen readers from speaking at each update. The fill stops at full width; at 120 percent
    // only the "over" class shows the excess.
    return div({class_("pace"), role("status"), aria("live", "off")},
               // The title names the gauge for screen readers and shows on hover:
               // one attribute a beat instead of two keeps the beat's patch small.
               {span({class_(pct > 100.0 ? "pace-gauge over" : "pace-gauge"), role("img"), title(label)},
                     {span({class_("pace-fill"),
                            style("width: " + std::to_string(std::lround(std::min(pct, 100.0))) + "%")})}),
                span({class_("pace-text"), title(t[104])}, {lead_text})});
}

// The used fraction of the budget must stay out of these props: it would make them unequal
// whenever the time cursor moves.
struct SegmentButtonsProps {
    std::vector<SegmentState> segments;
    const PlayerTexts* texts = nullptr;
    Callback<std::size_t> go_to;
    bool operator==(const SegmentButtonsProps&) const = default;
};

// The buttons alone, so that a beat moving the time cursor draws none of them again.
Node segment_buttons(const SegmentButtonsProps& p) {
    const PlayerTexts& t = *p.texts;
    Children kids;
    kids.reserve(p.segments.size());
    for (std::size_t i = 0; i < p.segments.size(); ++i) {
        const SegmentState& s = p.segments[i];
        // One state wins, in the order current, flagged, answered; only current and flagged
        // combine. An answered current question therefore looks just current, and its label alone
        // tells that it is answered.
        const char* word = s.current && s.flagged ? "current flagged"
                           : s.current            ? "current"
                           : s.flagged            ? "flagged"
                           : s.answered           ? "answered"
                                                  : "";
        std::string label = sv(t[44]) + " " + std::to_string(i + 1) + ", " + sv(s.answered ? t[55] : t[56]);
        if (s.flagged) label += ", " + sv(t[57]);
        if (s.reported) label += ", " + sv(t[60]);
        // The question mark is hidden from screen readers because the label already says the
        // question is reported. Each listener holds its own copy of i, so the button labelled 3
        // sends index 2.
        kids.push_back(button({key(std::to_string(i)), class_(std::string("segment ") + word),
                               aria("current", s.current ? "step" : "false"), aria("label", label),
                               title(label), on_click([go = p.go_to, i] { go(i); })},
                              s.reported
                                  ? Children{span({class_("segment-report"), aria("hidden", "true")}, {"?"})}
                                  : Children{}));
    }
    return fragment(std::move(kids));
}

Node exam_segments(const ExamSegmentsProps& p) {
    Children kids{component(&segment_buttons, SegmentButtonsProps{p.segments, p.texts, p.go_to})};
    if (p.used) {
        char left[32];
        // Clamping keeps the cursor inside the strip when the budget is exceeded: 1.2 becomes
        // 100.00%. It also bounds the text to 13 characters, well within the buffer.
        std::snprintf(left, sizeof left, "left: %.2f%%", std::clamp(*p.used * 100.0, 0.0, 100.0));
        kids.push_back(span({class_("time-cursor"), aria("hidden", "true"), style(left)}));
    }
    return nav({class_("segments exam-segments"), aria("label", (*p.texts)[54])}, std::move(kids));
}

// The ends of the paper disable Previous or Next rather than remove them, so the buttons keep
// their places. On the last question Finish also gains the primary style.
Node exam_nav(const ExamNavProps& p) {
    const PlayerTexts& t = *p.texts;
    const bool first = p.current == 0;
    // Adding to current instead of subtracting from total avoids an unsigned wrap when total is 0;
    // that case counts as last.
    const bool last = p.current + 1 >= p.total;
    std::vector<ExtraAttr> prev_attrs, next_attrs = {{"class", "primary next"}};
    // The mere presence of disabled turns a button off in HTML, whatever its value, so the
    // attribute is added only when it applies.
    if (first) prev_attrs.push_back({"disabled", ""});
    if (last) next_attrs.push_back({"disabled", ""});
    Children middle;
    if (p.flagged > 0)
        middle.push_back(keyed_fragment("jump", {IconButton({.label = sv(t[64]),
                                                             .icon = Icon::Flag,
                                                             .tip = sv(t[53]),
                                                             .onclick = p.next_flagged,
                                                             .show_label = true,
                                                             .attributes = {{"class", "jump"}}})}));
    // Keyed: flagging a question brings the jump button in before Finish,
    // which must stay the node it was under the candidate's hand.
    middle.push_back(keyed_fragment(
        "finish", {IconButton({.label = sv(t[82]),
                               .icon = Icon::Send,
                               .onclick = p.finish,
                               .show_label = true,
                               .attributes = {{"id", "finish"}, {"class", last ? "end primary" : "end"}}})}));
    return div({class_("exam-nav")},
               {div({class_("exam-nav-inner")}, {IconButton({.label = sv(t[51]),
                                                             .icon = Icon::ArrowLeft,
                                                             .tip = sv(t[65]),
                                                             .onclick = p.previous,
                                                             .show_label = true,
                                                             .attributes = prev_attrs}),
                                                 div({class_("exam-nav-middle")}, std::move(middle)),
                                                 IconButton({.label = sv(t[52]),
                                                             .icon = Icon::ArrowRight,
                                                             .tip = sv(t[66]),
                                                             .onclick = p.next,
                                                             .show_label = true,
                                                             .attributes = next_attrs})})});
}

// Links are keyed by question index, so items must not name a question twice. The callback is
// copied into each listener because the reference does not outlive the drawing.
Node link_group(const char* cls, std::string_view label, const std::vector<std::size_t>& items,
                const PlayerTexts& t, const Callback<std::size_t>& go) {
    Children kids{text(std::string(label)), text(" ")};
    for (std::size_t i : items) {
        kids.push_back(
            keyed_fragment(std::to_string(i), {button({class_("link"), on_click([go, i] { go(i); })},
                                                      {sv(t[44]) + " " + std::to_string(i + 1)}),
                                               text(" ")}));
    }
    return p({class_(cls)}, std::move(kids));
}

Node hand_in_summary(const HandInSummaryProps& p) {
    const PlayerTexts& t = *p.texts;
    const std::size_t f = p.flagged.size();
    // The ui:: prefix is needed because the parameter p hides the paragraph function of the same
    // name. One flagged question selects t[95]; zero or several select t[85].
    Children kids{ui::p({}, {std::to_string(p.unanswered.size()) + " " + sv(t[84]) + ", " +
                             std::to_string(f) + " " + sv(f == 1 ? t[95] : t[85]) + "."})};
    // A group with no questions is left out, so its label never stands without links.
    if (!p.unanswered.empty())
        kids.push_back(link_group("unanswered-links", t[96], p.unanswered, t, p.go_to));
    if (!p.flagged.empty()) kids.push_back(link_group("flagged-links", t[97], p.flagged, t, p.go_to));
    return div({class_("hand-in-summary")}, std::move(kids));
}

}  // namespace

Node ExamClock(ExamClockProps props) {
    return component(&exam_clock, props);
}
Node PaceGauge(PaceGaugeProps props) {
    return component(&pace_gauge, props);
}
Node ExamSegments(ExamSegmentsProps props) {
    return component(&exam_segments, std::move(props));
}
Node ExamNav(ExamNavProps props) {
    return component(&exam_nav, std::move(props));
}
Node HandInSummary(HandInSummaryProps props) {
    return component(&hand_in_summary, std::move(props));
}

// Gives one entry per question in session order, so a position in the strip is also the index that
// go_to receives. A question counts as answered as soon as one option is ticked.
std::vector<SegmentState> segment_states(const engine::ExamSession& session) {
    std::vector<SegmentState> out;
    out.reserve(session.questions.size());
    for (std::size_t i = 0; i < session.questions.size(); ++i) {
        const engine::QuestionState& q = session.questions[i];
        out.push_back({i == session.current, q.flagged, !q.ticked.empty(), q.reported});
    }
    return out;
}

// Only OpeningKind::None selects t[100]; each other kind gets t[101].
Node ResumeNotice(crypto::OpeningKind kind, const PlayerTexts& t) {
    return p({class_("notice resume"), role("status")},
             {sv(kind == crypto::OpeningKind::None ? t[100] : t[101])});
}

// Draws nothing when editor_link finds no link for the source. The link opens in a new tab, and
// noopener denies that page a handle on this one.
Node EditorLink(const std::string& source, const PlayerTexts& t) {
    const std::optional<std::string> link = editor_link(source);
    if (!link) return empty();
    return div(
        {class_("editor-link card")},
        {a({class_("button"), href(*link), attr("target", "_blank"), attr("rel", "noopener")}, {sv(t[110])}),
         p({class_("muted")}, {sv(t[111])})});
}

}  // namespace kiv::player
