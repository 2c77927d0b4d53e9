// LaTeX to MathML for the studio, run in a bare JavaScriptCore context.
// Every conversion builds its own settings and macro table, so nothing a
// formula defines (\def, \gdef, \newcommand) reaches the next one.
import temml from "temml";

function convertOne(latex, display) {
  try {
    const mathml = temml.renderToString(String(latex), {
      displayMode: !!display,
      throwOnError: true,
      macros: {},
      trust: false,
      annotate: false,
      strict: false,
    });
    return { mathml };
  } catch (e) {
    return { error: String(e) };
  }
}

// [{latex, display}] -> [{mathml} | {error}], one fresh conversion each.
export function convert(list) {
  return list.map((f) => convertOne(f.latex, f.display));
}
