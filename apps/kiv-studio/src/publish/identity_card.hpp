#pragma once
// The teacher identity card of the Publish and Correct views: the
// fingerprint once an identity is unlocked, else the forms that load,
// unlock, create and forget one. Each card keeps its own working state;
// both write the root's one unlocked identity.
#include <kiv/ui/node.hpp>
#include <kiv/ui/signal.hpp>

#include "publish/identity_tasks.hpp"

namespace kiv::studio {

struct IdentityCardProps {
    ui::Signal<IdentityHandle> identity;
    const Texts* texts = nullptr;
    bool operator==(const IdentityCardProps&) const = default;
};
ui::Node IdentityCard(const IdentityCardProps& props);

struct IdentityFormsProps {
    ui::Signal<IdentityHandle> identity;
    CardState card;
    const Texts* texts = nullptr;
    bool operator==(const IdentityFormsProps&) const = default;
};
ui::Node IdentityForms(const IdentityFormsProps& props);

}  // namespace kiv::studio
