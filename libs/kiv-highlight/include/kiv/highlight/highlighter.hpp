#pragma once
// Code highlighting for the studio: TextMate grammars (tm-grammars) run by
// vscode-textmate in JavaScriptCore, their scopes mapped to the nine token
// kinds of code.tokens. The player never links this library.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kiv/format/paper.hpp"
#include "kiv/format/tokens.hpp"

namespace kiv::highlight {

// One grammar of the default set, with our own lookup words: tm-grammars
// carries names but no file extensions.
struct GrammarInfo {
    std::string_view name;   // tm-grammars name, "python"
    std::string_view scope;  // root scope, "source.python"
    std::span<const std::string_view> extensions;
    std::span<const std::string_view> names;
};

// The default set in its fixed order; lookups search it from the end, so a
// later grammar wins a word that two of them claim.
std::span<const GrammarInfo> grammar_set();

struct Grammar {
    std::size_t index = 0;  // in grammar_set()
    bool operator==(const Grammar&) const = default;
    const GrammarInfo& info() const { return grammar_set()[index]; }
};

namespace detail {
class Engine;
}

// The grammar set, the scope table and the JavaScript context that tokenizes.
// A cheap handle: every load_highlighter on one thread shares one engine,
// built by the first call and kept until the thread ends. Use a handle only on
// the thread that loaded it.
class Highlighter {
  public:
    Highlighter(const Highlighter&) = default;
    Highlighter& operator=(const Highlighter&) = default;
    // Equal when both use the same engine (one per thread).
    bool operator==(const Highlighter&) const = default;

  private:
    explicit Highlighter(std::shared_ptr<detail::Engine> engine) : engine_(std::move(engine)) {}
    friend Highlighter load_highlighter();
    friend std::vector<format::TokenLine> highlight_code(const Highlighter&, std::string_view,
                                                         std::string_view);
    std::shared_ptr<detail::Engine> engine_;
};

// Never fails: should the script engine not start, every block comes out as
// plain lines.
Highlighter load_highlighter();

// The language as written on a code fence, trimmed and ASCII-lower-cased,
// through the alias table, then looked up first as a file extension and then
// as a name. txt, text, plain and an empty language give none, as does a word
// no grammar claims.
std::optional<Grammar> normalize_code_language(const Highlighter& highlighter, std::string_view language);

// One line per "\n"-separated line of the code (a trailing "\n" gives a last
// empty line), each a list of runs with neighbouring runs of one kind merged.
// A line the grammar fails on is one Plain run; so is every line when the
// language resolves to no grammar. An empty line has no run. Never fails.
std::vector<format::TokenLine> highlight_code(const Highlighter& highlighter, std::string_view language,
                                              std::string_view code);

// One block per Code block whose language resolves, in paper order; ordinals
// count every Code block of the question from 0, highlighted or not.
std::vector<format::CodeTokensBlock> highlight_paper_code(const Highlighter& highlighter,
                                                          const format::Paper& paper);

}  // namespace kiv::highlight
