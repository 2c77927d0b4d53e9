#pragma once
// The exam screen's bar and small components: the clock, the pace gauge, the
// strip of questions, the navigation, the hand-in summary, the resume notice
// and the link to the studio's editor. Stateless: drawn from their props,
// their listeners only forward to the callbacks.
#include <cstddef>
#include <optional>
#include <string>

#include "kiv/crypto/package.hpp"
#include "kiv/engine/clock.hpp"
#include "kiv/engine/session.hpp"
#include "kiv/player/texts.hpp"
#include "kiv/ui/node.hpp"

namespace kiv::player {

struct ExamClockProps {
    engine::ClockState clock = {};
    std::uint32_t elapsed = 0;
    const PlayerTexts* texts = nullptr;
    bool operator==(const ExamClockProps&) const = default;
};
ui::Node ExamClock(ExamClockProps props);

struct PaceGaugeProps {
    engine::PaceStatus pace = {};
    const PlayerTexts* texts = nullptr;
    bool operator==(const PaceGaugeProps&) const = default;
};
ui::Node PaceGauge(PaceGaugeProps props);

// One entry of the strip: what its button shows.
struct SegmentState {
    bool current = false, flagged = false, answered = false, reported = false;
    bool operator==(const SegmentState&) const = default;
};
struct ExamSegmentsProps {
    std::vector<SegmentState> segments = {};
    std::optional<double> used = {};  // fraction of the budget used, when there is a pace
    const PlayerTexts* texts = nullptr;
    ui::Callback<std::size_t> go_to = {};
    bool operator==(const ExamSegmentsProps&) const = default;
};
ui::Node ExamSegments(ExamSegmentsProps props);
std::vector<SegmentState> segment_states(const engine::ExamSession& session);

struct ExamNavProps {
    std::size_t current = 0;
    std::size_t total = 0;
    std::size_t flagged = 0;
    const PlayerTexts* texts = nullptr;
    ui::Callback<> previous = {}, next_flagged = {}, finish = {}, next = {};
    bool operator==(const ExamNavProps&) const = default;
};
ui::Node ExamNav(ExamNavProps props);

struct HandInSummaryProps {
    std::vector<std::size_t> unanswered = {};
    std::vector<std::size_t> flagged = {};
    const PlayerTexts* texts = nullptr;
    ui::Callback<std::size_t> go_to = {};
    bool operator==(const HandInSummaryProps&) const = default;
};
ui::Node HandInSummary(HandInSummaryProps props);

ui::Node ResumeNotice(crypto::OpeningKind kind, const PlayerTexts& texts);
ui::Node EditorLink(const std::string& source, const PlayerTexts& texts);

}  // namespace kiv::player
