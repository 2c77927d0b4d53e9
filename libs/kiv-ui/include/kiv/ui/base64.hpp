#pragma once
// The screens, the page messages and the stored values all use the one
// Base64 coder of the format library.
#include "kiv/format/base64.hpp"

namespace kiv::ui {

using kiv::format::base64_decode;
using kiv::format::base64_encode;

}  // namespace kiv::ui
