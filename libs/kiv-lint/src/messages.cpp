#include "messages.hpp"

namespace kiv::lint {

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

}  // namespace kiv::lint
