#pragma once
#include <optional>
#include <string_view>

namespace kiv::highlight {

struct EmbeddedGrammar {
    std::string_view name;  // tm-grammars name: grammars/<name>.json
    std::string_view scope;
};

// The tm-grammars name of the grammar with that root scope, among the set and
// the grammars they embed.
std::optional<std::string_view> grammar_file_for_scope(std::string_view scope);

}  // namespace kiv::highlight
