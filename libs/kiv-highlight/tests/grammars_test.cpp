/*
 * Checks that the embedded grammar texts can be looked up by scope, parse as JSON and name the
 * scope they are stored under, and that the set's words are lower case with no grammar name used
 * twice.
 */
#include "grammars.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "kiv/format/text.hpp"
#include "kiv/highlight/highlighter.hpp"

namespace kiv::highlight {
namespace {

TEST(GrammarSet, EveryGrammarAndDependencyIsEmbeddedUnderItsScope) {
    std::vector<std::string_view> scopes;
    for (const auto& g : grammar_set()) scopes.push_back(g.scope);
    for (const auto& d : grammar_dependencies()) scopes.push_back(d.scope);
    for (auto scope : scopes) {
        const auto text = grammar_text_for_scope(scope);
        ASSERT_TRUE(text.has_value()) << scope;
        // With exceptions off, a parse error gives a discarded value, so the failure is reported
        // with its scope.
        const auto grammar = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(grammar.is_discarded()) << scope;
        EXPECT_EQ(grammar.value("scopeName", ""), scope);
    }
    EXPECT_FALSE(grammar_text_for_scope("source.nothing").has_value());
}

TEST(GrammarSet, WordsAreLowerCaseAndNamesUnique) {
    std::set<std::string_view> names;
    for (const auto& g : grammar_set()) {
        EXPECT_TRUE(names.insert(g.name).second) << g.name;
        // A grammar with neither list would have no word here to be found by.
        EXPECT_FALSE(g.extensions.empty() && g.names.empty()) << g.name;
        for (auto w : g.extensions) EXPECT_EQ(std::string(w), format::ascii_lower(w)) << g.name;
        for (auto w : g.names) EXPECT_EQ(std::string(w), format::ascii_lower(w)) << g.name;
    }
}

}  // namespace
}  // namespace kiv::highlight
