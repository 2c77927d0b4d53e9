/*
 * Turns fenced code into token lines by way of a JavaScript tokenizer. A language word is
 * normalised and resolved to a grammar index, the code's lines go with that grammar's scope to the
 * thread's Engine, and lines_from_changes makes runs of the reply. A script context, grammar or
 * call that fails travels as an empty optional and ends as plain lines. The engine is the shared
 * state: it remembers for each grammar whether loading worked.
 */
#include "kiv/highlight/highlighter.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "grammars.hpp"
#include "kiv/format/text.hpp"
#include "kiv/js/context.hpp"
#include "runs.hpp"

namespace kiv::js::embedded {
std::span<const std::uint8_t> highlight_bundle();
std::span<const std::uint8_t> onig_wasm();
}  // namespace kiv::js::embedded

namespace kiv::highlight {

namespace detail {

// The script side of highlighting: one JavaScriptCore context with the
// tokenizer and the oniguruma module, grammars loaded on first use.
class Engine {
  public:
    // A step that fails returns with ctx_ still empty, which ready() takes as no engine. That is
    // why ctx_ is filled last, after the module bytes and the text callback are in place and setup
    // has run.
    Engine() {
        const auto bundle = js::embedded::highlight_bundle();
        auto ctx =
            js::Context::create(std::string_view(reinterpret_cast<const char*>(bundle.data()), bundle.size()),
                                "highlight-bundle.js");
        if (!ctx) return;
        if (!ctx->set_bytes("kivOnigWasm", js::embedded::onig_wasm())) return;
        if (!ctx->define_text_function("kivGrammarText", grammar_text_for_scope)) return;
        const auto setup = ctx->call("kivHighlight.setup", nullptr);
        // Setup signals success with JSON null; another value counts as failure, just as a failed
        // call does.
        if (!setup || !setup->is_null()) return;
        ctx_ = std::move(*ctx);
        loaded_.assign(grammar_set().size(), Load::NotYet);
    }

    // Per line, the changes of kind, or none where the grammar failed on the
    // line; none at all when the grammar cannot be used.
    std::optional<std::vector<LineChanges>> tokenize(Grammar grammar,
                                                     const std::vector<std::string_view>& lines) {
        if (!ready(grammar)) return std::nullopt;
        nlohmann::json request = {{"scope", grammar.info().scope}, {"lines", nlohmann::json::array()}};
        auto& list = request["lines"];
        for (auto line : lines) list.push_back(detail::script_text(line));
        const auto reply = ctx_->call("kivHighlight.tokenize", request);
        // A failed call costs this block its colours but leaves the grammar Ready, so the next
        // block tries again.
        if (!reply || !reply->is_object()) return std::nullopt;
        return changes_from_reply(*reply, lines.size());
    }

  private:
    enum class Load : std::uint8_t { NotYet, Ready, Failed };

    // Loads a grammar at most once per engine. Failed is stored before the loop, so sixteen
    // answers of "pending", a failed call or an unknown answer leave it there, and later blocks do
    // not repeat the attempt; only "ready" changes it.
    bool ready(Grammar grammar) {
        if (!ctx_ || grammar.index >= loaded_.size()) return false;
        Load& state = loaded_[grammar.index];
        if (state == Load::NotYet) {
            // The grammar loads in the job queues drained at the end of each
            // call; it is usually there by the second, but a grammar that
            // includes others takes a few more turns. The bound is a count of
            // calls, never a time, so a busy machine gives the same answer.
            state = Load::Failed;
            for (int attempt = 0; attempt < 16; ++attempt) {
                const auto answer = ctx_->call("kivHighlight.grammar", std::string(grammar.info().scope));
                if (!answer || !answer->is_string() || *answer != "pending") {
                    if (answer && answer->is_string() && *answer == "ready") state = Load::Ready;
                    break;
                }
            }
        }
        return state == Load::Ready;
    }

    std::optional<js::Context> ctx_;
    std::vector<Load> loaded_;
};

}  // namespace detail

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && format::ascii_lower(a) == format::ascii_lower(b);
}

