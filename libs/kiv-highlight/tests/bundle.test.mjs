// The highlighting script as it is embedded, run under node. What stops a
// runaway grammar counts the work done on a line, never the time it takes:
// the runs are those of no limit at all, on any machine and every time.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const modules = process.env.KIV_NODE_MODULES;
vm.runInThisContext(readFileSync(process.env.KIV_HIGHLIGHT_BUNDLE, "utf8") + "\nglobalThis.kivHighlight = kivHighlight;");
const hl = globalThis.kivHighlight;
const scope = "source.python";

async function loaded() {
  globalThis.kivOnigWasm = new Uint8Array(readFileSync(`${modules}/vscode-oniguruma/release/onig.wasm`));
  globalThis.kivGrammarText = (s) =>
    s === scope ? readFileSync(`${modules}/tm-grammars/grammars/python.json`, "utf8") : null;
  assert.equal(hl.setup(), null);
  for (let i = 0; i < 10; ++i) {
    await new Promise((resolve) => setImmediate(resolve));
    const answer = hl.grammar(scope);
    if (answer !== "pending") return answer;
  }
  return "still pending";
}

const long = "x = 0" + " + 1".repeat(20000);
const code = ['def f(x):', '    return "a\\n" + 12  # done', long, 's = """open', 'still open"""', "y = f(2)"];

test("the runs are those of no limit, and the same every time", async () => {
  assert.equal(await loaded(), "ready");
  const guarded = hl.tokenize({ scope, lines: code });
  assert.ok(guarded.lines.every((line) => Array.isArray(line) && line.length > 0));
  assert.deepEqual(hl.tokenize({ scope, lines: code, searches: null }), guarded);
  assert.deepEqual(hl.tokenize({ scope, lines: code }), guarded);
});

test("a line past its searches is given up, and the next starts afresh", async () => {
  assert.equal(await loaded(), "ready");
  const small = { perLine: 200, perUnit: 0 };
  const lines = ["y = f(", "1" + " + 1".repeat(20000), ")"];
  const first = hl.tokenize({ scope, lines, searches: small });
  assert.ok(Array.isArray(first.lines[0]));
  assert.equal(first.lines[1], null);
  // Parsed from a fresh state, not as the end of the call's arguments.
  const alone = hl.tokenize({ scope, lines: [")"] });
  assert.deepEqual(first.scopes[first.lines[2][1]], alone.scopes[alone.lines[0][1]]);
  const unlimited = hl.tokenize({ scope, lines, searches: null });
  assert.notDeepEqual(unlimited.scopes[unlimited.lines[2][1]], alone.scopes[alone.lines[0][1]]);
  assert.deepEqual(hl.tokenize({ scope, lines, searches: small }), first);
});
