// Stands for the Publish view until the publishing screen lands.
#include "publish/publish_view.hpp"

namespace kiv::studio {

ui::Node PublishSpace(const PublishSpaceProps& props) {
    const Texts& texts = *props.texts;
    return ui::section({ui::class_("publish card")},
                       {ui::h2({}, {ui::text(texts[3])}), ui::p({}, {ui::text(texts[62])})});
}

}  // namespace kiv::studio
