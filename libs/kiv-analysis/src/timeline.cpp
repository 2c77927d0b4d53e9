/*
 * Replays a copy's event log into a timeline of answers, cleared questions, window exits and the
 * hand-in, with running counts of exits, time away and changed answers. The loop carries two
 * pieces of state: the current selection of each question met so far, and whether the window is
 * away and since when. Choice events on one question at one time are folded into a single step and
 * graded against the paper. Entries are sorted by time at the end, because an exit is recorded
 * only once it closes but is dated from its start.
 */
#include "kiv/analysis/timeline.hpp"

#include <algorithm>
#include <limits>

namespace kiv::analysis {

using format::CopyEvent;
using format::CopyEventKind;
using grade::QuestionOutcome;

namespace {

bool is_choice(CopyEventKind k) {
    return k == CopyEventKind::Select || k == CopyEventKind::Deselect;
}

// Compares b with the room left above a, so the test itself cannot overflow.
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max()
                                                             : a + b;
}

// The options currently selected for one question id, in the order they were picked.
struct Selection {
    std::string question_id;
    std::vector<std::string> ids;
};

}  // namespace

CopyTimeline answer_timeline(const format::Paper& paper, const format::CopyRecord& copy) {
    CopyTimeline t;
    t.elapsed = copy.elapsed;
    std::vector<Selection> selections;
    bool away = false;
    std::uint32_t left_at = 0;
    const std::vector<CopyEvent>& events = copy.events;

    for (std::size_t i = 0; i < events.size();) {
        const CopyEvent& e = events[i];
        if (!is_choice(e.kind)) {
            // A second WindowLeft while already away is ignored, so the exit keeps its first start
            // time. A WindowBack with no open exit is ignored too.
            if (e.kind == CopyEventKind::WindowLeft && !away) {
                away = true;
                left_at = e.time;
            } else if (e.kind == CopyEventKind::WindowBack && away) {
                away = false;
                t.exits = add_saturating(t.exits, 1);
                // A return stamped before the departure counts as 0 seconds instead of wrapping to
                // a huge unsigned value.
                const std::uint32_t d = e.time > left_at ? e.time - left_at : 0;
                t.seconds_away = add_saturating(t.seconds_away, d);
                t.entries.push_back({left_at, TimelineAway{d, true}});
            } else if (e.kind == CopyEventKind::Finished) {
                // Handing in while away closes the exit: it is counted, but with duration 0 and
                // the flag false, and adds nothing to the seconds away. An exit still open when
                // the log ends without Finished leaves no entry.
                if (away) {
                    t.exits = add_saturating(t.exits, 1);
                    t.entries.push_back({left_at, TimelineAway{0, false}});
                }
                t.entries.push_back({e.time, TimelineHandIn{}});
                away = false;
            }
            ++i;
            continue;
        }

        auto sel = std::find_if(selections.begin(), selections.end(),
                                [&](const Selection& s) { return s.question_id == e.question_id; });
        if (sel == selections.end()) {
            selections.push_back({e.question_id, {}});
            sel = selections.end() - 1;
        }
        std::vector<std::string>& s = sel->ids;
        const std::vector<std::string> before = s;
        std::size_t j = i;
        // Folding makes a swap one step: deselecting o1 and selecting o2 in the same second yields
        // one changed answer, not a clearing and a new answer. The event at i meets the condition
        // itself, so the outer loop advances.
        for (; j < events.size() && is_choice(events[j].kind) && events[j].time == e.time &&
               events[j].question_id == e.question_id;
             ++j) {
            const std::string& id = events[j].option_id;
            if (events[j].kind == CopyEventKind::Select) {
                if (std::find(s.begin(), s.end(), id) == s.end()) s.push_back(id);
            } else {
                s.erase(std::remove(s.begin(), s.end(), id), s.end());
            }
        }
        i = j;
        // A step that leaves the selection as it was, such as selecting an option already held,
        // adds no entry and no count.
        if (s == before) continue;

        // Positions start at 1, so 0 remains for a question id the paper does not have; its
        // answers are then given the outcome Wrong.
        std::uint32_t number = 0;
        const format::Question* question = nullptr;
        for (std::size_t q = 0; q < paper.questions.size(); ++q)
            if (paper.questions[q].id == e.question_id) {
                number = static_cast<std::uint32_t>(q + 1);
                question = &paper.questions[q];
                break;
            }
        // Once cleared, the selection is empty, so the next answer to this question counts as a
        // first answer with no change.
        if (s.empty()) {
            t.entries.push_back({e.time, TimelineCleared{e.question_id, number}});
            continue;
        }
        const auto outcome_of = [&](const std::vector<std::string>& ids) {
            if (question == nullptr) return QuestionOutcome::Wrong;
            return grade::score_question(*question, ids, paper.partial).outcome;
        };
        TimelineAnswer answer{e.question_id, s, number, outcome_of(s), AnswerChange::None};
        // Outcomes other than Right are treated alike here. With o2 the only correct option, going
        // from o1 to o2 corrects a wrong answer, and going on to o3 replaces a right one.
        if (!before.empty()) {
            if (outcome_of(before) == QuestionOutcome::Right) {
                answer.change = AnswerChange::ReplacesRight;
                t.right_to_wrong = add_saturating(t.right_to_wrong, 1);
            } else if (answer.outcome == QuestionOutcome::Right) {
                answer.change = AnswerChange::CorrectsWrong;
                t.wrong_to_right = add_saturating(t.wrong_to_right, 1);
            } else {
                answer.change = AnswerChange::ChangesWrong;
                t.wrong_to_wrong = add_saturating(t.wrong_to_wrong, 1);
            }
        }
        t.entries.push_back({e.time, std::move(answer)});
    }
    // An exit from 100 to 160 is added after an answer given at 120, and this puts it back in
    // front. Stability keeps entries of the same second in the order they were added.
    std::stable_sort(t.entries.begin(), t.entries.end(),
                     [](const TimelineEntry& a, const TimelineEntry& b) { return a.second < b.second; });
    return t;
}

}  // namespace kiv::analysis
