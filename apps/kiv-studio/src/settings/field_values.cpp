/*
 * Turns the text of the settings fields into values the paper can store, and numbers back into
 * text. Unreadable input gives 0 instead of an error, so a half-typed field needs no handling by
 * the caller.
 */
#include "settings/field_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kiv/format/reader.hpp"
#include "kiv/format/text.hpp"

namespace kiv::studio {

std::string_view language_name(std::string_view code) {
    for (const auto& l : LANGUAGE_NAMES)
        if (l.code == code) return l.name;
    return code;
}

float parse_penalty(std::string_view text) {
    // The reader of the paper header reads its decimal values the same way
    // (comma as point, sign, exponent, nothing that is not finite).
    const auto v = format::parse_decimal_value(format::trim(text));
    // Written as a negated >= so that a NaN, which fails every comparison, would be refused along
    // with the negatives.
    if (!v || !(*v >= 0.0f)) return 0.0f;
    // "-0" passes the test above, since minus zero equals zero, and would otherwise be shown as
    // "-0".
    return *v == 0.0f ? 0.0f : *v;  // no minus zero
}

std::uint32_t parse_whole_number(std::string_view text) {
    return format::parse_unsigned_value(format::trim(text)).value_or(0);
}

std::string penalty_text(float value) {
    // Without this, to_chars would write "inf" or "nan".
    if (!std::isfinite(value)) return "0";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string description_text(std::string_view typed) {
    std::string out(typed);
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

std::string notes_text(std::string_view typed) {
    std::string out;
    std::size_t start = 0;
    while (start < typed.size()) {
        std::size_t end = typed.find('\n', start);
        if (end == std::string_view::npos) end = typed.size();
        std::string_view line = typed.substr(start, end - start);
        // "a\r\n\n b\r" gives "a\n b\r": the last line has no line feed after it, so its carriage
        // return stays.
        if (end < typed.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (format::trim(line).empty()) continue;
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

void set_offered(std::vector<std::string>& languages, std::string_view code, bool offered) {
    // Removing first prevents duplicates but moves a code offered again to the end: "fr", "en"
    // with "fr" offered becomes "en", "fr".
    std::erase_if(languages, [&](const std::string& l) { return l == code; });
    if (offered) languages.emplace_back(code);
}

}  // namespace kiv::studio
