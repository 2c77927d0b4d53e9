// LaTeX to MathML for the studio, run in a bare JavaScriptCore context.
// Every conversion builds its own settings and macro table, so nothing a
// formula defines (\def, \gdef, \newcommand) reaches the next one.
import temml from "temml";

// A lone surrogate (temml underlines an error's token one UTF-16 unit at a
// time, so it splits a pair; \char"D800 writes one) does not survive the
// conversion to UTF-8: the text would end there, and with it every answer
// joined after it. It becomes U+FFFD, as any UTF-8 writer makes it.
function wellFormed(text) {
  if (typeof text.toWellFormed === "function") return text.toWellFormed();
  return text.replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g, (m) => (m.length === 2 ? m : "\uFFFD"));
}

// [{latex, display}] -> ["m", mathml | "e", error text, ...], one fresh
// conversion each. The list crosses to C++ as one string joined by U+0000
// (one conversion to UTF-8 instead of one per item); only when some text
// holds U+0000 itself does it come as the list of strings.
export function convert(list) {
  const out = [];
  let joinable = true;
  for (const f of list) {
    let tag = "m";
    let text;
    try {
      text = temml.renderToString(String(f.latex), {
        displayMode: !!f.display,
        throwOnError: true,
        macros: {},
        trust: false,
        annotate: false,
        strict: false,
      });
    } catch (e) {
      tag = "e";
      text = String(e);
    }
    text = wellFormed(text);
    if (text.indexOf("\u0000") >= 0) joinable = false;
    out.push(tag, text);
  }
  return joinable ? [out.join("\u0000")] : out;
}
