#pragma once
// Fixed ASCII labels mixed into hashes, key derivations and sealing. Both
// programs use these exact bytes; changing one breaks every stored file (and,
// for the question order, every stored session and copy of a package).
#include <string_view>

namespace kiv::crypto::labels {

// Seed of a candidate's question and option order.
inline constexpr std::string_view kQuestionOrder = "Kivalde question order v1";

}  // namespace kiv::crypto::labels
