// The exam under the clock, and the hand-in confirmation drawn over it.
#include "actions.hpp"
#include "components/exam_bar.hpp"
#include "kiv/engine/clock.hpp"
#include "kiv/player/icon.hpp"
#include "kiv/player/question_view.hpp"
#include "kiv/ui/runtime.hpp"
#include "screens/screens.hpp"
#include "sessions.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

std::string sv(std::string_view s) {
    return std::string(s);
}

// The defaulted comparison looks at the address in t, not at the texts, so the same table must be
// passed at each drawing for two props to be equal.
struct ExamScreenProps {
    PlayerState s;
    const PlayerTexts* t = nullptr;
    bool confirm = false;
    bool operator==(const ExamScreenProps&) const = default;
};

// The handlers of the exam stay equal while the exam is mounted, so that the
// components given them are drawn again only when what they show changed.
struct ExamHandlers {
    // Receives the id of the option, not its position.
    Callback<std::string> on_option;
    Callback<> on_flag, on_report, previous, next_flagged, finish, next, close_notice;
    // Both take a session index, but they run different actions: the segments call go_to_question,
    // the hand-in summary go_back_to_question.
    Callback<std::size_t> segment_go_to, summary_go_to;
};

// Hooks: called at every drawing, in this order, before anything may return.
ExamHandlers use_exam_handlers(const PlayerState& s) {
    // Braced initialisers are evaluated left to right, so the hooks run in the order of the fields
    // above. Moving a field means moving its line here too, or a handler lands under the wrong
    // name.
    return ExamHandlers{
        use_callback<std::string>([s](std::string id) { answer_option(s, id); }),
        use_callback<>([s] { toggle_flag(s); }),
        use_callback<>([s] { toggle_reported(s); }),
        use_callback<>([s] { previous_question(s); }),
        use_callback<>([s] { next_flagged_question(s); }),
        use_callback<>([s] { open_hand_in(s); }),
        use_callback<>([s] { next_question(s); }),
        use_callback<>([s] { s.notice.set(std::nullopt); }),
        use_callback<std::size_t>([s](std::size_t i) { go_to_question(s, i); }),
        use_callback<std::size_t>([s](std::size_t i) { go_back_to_question(s, i); }),
    };
}

// Reads the view and the session from the state, then builds one list of keyed children: title,
// status bar, segments, pace, notices, dialog, question, navigation. Pace, dialog and question may
// be missing from a drawing, and the keys let the others keep their identity.
Node exam_body(const ExamScreenProps& props) {
    const PlayerState& s = props.s;
    const PlayerTexts& t = *props.t;
    const bool confirm = props.confirm;
    // Must stay above the early return below: the hooks have to run even when there is no view or
    // session yet.
    const ExamHandlers h = use_exam_handlers(s);
    const std::shared_ptr<const ExamView> view = s.exam_view.get();
    const std::optional<engine::ExamSession>& held = s.session.get();
    if (!view || !held) return empty();
    const engine::ExamSession& session = *held;
    const format::Paper& paper = view->paper;

    const engine::ClockState clock = engine::clock_state(paper, session, session.behind);
    const std::optional<engine::PaceStatus> pace = engine::pace_status(session, paper);
    // Empty when there is no pace to show; the segments then get no time marker and the gauge is
    // left out.
    const std::size_t total = session.questions.size();
    Children kids{
        h1({key("title"), class_("sr-only")}, {paper.title}),
        div({key("status"), class_("status-bar")},
            {ExamClock({clock, session.elapsed, &t}),
             span({class_("progress")}, {std::to_string(engine::count_answered(session)) + " / " +
                                         std::to_string(total) + " " + sv(t[46])})}),
        keyed_fragment("segments", {ExamSegments({segment_states(session),
                                                  pace ? std::optional<double>(pace->used) : std::nullopt, &t,
                                                  h.segment_go_to})})};
    if (pace) kids.push_back(keyed_fragment("pace", {PaceGauge({*pace, &t})}));
    Children live;
    // At most one clock notice is shown, and running over wins over the warning. With a budget of
    // 0 the first branch can't be taken, whatever the value of over.
    if (clock.budget != 0 && clock.over != 0)
        live.push_back(p({class_("notice warn")}, {sv(t[80])}));
    else if (clock.warn)
        live.push_back(p({class_("notice warn")}, {sv(t[79])}));
    // The notice stays until its close button clears it in the state, and it can stand beside a
    // clock notice.
    if (const FixedText& notice = s.notice.get())
        live.push_back(p({class_("notice")}, {text(sv(*notice)), text(" "),
                                              IconButton({.label = sv(t[62]),
                                                          .icon = Icon::Close,
                                                          .onclick = h.close_notice,
                                                          .attributes = {{"class", "link"}}})}));
    // Added even when empty: screen readers announce changes inside a status region more reliably
    // when the region is already on the page.
    kids.push_back(div({key("live"), class_("live"), role("status")}, std::move(live)));
    if (confirm) {
        std::vector<std::size_t> unanswered, flagged;
        // The two lists are independent: a flagged question with nothing ticked goes into both.
        // They hold session indices counted from 0, the form that summary_go_to hands back.
        for (std::size_t i = 0; i < total; ++i) {
            if (session.questions[i].ticked.empty()) unanswered.push_back(i);
            if (session.questions[i].flagged) flagged.push_back(i);
        }
        // The heading can take the focus from code through its tabindex of -1 without joining the
        // Tab order, and it names the dialog through aria-labelledby.
        kids.push_back(
            div({key("confirm"), class_("confirm card"), role("dialog"), aria("labelledby", "confirm-title")},
                {h2({id("confirm-title"), attr("tabindex", "-1")}, {sv(t[83])}),
                 HandInSummary({unanswered, flagged, &t, h.summary_go_to}),
                 div({class_("nav")},
                     {button({on_click([s] { keep_working(s); })}, {sv(t[87])}),
                      button({class_("primary"), on_click([s] { hand_in(s); })}, {sv(t[86])})})}));
    }
    // An index past the end, or an empty session, leaves the question out while the status bar and
    // navigation are still drawn.
    if (session.current < total) {
        // A copy, so that clearing the seconds below doesn't touch the session.
        engine::QuestionState state = session.questions[session.current];
        state.seconds = 0;  // not shown: a beat of the clock draws the question again for nothing
        // The session decides the order of the questions and the paper holds their content, so the
        // lookup goes by id. An id the paper doesn't have draws no question.
        if (const format::Question* q = format::question_by_id(paper, state.question_id))
            kids.push_back(keyed_fragment(
                "question", {QuestionView({*q, std::move(state), session.current, total, view->context(), &t,
                                           h.on_option, h.on_flag, h.on_report})}));
    }
    // Keyed: opening and closing the dialog moves nothing else (a moved
    // element would lose the focus).
    kids.push_back(keyed_fragment("nav", {ExamNav({session.current, total, engine::count_flagged(session), &t,
                                                   h.previous, h.next_flagged, h.finish, h.next})}));
    return div({class_("exam")}, std::move(kids));
}

}  // namespace

// One component for the exam and its hand-in dialog: opening the dialog keeps
// the exam mounted, with its handlers.
Node exam_screen(const PlayerState& s, const PlayerTexts& t, bool confirm) {
    // Only the address of t is kept, so the table must outlive the mounted exam.
    return component(&exam_body, ExamScreenProps{s, &t, confirm});
}

}  // namespace kiv::player
