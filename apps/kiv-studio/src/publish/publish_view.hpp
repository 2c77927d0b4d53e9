#pragma once
// Where the root draws the Publish view. The publishing engineer defines
// PublishSpace and removes publish_view_placeholder.cpp.
//
// PublishSpace is a component with state of its own (its mode, end-code
// wish, busy flag, identity forms), drawn with these props. It reads
// collect_issues() of the working state, writes `unlocked_identity` when the
// identity card unlocks or creates one, and `last_published` when its publish
// task has sealed a package.
#include <optional>
#include <string>

#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "publish/publication.hpp"
#include "state/work_state.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {

struct PublishSpaceProps {
    ui::Signal<WorkState> work;
    ui::Signal<std::optional<std::string>> notice;
    ui::Signal<IdentityHandle> unlocked_identity;
    ui::Signal<PublicationHandle> last_published;
    const Texts* texts = nullptr;  // static records: pointers are equal when the texts are
    Lang lang = Lang::En;
    bool operator==(const PublishSpaceProps&) const = default;
};

ui::Node PublishSpace(const PublishSpaceProps& props);

}  // namespace kiv::studio
