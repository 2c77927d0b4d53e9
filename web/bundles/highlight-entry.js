// TextMate highlighting for the studio, run in a bare JavaScriptCore context
// (no window, no TextDecoder, no timers, no asynchronous WebAssembly).
//
// The C++ side owns the list of languages and everything the program does
// with the tokens; this bundle only loads grammars and tokenizes lines.
// Calls: setup() once, after the global kivOnigWasm holds onig.wasm's bytes;
// grammar(scope) until it answers "ready" or an error; tokenize({scope, lines}).
// Grammar texts stay on the C++ side until a language is first used: the
// global function kivGrammarText(scope) gives one, or null.
import "./polyfills.js";
import * as oniguruma from "vscode-oniguruma";
import { INITIAL, Registry } from "vscode-textmate";

// A runaway grammar is stopped by the work it does on a line, never by the
// time it takes, so that the same code gives the same runs on any machine.
// Each search of a line by the grammar's regular expressions counts; a line
// may take a fixed allowance plus some per UTF-16 unit (honest grammars search
// a few times per token), and a line past that is given up as the grammar's
// failure. Compiling the expressions costs nothing from this allowance.
const SEARCHES_PER_LINE = 20000;
const SEARCHES_PER_UNIT = 200;
let searchesLeft = Infinity;

class LineWorkExceeded extends Error {}

function countedScanner(patterns) {
  const scanner = new oniguruma.OnigScanner(patterns);
  return {
    findNextMatchSync(string, start, options) {
      if (--searchesLeft < 0) throw new LineWorkExceeded("too much work on one line");
      return scanner.findNextMatchSync(string, start, options);
    },
    dispose() {
      scanner.dispose();
    },
  };
}

let registry = null;
let setupError = null;
const grammars = new Map(); // scope -> IGrammar | {error}

export function setup() {
  if (registry || setupError) return setupError;
  try {
    const bytes = globalThis.kivOnigWasm;
    delete globalThis.kivOnigWasm;
    if (!(bytes instanceof Uint8Array)) throw new Error("no oniguruma module given");
    // Compiled and instantiated synchronously: the asynchronous WebAssembly
    // calls never settle in a bare context. The promise loadWASM returns
    // settles in the job queue drained at the end of this call.
    const onigLib = oniguruma
      .loadWASM({
        instantiator: (imports) => {
          const module = new WebAssembly.Module(bytes);
          const instance = new WebAssembly.Instance(module, imports);
          return Promise.resolve({ module, instance });
        },
      })
      .then(() => ({
        createOnigScanner: countedScanner,
        createOnigString: (s) => new oniguruma.OnigString(s),
      }));
    onigLib.catch((e) => {
      setupError = String(e);
    });
    registry = new Registry({
      onigLib,
      loadGrammar: async (scope) => {
        const text = globalThis.kivGrammarText(scope);
        return typeof text === "string" ? JSON.parse(text) : null;
      },
    });
  } catch (e) {
    setupError = String(e);
  }
  return setupError;
}

// "ready", "pending" (ask again: the load finishes when this call returns),
// or an error text.
export function grammar(scope) {
  if (setupError) return setupError;
  if (!registry) return "not set up";
  const known = grammars.get(scope);
  if (known === undefined) {
    grammars.set(scope, { pending: true });
    registry.loadGrammar(scope).then(
      (g) => grammars.set(scope, g ? g : { error: "no grammar " + scope }),
      (e) => grammars.set(scope, { error: String(e) })
    );
    return "pending";
  }
  if (known.pending) return "pending";
  if (known.error) return known.error;
  return setupError || "ready";
}

// Each line without its line break, parsed from the state the previous one
// left. A line that throws or uses up its searches is null, and the next one
// starts afresh. `searches`, for the tests, replaces the allowance above:
// {perLine, perUnit}, or null for no limit at all. Tokens come as flat [utf16Start, scopesIndex, ...] with the scope
// lists shared in `scopes`.
export function tokenize(request) {
  const g = grammars.get(request.scope);
  if (!g || g.pending || g.error) return { error: "grammar not loaded" };
  const scopes = [];
  const scopeIndex = new Map();
  const lines = [];
  let state = INITIAL;
  const allowance =
    request.searches === undefined ? { perLine: SEARCHES_PER_LINE, perUnit: SEARCHES_PER_UNIT } : request.searches;
  for (const line of request.lines) {
    let result;
    searchesLeft = allowance ? allowance.perLine + allowance.perUnit * line.length : Infinity;
    try {
      result = g.tokenizeLine(line, state, 0); // 0: no time limit
    } catch (e) {
      result = null;
    }
    searchesLeft = Infinity;
    if (!result || result.stoppedEarly) {
      lines.push(null);
      state = INITIAL;
      continue;
    }
    const flat = [];
    for (const t of result.tokens) {
      const key = t.scopes.join("\n");
      let index = scopeIndex.get(key);
      if (index === undefined) {
        index = scopes.length;
        scopes.push(t.scopes);
        scopeIndex.set(key, index);
      }
      flat.push(t.startIndex, index);
    }
    lines.push(flat);
    state = result.ruleStack;
  }
  return { scopes, lines };
}
