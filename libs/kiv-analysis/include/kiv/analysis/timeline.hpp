#pragma once
// The timeline of one copy, read from the events the player recorded: answers
// given or changed, departures from the exam window, the hand-in.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/records.hpp"
#include "kiv/grade/grade.hpp"

namespace kiv::analysis {

enum class AnswerChange : std::uint8_t { None = 0, ReplacesRight = 1, CorrectsWrong = 2, ChangesWrong = 3 };

struct TimelineAnswer {
    std::string question_id;
    std::vector<std::string> selection;  // after the step, in ticking order
    std::uint32_t question_number = 0;   // position in the paper from 1; 0: not in the paper
    grade::QuestionOutcome outcome = grade::QuestionOutcome::Wrong;
    AnswerChange change = AnswerChange::None;
    bool operator==(const TimelineAnswer&) const = default;
};
struct TimelineCleared {
    std::string question_id;
    std::uint32_t question_number = 0;
    bool operator==(const TimelineCleared&) const = default;
};
struct TimelineAway {
    std::uint32_t seconds = 0;  // 0 when not back before the hand-in (or back in the same second)
    bool came_back = false;     // tells those two apart
    bool operator==(const TimelineAway&) const = default;
};
struct TimelineHandIn {
    bool operator==(const TimelineHandIn&) const = default;
};

struct TimelineEntry {
    std::uint32_t second = 0;
    std::variant<TimelineAnswer, TimelineCleared, TimelineAway, TimelineHandIn> kind;
    bool operator==(const TimelineEntry&) const = default;
};

struct CopyTimeline {
    std::vector<TimelineEntry> entries;  // by second; production order within a second
    std::uint32_t elapsed = 0;
    std::uint32_t right_to_wrong = 0;
    std::uint32_t wrong_to_right = 0;
    std::uint32_t wrong_to_wrong = 0;
    std::uint32_t exits = 0;         // departures closed by a return or the hand-in
    std::uint32_t seconds_away = 0;  // departures closed by a return
    bool operator==(const CopyTimeline&) const = default;
};

// `paper` is the paper after decisions. Never fails: events out of place are ignored.
CopyTimeline answer_timeline(const format::Paper& paper, const format::CopyRecord& copy);

}  // namespace kiv::analysis
