/*
 * Carries one exam sitting from its start to the finished record. start_session fixes the order of
 * questions and options, later calls change the session in place, and finish_session closes it and
 * copies it out. Changes to answers and window focus are also logged as events stamped with the
 * elapsed seconds. toggle_option keeps `answered` in step with the ticked lists, so code that
 * edits those lists directly must adjust the count too.
 */
#include "kiv/engine/session.hpp"

#include <algorithm>

#include "kiv/engine/order.hpp"
#include "kiv/format/text.hpp"

namespace kiv::engine {

namespace fmt = kiv::format;
using fmt::CopyEventKind;

namespace {

// Compares with the room left, since a + b could already have wrapped: 5 below the maximum plus 10
// gives kMaxSeconds.
std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
    return b > kMaxSeconds - a ? kMaxSeconds : a + b;
}

// The stamp is the value of `elapsed` at the call, so callers that also move the clock must choose
// which comes first.
void log_event(ExamSession& s, CopyEventKind kind, std::string_view question_id = {},
               std::string_view option_id = {}) {
    s.events.push_back(fmt::new_copy_event(s.elapsed, kind, question_id, option_id));
}

bool is_window_event(const fmt::CopyEvent& e) {
    return e.kind == CopyEventKind::WindowLeft || e.kind == CopyEventKind::WindowBack;
}

bool contains(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::string normalize_name(std::string_view text) {
    return fmt::collapse_white_space(text);
}

ExamSession start_session(const fmt::Paper& paper, const PackageId& package_id, std::string_view name) {
    ExamSession s;
    s.package_id = package_id;
    s.name = normalize_name(name);
    SplitMix64 gen{order_seed(package_id, s.name)};
    // All question draws precede the first option draw. Without question shuffling none are made,
    // and the options start from the seed itself.
    const auto order = order_questions(paper, gen);
    s.questions.reserve(order.size());
    for (const fmt::Question* q : order) s.questions.push_back(order_options(*q, paper, gen));
    return s;
}

// Returns false when nothing changed: session finished, no current question, or an option that is
// not shown. Unticking counts as a change.
bool toggle_option(ExamSession& s, const fmt::Paper& paper, std::string_view option_id) {
    if (s.finished || s.current >= s.questions.size()) return false;
    QuestionState& q = s.questions[s.current];
    if (!contains(q.shown, option_id)) return false;

    const fmt::Question* in_paper = fmt::question_by_id(paper, q.question_id);
    // A question not found in the paper is handled as single-answer.
    const bool multiple = in_paper != nullptr && fmt::is_multiple_answer(*in_paper);
    const bool was_answered = !q.ticked.empty();

    if (auto it = std::find(q.ticked.begin(), q.ticked.end(), option_id); it != q.ticked.end()) {
        q.ticked.erase(it);
        log_event(s, CopyEventKind::Deselect, q.question_id, option_id);
    } else {
        if (!multiple) {
            // Logged before the list is cleared, while the old ids still exist. Moving from A to B
            // gives Deselect A, then Select B.
            for (const std::string& old : q.ticked) log_event(s, CopyEventKind::Deselect, q.question_id, old);
            q.ticked.clear();
        }
        q.ticked.emplace_back(option_id);
        log_event(s, CopyEventKind::Select, q.question_id, option_id);
    }

    // Only a step between empty and non-empty counts, so replacing one option by another leaves
    // the total alone.
    if (was_answered && q.ticked.empty()) --s.answered;
    if (!was_answered && !q.ticked.empty()) ++s.answered;
    return true;
}

void note_window_left(ExamSession& s) {
    if (s.finished) return;
    s.departures = add_saturating(s.departures, 1);
    log_event(s, CopyEventKind::WindowLeft);
}

void note_window_back(ExamSession& s, std::uint32_t seconds_away) {
    if (s.finished) return;
    // The ticks that arrived while away already counted these seconds as exam time.
    s.away = add_saturating(s.away, seconds_away);
    log_event(s, CopyEventKind::WindowBack);
}

// Charges seconds that no tick counted, both as exam time and as time away. note_window_back adds
// to `away` alone.
void account_gap(ExamSession& s, std::uint32_t gap) {
    // A session that never counted a second is not charged for the time before it.
    if (s.finished || gap == 0 || s.elapsed == 0) return;
    // Searches from the end, as only the latest window event tells whether the candidate was away.
    // If so, that departure is already counted and logged.
    const auto last = std::find_if(s.events.rbegin(), s.events.rend(), is_window_event);
    const bool still_away = last != s.events.rend() && last->kind == CopyEventKind::WindowLeft;
    if (!still_away) {
        s.departures = add_saturating(s.departures, 1);
        // Logged before the clock moves: with 100 s elapsed and a gap of 30, the leave is stamped
        // 100 and the return 130.
        log_event(s, CopyEventKind::WindowLeft);
    }
    s.elapsed = add_saturating(s.elapsed, gap);
    s.away = add_saturating(s.away, gap);
    log_event(s, CopyEventKind::WindowBack);
}

bool next_flagged(ExamSession& s) {
    const std::size_t n = s.questions.size();
    if (n == 0) return false;
    // Starts after the current question and wraps round: from index 3 of 5 it looks at 4, 0, 1, 2.
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t i = (s.current + k) % n;
        if (s.questions[i].flagged) {
            s.current = i;
            return true;
        }
    }
    // No other question is flagged; true here means the current one is, and the position stays.
    return s.current < n && s.questions[s.current].flagged;
}

std::size_t count_flagged(const ExamSession& s) {
    return static_cast<std::size_t>(std::count_if(s.questions.begin(), s.questions.end(),
                                                  [](const QuestionState& q) { return q.flagged; }));
}

std::size_t count_answered(const ExamSession& s) {
    return s.answered;
}

fmt::CopyRecord finish_session(ExamSession& s) {
    // A repeated call logs no second Finished event and builds the record again from the same
    // session.
    if (!s.finished) {
        s.finished = true;
        log_event(s, CopyEventKind::Finished);
    }
    fmt::CopyRecord r;
    r.package_id = s.package_id;
    r.name = s.name;
    r.elapsed = s.elapsed;
    r.departures = s.departures;
    r.away = s.away;
    r.extension = s.extension;
    r.answers.reserve(s.questions.size());
    for (const QuestionState& q : s.questions) {
        r.answers.push_back({q.question_id, q.ticked, q.seconds, q.reported});
    }
    r.events = s.events;
    return r;
}

// Gives 0 without any penalty, 1 when a blind guess costs no more than a blank, and otherwise 2 or
// 3, with or without a penalty for blanks.
int scoring_advice(const fmt::Paper& paper) {
    const float w = paper.penalty;
    const float b = paper.unanswered_penalty;
    if (w == 0.0f) return b == 0.0f ? 0 : 1;
    const float c = static_cast<float>(fmt::max_option_count(paper));
    // Expected points of a blind guess among c options with one right.
    const float guess = (1.0f - w * (c - 1.0f)) / c;
    // The margin absorbs rounded penalties: four options at 0.334 give -0.0005 and still count as
    // even. At 0.5 the guess is worth -0.125, which leads to 3 if blanks are free.
    if (guess >= -b - 0.002f) return 1;
    return b > 0.0f ? 2 : 3;
}

bool is_incomplete_answer(const fmt::Question& question, std::size_t chosen) {
    const std::size_t expected = fmt::expected_answer_count(question);
    // Nothing chosen is unanswered, not incomplete; with three expected, one or two chosen are
    // incomplete.
    return expected > 1 && chosen > 0 && chosen < expected;
}

}  // namespace kiv::engine