struct Alias {
    std::string_view written;
    std::string_view token;  // empty: not highlighted
};

// Compared exactly with an already lower-cased word, so the written side has to be lower case. The
// token is the word for the table search, not its result: "C#" becomes "cs", which is then found
// as an extension.
constexpr std::array<Alias, 24> kAliases = {{
    {"c#", "cs"},         {"cs", "cs"},    {"csharp", "cs"}, {"cc", "cpp"},    {"c++", "cpp"}, {"cpp", "cpp"},
    {"cxx", "cpp"},       {"hpp", "cpp"},  {"py", "py"},     {"python", "py"}, {"js", "js"},   {"jsx", "js"},
    {"javascript", "js"}, {"rs", "rs"},    {"rust", "rs"},   {"sh", "sh"},     {"zsh", "sh"},  {"bash", "sh"},
    {"shell", "sh"},      {"yml", "yaml"}, {"yaml", "yaml"}, {"txt", ""},      {"text", ""},   {"plain", ""},
}};

// The token to look up for a written language; none when it is not highlighted.
std::optional<std::string> language_token(std::string_view language) {
    const std::string word = format::ascii_lower(format::trim(language));
    if (word.empty()) return std::nullopt;
    for (const auto& alias : kAliases) {
        if (alias.written != word) continue;
        if (alias.token.empty()) return std::nullopt;
        return std::string(alias.token);
    }
    return word;
}

// The views point into code and are valid only as long as its text is. There is one line more than
// there are newlines: "a\n" gives "a" and "", and empty code gives one empty line.
std::vector<std::string_view> split_lines(std::string_view code) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = code.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(code.substr(start));
            return lines;
        }
        lines.push_back(code.substr(start, nl - start));
        start = nl + 1;
    }
}

}  // namespace

Highlighter load_highlighter() {
    // An engine that failed to start is kept like a working one, so later calls on this thread do
    // not try again.
    thread_local const auto engine = std::make_shared<detail::Engine>();
    return Highlighter(engine);
}

std::optional<Grammar> normalize_code_language(const Highlighter&, std::string_view language) {
    const auto token = language_token(language);
    if (!token) return std::nullopt;
    const auto set = grammar_set();
    // Testing before the decrement lets the unsigned i run from the last row down to 0 without
    // wrapping.
    for (std::size_t i = set.size(); i-- > 0;)
        for (auto ext : set[i].extensions)
            if (equals_ignoring_ascii_case(ext, *token)) return Grammar{i};
    for (std::size_t i = set.size(); i-- > 0;)
        for (auto name : set[i].names)
            if (equals_ignoring_ascii_case(name, *token)) return Grammar{i};
    return std::nullopt;
}

std::vector<format::TokenLine> highlight_code(const Highlighter& highlighter, std::string_view language,
                                              std::string_view code) {
    const auto lines = split_lines(code);
    const auto grammar = normalize_code_language(highlighter, language);
    const auto tokens = grammar ? highlighter.engine_->tokenize(*grammar, lines) : std::nullopt;
    return detail::lines_from_changes(lines, tokens);
}

std::vector<format::CodeTokensBlock> highlight_paper_code(const Highlighter& highlighter,
                                                          const format::Paper& paper) {
    std::vector<format::CodeTokensBlock> out;
    for (const auto& q : paper.questions) {
        std::uint32_t ordinal = 0;
        for (const auto& block : q.blocks) {
            const auto* code = std::get_if<format::CodeBlock>(&block);
            if (!code) continue;
            // Resolving is enough for a block to be emitted: should the engine fail, its lines are
            // plain but the block is still there.
            if (normalize_code_language(highlighter, code->language))
                out.push_back({q.id, ordinal, highlight_code(highlighter, code->language, code->code)});
            // A "txt" block followed by a "py" block yields one entry, with ordinal 1. At the
            // maximum the ordinal stays put rather than wrapping to 0.
            if (ordinal < std::numeric_limits<std::uint32_t>::max()) ++ordinal;
        }
    }
    return out;
}

}  // namespace kiv::highlight
