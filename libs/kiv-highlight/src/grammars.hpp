#pragma once
#include <optional>
#include <span>
#include <string_view>

namespace kiv::highlight {

struct EmbeddedGrammar {
    std::string_view name;  // tm-grammars name: grammars/<name>.json
    std::string_view scope;
};

// The tm-grammars name of the grammar with that root scope, among the set and
// the grammars they embed.
std::optional<std::string_view> grammar_file_for_scope(std::string_view scope);

// The JSON text of that grammar, embedded at build time.
std::optional<std::string_view> grammar_text_for_scope(std::string_view scope);

// The scopes of the grammars that others embed, loaded only as dependencies.
std::span<const EmbeddedGrammar> grammar_dependencies();

}  // namespace kiv::highlight
