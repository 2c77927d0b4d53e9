/*
 * Draws two kinds of button that keep no state of their own. What they show comes from their
 * props, and a click calls the props' callback with a ReviewAction. The exported functions wrap
 * the render functions in component nodes.
 */
#include "components/review_controls.hpp"

namespace kiv::player {

using namespace kiv::ui;

namespace {

Node review_filter_button(const ReviewFilterButtonProps& p) {
    return button(
        {aria("pressed", p.code == p.current ? "true" : "false"), on_click([act = p.on_action, f = p.code] {
             // The handler holds copies of the callback and the code, so it doesn't depend on the
             // props reference after the render.
             act({ReviewAction::Kind::Filter, f, 0});
         })},
        {p.label});
}

Node result_segment_button(const ResultSegmentButtonProps& p) {
    return button({class_("segment " + p.status + (p.current ? " current" : "")),
                   aria("current", p.current ? "step" : "false"), title(p.label), aria("label", p.label),
                   on_click([act = p.on_action, i = p.index] {
                       // GoTo is told by the index; the filter slot still needs a value and gets
                       // All.
                       act({ReviewAction::Kind::GoTo, ReviewFilter::All, i});
                   })});
}

}  // namespace

Node ReviewFilterButton(ReviewFilterButtonProps props) {
    return component(&review_filter_button, std::move(props));
}

Node ResultSegmentButton(ResultSegmentButtonProps props) {
    const std::string key = std::to_string(props.index);
    return keyed_component(key, &result_segment_button, std::move(props));
}

}  // namespace kiv::player
