// A stand-in bundle for the context tests.
var kivTest = {
  echo: function (x) { return x; },
  add: function (o) { return o.a + o.b; },
  fail: function () { throw new TypeError("no good"); },
  nothing: function () {},
  length: function (s) { return s.length; },
  later: function () { Promise.resolve().then(function () { kivTest.done = true; }); return 1; },
  wasDone: function () { return kivTest.done === true; },
  bytes: function () { var b = globalThis.kivBytes; return [b.length, b[0], b[b.length - 1]]; },
  self: function () { return this === kivTest; },
  deep: function () { function f(n) { return f(n + 1) + 1; } return f(0); },
  nested: { twice: function (n) { return 2 * n; } },
};
kivTest.strings = function (n) { var out = []; for (var i = 0; i < n; i++) out.push("s" + i + "\u00e9\u0000"); return out; };
kivTest.notStrings = function () { return ["a", 1]; };
