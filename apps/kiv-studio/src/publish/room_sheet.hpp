#pragma once
// The printable room sheet of a publication: what candidates need in the
// room, from the package as published (not the paper as edited since).
#include <kiv/publish/publish.hpp>
#include <kiv/ui/node.hpp>

#include "texts/texts.hpp"

namespace kiv::studio {

ui::Node room_sheet(const publish::PublishSummary& summary, const Texts& texts);

}  // namespace kiv::studio
