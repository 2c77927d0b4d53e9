#pragma once
// The tour card shown while the sample class is open: the eight steps of a
// teacher's work, each a link to its view, the note on the public sample
// identity and the way out.
#include <array>
#include <optional>

#include <kiv/ui/node.hpp>

#include "tour/sample_class.hpp"

namespace kiv::studio::demo {

// The view of each step, in order; the last step has none.
inline constexpr std::array<std::optional<View>, 8> TOUR_STEP_VIEWS = {
    View::Write,   View::Write,   View::Settings, View::Publish,
    View::Correct, View::Correct, View::Correct,  std::nullopt};

struct TourProps {
    TourSignals signals;
    const Texts* texts = nullptr;  // static records: equal pointers, equal texts
    Lang lang = Lang::En;
    bool operator==(const TourProps&) const = default;
};

ui::Node Tour(const TourProps& props);

}  // namespace kiv::studio::demo
