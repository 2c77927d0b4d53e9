/*
 * Turns a rule and its arguments into a diagnostic with an English and a French text, and appends
 * it to the caller's list. push_same and push_counted build on push for shared arguments and
 * singular wording.
 */
#include "messages.hpp"

namespace kiv::lint {

// Each language has its own arguments, for values written differently, such as 1.6 and 1,6.
void push(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
          std::initializer_list<std::string_view> en, std::initializer_list<std::string_view> fr) {
    out.push_back(format::Diagnostic{.location = std::move(location),
                                     .en = format::fill_message(rule.en, en),
                                     .fr = format::fill_message(rule.fr, fr),
                                     .code = std::string(rule.code),
                                     .severity = rule.severity});
}

void push_same(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
               std::initializer_list<std::string_view> args) {
    push(out, rule, std::move(location), args, args);
}

void push_counted(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
                  std::size_t count, std::initializer_list<std::string_view> args) {
    // The singular texts serve only a count of exactly 1, so 0 takes the general wording. An empty
    // en_one switches both languages back to it.
    if (count != 1 || rule.en_one.empty()) return push_same(out, rule, std::move(location), args);
    out.push_back(format::Diagnostic{.location = std::move(location),
                                     .en = format::fill_message(rule.en_one, args),
                                     .fr = format::fill_message(rule.fr_one, args),
                                     .code = std::string(rule.code),
                                     .severity = rule.severity});
}

}  // namespace kiv::lint
