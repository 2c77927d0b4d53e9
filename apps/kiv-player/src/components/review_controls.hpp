#pragma once
// The result screen's two kinds of review control: a filter of the review
// (my mistakes, all, my right answers) and a question of the result strip.
// Each click passes its action to the screen's review action.
#include <cstddef>
#include <string>

#include "kiv/ui/node.hpp"
#include "state.hpp"

namespace kiv::player {

struct ReviewFilterButtonProps {
    ReviewFilter code = ReviewFilter::MyMistakes;
    std::string label;
    ReviewFilter current = ReviewFilter::MyMistakes;  // pressed when it is the code
    ui::Callback<ReviewAction> on_action;
    bool operator==(const ReviewFilterButtonProps&) const = default;
};
ui::Node ReviewFilterButton(ReviewFilterButtonProps props);

struct ResultSegmentButtonProps {
    std::string status;  // ok, part, ko or blank
    std::size_t index = 0;
    bool current = false;
    std::string label;  // "Question 3, Partly correct": the title and the name
    ui::Callback<ReviewAction> on_action;
    bool operator==(const ResultSegmentButtonProps&) const = default;
};
// Keyed by the question index.
ui::Node ResultSegmentButton(ResultSegmentButtonProps props);

}  // namespace kiv::player
