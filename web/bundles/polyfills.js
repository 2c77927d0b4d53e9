// What the highlighter's libraries look for beyond a bare JavaScriptCore
// context. Imported first so it runs before their module code.
if (typeof globalThis.performance === "undefined") {
  globalThis.performance = { now: () => Date.now() };
}
