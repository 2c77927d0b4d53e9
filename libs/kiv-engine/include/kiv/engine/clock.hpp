#pragma once
// What the exam screen shows of time: the time left or over, the five-minute
// warning and the pace against an even share of the budget per question. Time
// never closes a paper; nothing here fails, sums saturate and differences stop
// at 0.
#include <cstdint>
#include <optional>

#include "kiv/engine/session.hpp"
#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"

namespace kiv::engine {

struct ClockState {
    std::int64_t lead = 0;     // seconds ahead of an even pace (negative: behind)
    std::uint32_t budget = 0;  // the time grading allows (paper duration, extension); 0: no limit
    std::uint32_t remaining = 0;
    std::uint32_t over = 0;
    bool warn = false;          // last five minutes of a budget above five minutes
    bool newly_behind = false;  // the latch was set by this computation
    bool behind = false;        // the latch afterwards
    bool operator==(const ClockState&) const = default;
};

struct PaceStatus {
    std::int64_t lead = 0;
    double used = 0.0;               // elapsed / budget
    std::uint32_t per_question = 0;  // budget / questions, rounded down
    std::uint32_t on_current = 0;    // seconds of the current question
    bool operator==(const PaceStatus&) const = default;
};

// Reads the session only; `latch` is the behind-pace latch to start from. The
// latch moves only while a pace exists (a budget, questions, time left, not
// finished): set three question-shares behind, cleared within one share.
ClockState clock_state(const kiv::format::Paper& paper, const ExamSession& session, bool latch);

// clock_state from the session's latch, stored back: the only writer of `behind`.
ClockState refresh_clock(ExamSession& session, const kiv::format::Paper& paper);

// None without a budget, without questions, once finished or once the budget
// is spent.
std::optional<PaceStatus> pace_status(const ExamSession& session, const kiv::format::Paper& paper);

}  // namespace kiv::engine
