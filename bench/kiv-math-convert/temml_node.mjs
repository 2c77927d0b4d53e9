// The node side of the conversion benchmark: temml on the same formulas with
// the same settings, in one process, warmed up like the C++ side.
// Usage: node temml_node.mjs <formulas.json> <rounds>; prints the mean
// milliseconds of one round over all formulas.
import { readFileSync } from "node:fs";
import temml from "temml";

const formulas = JSON.parse(readFileSync(process.argv[2], "utf8"));
const rounds = Number(process.argv[3] || 30);

function round() {
  let ok = 0;
  for (const f of formulas) {
    try {
      temml.renderToString(f.latex, { displayMode: f.display, throwOnError: true, macros: {}, trust: false, strict: false });
      ok++;
    } catch (e) {}
  }
  return ok;
}

for (let i = 0; i < 10; i++) round();
const times = [];
for (let i = 0; i < rounds; i++) {
  const t = performance.now();
  round();
  times.push(performance.now() - t);
}
// The mean, as Google Benchmark reports for the C++ side (GC pauses included).
console.log((times.reduce((a, b) => a + b, 0) / times.length).toFixed(3));
