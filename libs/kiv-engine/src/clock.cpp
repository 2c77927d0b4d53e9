#include "kiv/engine/clock.hpp"

#include <cmath>
#include <limits>

#include "kiv/grade/grade.hpp"

namespace kiv::engine {

namespace fmt = kiv::format;

namespace {

// The budget is the allowed time of grading, so that the clock and the copy's
// overtime agree to the second.
std::uint32_t budget_of(const fmt::Paper& paper, const ExamSession& s) {
    return kiv::grade::allowed_seconds(paper.duration, s.extension);
}

// Halves away from zero, clamped to the signed 64-bit range.
std::int64_t round_lead(double l) {
    const double r = std::round(l);
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Seconds ahead of an even pace (unrounded): the answered questions' share of
// the budget minus the time used.
double raw_lead(const ExamSession& s, std::uint32_t budget) {
    const double per_question = static_cast<double>(budget) / static_cast<double>(s.questions.size());
    return static_cast<double>(count_answered(s)) * per_question - static_cast<double>(s.elapsed);
}

}  // namespace

ClockState clock_state(const fmt::Paper& paper, const ExamSession& s, bool latch) {
    ClockState c;
    c.budget = budget_of(paper, s);
    c.behind = latch;
    const std::uint32_t b = c.budget;
    const std::uint32_t d = s.elapsed;
    if (b == 0 || s.questions.empty()) return c;

    c.remaining = d < b ? b - d : 0;
    c.over = d > b ? d - b : 0;
    c.warn = b > 300 && d < b && c.remaining <= 300;
    if (d >= b || s.finished) return c;

    const double h = static_cast<double>(b) / static_cast<double>(s.questions.size());
    const double l = raw_lead(s, b);
    c.lead = round_lead(l);
    // Hysteresis: set three question-shares behind, cleared within one share,
    // so the notice shows once per real fall behind.
    if (latch) {
        if (h >= -l) c.behind = false;
    } else if (-l >= 3 * h) {
        c.behind = true;
        c.newly_behind = true;
    }
    return c;
}

ClockState refresh_clock(ExamSession& s, const fmt::Paper& paper) {
    const ClockState c = clock_state(paper, s, s.behind);
    s.behind = c.behind;
    return c;
}

std::optional<PaceStatus> pace_status(const ExamSession& s, const fmt::Paper& paper) {
    const std::uint32_t b = budget_of(paper, s);
    if (b == 0 || s.questions.empty() || s.finished || s.elapsed >= b) return std::nullopt;
    PaceStatus p;
    p.lead = round_lead(raw_lead(s, b));
    p.used = static_cast<double>(s.elapsed) / static_cast<double>(b);
    p.per_question = static_cast<std::uint32_t>(b / s.questions.size());
    p.on_current = s.current < s.questions.size() ? s.questions[s.current].seconds : 0;
    return p;
}

}  // namespace kiv::engine
