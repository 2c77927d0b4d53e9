// LaTeX to MathML for the studio, run in a bare JavaScriptCore context.
// Every conversion builds its own settings and macro table, so nothing a
// formula defines (\def, \gdef, \newcommand) reaches the next one.
import temml from "temml";

// [{latex, display}] -> ["m", mathml | "e", error text, ...], one fresh
// conversion each: a flat list of strings crosses to C++ without JSON.
export function convert(list) {
  const out = [];
  for (const f of list) {
    try {
      out.push("m", temml.renderToString(String(f.latex), {
        displayMode: !!f.display,
        throwOnError: true,
        macros: {},
        trust: false,
        annotate: false,
        strict: false,
      }));
    } catch (e) {
      out.push("e", String(e));
    }
  }
  return out;
}
