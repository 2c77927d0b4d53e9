#include "messages.hpp"

namespace kiv::lint {

std::string fill(std::string_view templ, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(templ.size() + 32);
    auto arg = args.begin();
    std::size_t from = 0;
    for (std::size_t at; (at = templ.find("{}", from)) != std::string_view::npos; from = at + 2) {
        out.append(templ.substr(from, at - from));
        if (arg != args.end()) out.append(*arg++);
    }
    out.append(templ.substr(from));
    return out;
}

void push(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
          std::initializer_list<std::string_view> en, std::initializer_list<std::string_view> fr) {
    out.push_back(format::Diagnostic{.location = std::move(location),
                                     .en = fill(rule.en, en),
                                     .fr = fill(rule.fr, fr),
                                     .code = std::string(rule.code),
                                     .severity = rule.severity});
}

void push_same(std::vector<format::Diagnostic>& out, const Rule& rule, format::DiagnosticLocation location,
               std::initializer_list<std::string_view> args) {
    push(out, rule, std::move(location), args, args);
}

}  // namespace kiv::lint
