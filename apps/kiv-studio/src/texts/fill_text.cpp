/*
 * Fills the marks of an interface text: {name} becomes the value, and {name:a|b} becomes a when
 * the value reads as 1, else b. Pairs are applied in order over the whole text, values already put
 * in included, so their order can matter. A mark whose name is not among the pairs stays as
 * written.
 */
#include <string>

#include "texts/texts.hpp"

namespace kiv::studio {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// "+"? digits, no overflow of 64 bits, equal to 1.
bool reads_as_one(std::string_view v) {
    while (!v.empty() && is_space(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_space(v.back())) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    // Blank text or a lone "+" is not a number and so takes the second form.
    if (v.empty()) return false;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so n cannot wrap round: after 1844674407370955161 a digit 5
        // still fits in 64 bits, while a 6 returns false.
        if (n > (UINT64_MAX - d) / 10) return false;
        n = n * 10 + d;
    }
    return n == 1;
}

void replace_all(std::string& text, const std::string& mark, std::string_view value) {
    std::size_t at = 0;
    while ((at = text.find(mark, at)) != std::string::npos) {
        text.replace(at, mark.size(), value);
        // Goes on after the inserted value; a value that holds its own mark would otherwise be
        // replaced without end.
        at += value.size();
    }
}

}  // namespace

std::string fill_text(std::string_view tmpl, std::span<const TextPair> pairs) {
    std::string text(tmpl);
    for (const auto& [name, value] : pairs) {
        replace_all(text, "{" + std::string(name) + "}", value);
        const std::string prefix = "{" + std::string(name) + ":";
        const bool one = reads_as_one(value);
        // Looks for the first remaining choice from the start each time. The chosen part is
        // shorter than the whole mark, so the text shrinks at each pass and the loop ends; a mark
        // with no closing brace stops it and stays in the text.
        for (;;) {
            const auto start = text.find(prefix);
            if (start == std::string::npos) break;
            const auto inner = start + prefix.size();
            const auto end = text.find('}', inner);
            if (end == std::string::npos) break;
            const std::string_view body(text.data() + inner, end - inner);
            const auto bar = body.find('|');
            // A copy, because body is a view into the text that the next statement rewrites. "{n}
            // {n:copy|copies}" gives "1 copy" for 1, "3 copies" for 3 and "0 copies" for 0; a body
            // without a bar is kept whole for every value.
            const std::string chosen(bar == std::string_view::npos ? body
                                     : one                         ? body.substr(0, bar)
                                                                   : body.substr(bar + 1));
            text.replace(start, end + 1 - start, chosen);
        }
    }
    return text;
}

// The span only views the list, which lives until the call is over; the result is a string of its
// own.
std::string fill_text(std::string_view tmpl, std::initializer_list<TextPair> pairs) {
    return fill_text(tmpl, std::span<const TextPair>(pairs.begin(), pairs.size()));
}

}  // namespace kiv::studio
