#pragma once
// How the settings page reads what its fields report, and the fixed language
// tables it offers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::studio {

struct LanguageName {
    std::string_view code;
    std::string_view name;  // in the language itself
};

// The paper languages of the language select, in this order.
inline constexpr std::array<LanguageName, 8> LANGUAGE_NAMES = {{
    {"fr", "Français"},
    {"en", "English"},
    {"de", "Deutsch"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"pt", "Português"},
    {"nl", "Nederlands"},
    {"ca", "Català"},
}};

// The interface languages a paper can offer to candidates, in this order.
inline constexpr std::array<std::string_view, 2> OFFERED_LANGUAGES = {"en", "fr"};

// The name of a code of LANGUAGE_NAMES (exact bytes); any other text as it is.
std::string_view language_name(std::string_view code);

// Trimmed, "," read as ".", read as a float; 0 for anything unreadable,
// negative or not finite. "0,5" and " 0.5 " both give 0.5.
float parse_penalty(std::string_view text);

// Trimmed, then an unsigned 32-bit decimal with an optional "+"; else 0.
std::uint32_t parse_whole_number(std::string_view text);

// The shortest decimal text that reads back to the same float, with a point
// and no decimal part for whole values (0, 0.25, 1).
std::string penalty_text(float value);

// Every line feed becomes one space; carriage returns stay.
std::string description_text(std::string_view typed);

// Lines cut at line feeds (a carriage return before one dropped), blank lines
// left out, the others kept as they are and joined with line feeds.
std::string notes_text(std::string_view typed);

// Every entry equal to the code removed, then the code appended when `offered`.
void set_offered(std::vector<std::string>& languages, std::string_view code, bool offered);

}  // namespace kiv::studio
