/*
 * Draws the tour card as a list of steps and a way out, keeping no state of its own. A step with a
 * view becomes a button that writes that view into the shared work state, and the view read at
 * each draw marks its steps as pressed, two at once for Write. Leaving is spawned as a task
 * because it awaits the store and may ask first.
 */
#include "tour/tour_card.hpp"

#include <kiv/ui/runtime.hpp>

namespace kiv::studio::demo {

using namespace kiv::ui;

namespace {

Node step_head(std::optional<View> view, View current, std::string_view title, Signal<WorkState> work) {
    if (!view) return strong({}, {text(title)});
    return button({type("button"), class_("link"), aria("pressed", *view == current ? "true" : "false"),
                   on_click([work, v = *view] {
                       // Only the view: the revision stays, so nothing is stored.
                       work.update([v](WorkState& w) { w.view = v; });
                   })},
                  {text(title)});
}

}  // namespace

Node Tour(const TourProps& props) {
    const TourTexts& t = props.texts->tour();
    const View current = props.signals.work.get().view;
    Children steps;
    // Titles and explanations alternate in the texts from 5 on: step 0 takes 5 and 6, step 7 takes
    // 19 and 20, and 21 is the note under the list. A ninth step would read that note as its
    // title.
    for (std::size_t i = 0; i < TOUR_STEP_VIEWS.size(); ++i)
        steps.push_back(li({key(std::to_string(i))},
                           {step_head(TOUR_STEP_VIEWS[i], current, t[5 + 2 * i], props.signals.work),
                            text(" "), span({}, {text(t[6 + 2 * i])})}));
    return el("details", {class_("card tour"), attr("open", "")},
              {el("summary", {}, {strong({}, {text(t[3])})}),
               button({type("button"), class_("leave-tour"), on_click([s = props.signals, lang = props.lang] {
                           spawn(&leave_tour_task, s, lang);
                       })},
                      {text(t[24])}),
               p({class_("muted")}, {text(t[4])}), ol({class_("tour-steps")}, std::move(steps)),
               p({class_("muted")}, {text(t[21])})});
}

}  // namespace kiv::studio::demo
