/*
 * Words a diagnostic for display without touching any node or signal: its message, its place, the
 * count sentence and the address that explains its code. A message passes through two steps in a
 * fixed order, first the replacement of known tips by hints naming the editor's fields, then the
 * conversion of the remaining backquotes into quotation marks. The sentence of counts rests on
 * count_findings, so its numbers agree with those of other callers of that function.
 */
#include "write/issue_text.hpp"

#include <algorithm>
#include <vector>

#include "kiv/format/text.hpp"
#include "texts/texts.hpp"

namespace kiv::studio {
namespace {

// The phrase views a string literal, while the hint is owned because most hints are joined from
// interface texts at run time.
struct FixHint {
    std::string_view phrase;
    std::string hint;
};

// The five tips of the validator that name a keyword of the paper text, and
// what the studio says in their place, in table order.
std::vector<FixHint> fix_hints(Wording wording, const HintTexts& t) {
    const auto cat = [](std::initializer_list<std::string_view> parts) {
        std::string s;
        for (auto p : parts) s += p;
        return s;
    };
    // Phrases are matched byte for byte, backquotes included. If the validator's wording changes,
    // its tip is no longer replaced and merely gets quotation marks.
    if (wording == Wording::French)
        return {
            {"marquez la bonne avec `[x]`", "cochez le rond ou la case de la bonne réponse"},
            {"ajoutez `RULE:`", cat({"remplissez « ", t.rule_field, " »"})},
            {"ajoutez `COURSE:` au thème ou `REVIEW:` à la question",
             cat({"remplissez « ", t.review_field, " » sous la question, ou celui du thème dans ",
                  t.settings_view})},
            {"ajoutez de `level 1` à `level 5`", cat({"choisissez-le dans « ", t.level_field, " »"})},
            {"ajoutez `title:` dans l'en-tête",
             cat({"remplissez « ", t.title_field, " » dans ", t.settings_view})},
        };
    return {
        {"mark it with `[x]`", "tick the circle or box beside the right answer"},
        {"add `RULE:`", cat({"fill in “", t.rule_field, "”"})},
        {"add `COURSE:` to the theme or `REVIEW:` to the question",
         cat({"fill in “", t.review_field, "” under the question, or the theme's in ", t.settings_view})},
        {"add `level 1` to `level 5`", cat({"choose one in “", t.level_field, "”"})},
        {"add `title:` to the header", cat({"fill in “", t.title_field, "” in ", t.settings_view})},
    };
}

// Builds the result in a second string and scans on after each hit, so a replacement that contains
// the searched text is not replaced again.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    // An empty search text would be found at each position without moving forward, and the loop
    // would not end.
    if (from.empty()) return;
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s, pos, hit - pos);
        out += to;
    }
    // After a hit the position is at least the length of the searched text, so 0 means nothing was
    // found and the string stays as it is.
    if (pos == 0) return;
    out.append(s, pos);
    s = std::move(out);
}

// Works on the first code point rather than the first byte, so a leading accented letter is not
// cut in half. A leading digit is unaffected.
std::string upper_first(std::string s) {
    std::size_t end = 0;
    format::next_code_point(s, end);
    return format::to_upper(std::string_view(s).substr(0, end)) + s.substr(end);
}

// Zero gets its own phrase without a number: 0 gives "no error", 1 gives "1 error", 2 gives "2
// errors".
std::string count_part(std::size_t n, std::string_view none, std::string_view one, std::string_view many) {
    if (n == 0) return std::string(none);
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Each backquote flips between outside and inside, and the piece up to the next one is copied with
// or without marks. In English, "use `x` here" yields the pieces "use ", "x" and " here", with
// just the middle one quoted.
std::string quote_code_spans(std::string_view text, Wording wording) {
    const std::string_view open = wording == Wording::French ? "« " : "“";
    const std::string_view close = wording == Wording::French ? " »" : "”";
    std::string out;
    out.reserve(text.size() + 16);
    bool inside = false;
    std::size_t pos = 0;
    while (true) {
        const std::size_t tick = text.find('`', pos);
        // Without a further backquote the length is npos, which takes the rest of the text. This
        // last piece is still written before the loop ends.
        const std::string_view piece = text.substr(pos, tick == std::string_view::npos ? tick : tick - pos);
        if (inside) {
            out += open;
            out += piece;
            out += close;
        } else {
            out += piece;
        }
        if (tick == std::string_view::npos) break;
        inside = !inside;
        pos = tick + 1;
    }
    return out;
}

std::string issue_message_text(const format::Diagnostic& d, Wording wording, const HintTexts& hints) {
    std::string message = wording == Wording::French && !d.fr.empty() ? d.fr : d.en;
    // Must come before the quoting, since the phrases contain backquotes that quote_code_spans
    // removes.
    for (const auto& h : fix_hints(wording, hints)) replace_all(message, h.phrase, h.hint);
    return quote_code_spans(message, wording);
}

std::string issue_place_text(const format::Diagnostic& d, Wording wording, const PlaceTexts& words) {
    std::string place = std::visit(
        [&](const auto& at) -> std::string {
            using At = std::decay_t<decltype(at)>;
            if constexpr (std::is_same_v<At, format::AtLine>)
                return std::string(words.line) + " " + std::to_string(at.line);
            else if constexpr (std::is_same_v<At, format::AtQuestion>)
                return std::string(words.question) + " " + at.id;
            else if constexpr (std::is_same_v<At, format::AtTheme>)
                return std::string(words.theme) + " " + at.id;
            else
                return std::string(words.paper);
        },
        d.location);
    place += wording == Wording::French ? " : " : ": ";
    return place;
}

FindingCounts count_findings(std::span<const format::Diagnostic> findings) {
    FindingCounts counts;
    for (const auto& d : findings) {
        if (d.severity == format::Severity::Error) ++counts.errors;
        if (d.severity == format::Severity::Warning) ++counts.warnings;
    }
    return counts;
}

// One error and no warning give "1 error, no warning". Both parts are built in lower case and just
// the start of the finished sentence is raised, so the second part stays lower case.
std::string issue_counts_text(std::span<const format::Diagnostic> findings, Wording wording) {
    const auto [errors, warnings] = count_findings(findings);
    const bool fr = wording == Wording::French;
    std::string s = fr ? count_part(errors, "aucune erreur", "erreur", "erreurs")
                       : count_part(errors, "no error", "error", "errors");
    s += ", ";
    s += fr ? count_part(warnings, "aucun avertissement", "avertissement", "avertissements")
            : count_part(warnings, "no warning", "warning", "warnings");
    return upper_first(std::move(s));
}

// A code outside the guide's list gets the same address in both languages, without an anchor.
std::string rules_guide_path(std::string_view code, Wording wording) {
    if (std::find(GUIDE_CODES.begin(), GUIDE_CODES.end(), code) == GUIDE_CODES.end())
        return "/kivalde/rules/";
    std::string anchor(code);
    // Changes ASCII letters by hand, so the anchor does not depend on the locale: NO_RULE becomes
    // no-rule.
    for (char& c : anchor) c = c == '_' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return (wording == Wording::French ? "/kivalde/guide/#" : "/kivalde/en/guide/#") + anchor;
}

std::string rules_guide_link(std::string_view code, Wording wording) {
    const std::string_view site = site_address();
    if (site.empty()) return {};
    return std::string(site) + rules_guide_path(code, wording);
}

}  // namespace kiv::studio
