// The node side of the highlighting benchmark: vscode-textmate with
// vscode-oniguruma and the tm-grammars Python grammar on the same lines,
// warm, in one process.
// Usage: node textmate_node.cjs <node_modules> <code file> <rounds>; prints
// the mean milliseconds of one round over all lines.
const fs = require("fs");
const path = require("path");
const [modules, codeFile, roundsText] = process.argv.slice(2);
const onig = require(path.join(modules, "vscode-oniguruma"));
const tm = require(path.join(modules, "vscode-textmate"));

(async () => {
  await onig.loadWASM(fs.readFileSync(path.join(modules, "vscode-oniguruma/release/onig.wasm")));
  const registry = new tm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (p) => new onig.OnigScanner(p),
      createOnigString: (s) => new onig.OnigString(s),
    }),
    loadGrammar: async (scope) =>
      scope === "source.python"
        ? JSON.parse(fs.readFileSync(path.join(modules, "tm-grammars/grammars/python.json"), "utf8"))
        : null,
  });
  const grammar = await registry.loadGrammar("source.python");
  const lines = fs.readFileSync(codeFile, "utf8").split("\n");
  const round = () => {
    let state = tm.INITIAL;
    for (const line of lines) state = grammar.tokenizeLine(line, state, 1000).ruleStack;
  };
  for (let i = 0; i < 10; i++) round();
  const times = [];
  for (let i = 0; i < Number(roundsText || 20); i++) {
    const t = performance.now();
    round();
    times.push(performance.now() - t);
  }
  // The mean, as Google Benchmark reports for the C++ side (GC pauses included).
  console.log((times.reduce((a, b) => a + b, 0) / times.length).toFixed(3));
})();
