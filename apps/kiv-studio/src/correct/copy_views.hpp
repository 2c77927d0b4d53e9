#pragma once
// One copy seen closely: the lookups of a candidate's revision sheet and of a
// copy's timeline by the copy's receipt, and the timeline's printable card.
#include <optional>
#include <string>
#include <utility>

#include <kiv/analysis/analysis.hpp>
#include <kiv/analysis/sheet.hpp>
#include <kiv/analysis/timeline.hpp>
#include <kiv/ui/node.hpp>

#include "correct/intake.hpp"
#include "correct/sheet_rows.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

// None without a package, or when the key is not among the analysis's rows
// or the set's copies. The decisions are applied by the sheet itself.
std::optional<analysis::RevisionSheet> revision_sheet_for(const CorrectionSet& set,
                                                          const analysis::ClassAnalysis& analysis,
                                                          std::string_view key);

struct NamedTimeline {
    std::string name;
    analysis::CopyTimeline timeline;
    bool operator==(const NamedTimeline&) const = default;
};
// Against the package's paper after the analysis's decisions. None without a
// package or when no copy has that receipt.
std::optional<NamedTimeline> timeline_for(const CorrectionSet& set, const analysis::ClassAnalysis& analysis,
                                          std::string_view key);

// Whole minutes and seconds, each at least two digits: 75 gives 01:15.
std::string clock_text(std::uint32_t seconds);

// The changes and exits sentence (text 75).
std::string timeline_summary(const analysis::CopyTimeline& timeline, const Texts& texts);

struct TimelineRows {
    std::vector<TimelineMark> marks;
    std::vector<TimelineItem> items;
    bool operator==(const TimelineRows&) const = default;
};
// One mark and one item per entry, in the timeline's order. Question and
// option labels come from `paper`; an option the paper lacks shows its id as
// text.
TimelineRows timeline_rows(const analysis::CopyTimeline& timeline, const format::Paper& paper,
                           const Texts& texts);

// The printable card: heading, name and hand-in time, the summary, the strip
// of marks and the list of entries (or text 76 when there is none).
ui::Node timeline_view(const std::string& name, const analysis::CopyTimeline& timeline,
                       const format::Paper& paper, const Texts& texts);

}  // namespace kiv::studio
