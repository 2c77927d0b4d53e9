#pragma once
// The two AI prompts, built into the program (prompt-en.txt, prompt-fr.txt).
#include <string_view>

namespace kiv::studio {

std::string_view prompt_english();
std::string_view prompt_french();

}  // namespace kiv::studio
