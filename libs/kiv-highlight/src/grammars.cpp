/*
 * Ties each grammar to its root scope and to the words a code fence may use, and answers lookups
 * from scope to grammar text. A fence word is searched in grammar_set(), where the row found
 * becomes Grammar::index; that row's scope goes to the script engine, which can ask for the JSON
 * through grammar_text_for_scope. That function gets a file name from grammar_file_for_scope and
 * searches the embedded files for it. The tables are compile-time constants, so names and scopes
 * handed out as views stay valid for the whole run.
 */
#include "grammars.hpp"

#include "kiv/highlight/highlighter.hpp"
#include "kiv/js/embedded.hpp"

namespace kiv::js::embedded {
// Entries are looked up by file name, a grammar's name plus ".json", so the names in the tables
// below have to match the embedded files exactly.
std::span<const EmbeddedFile> tm_grammars();
}

namespace kiv::highlight {

namespace {

using W = std::string_view;

// Our own words per grammar: file extensions first, then names (the
// tm-grammars name and its usual aliases). Order matters where two grammars
// claim a word: the later one wins, so "m" is MATLAB's and "pl" is Perl's.
constexpr W c_ext[] = {"c", "h"}, c_names[] = {"c"};
// "h" belongs to C above, so a fence saying "h" is coloured as C; a C++ header needs "hpp", "hh",
// "hxx" or "h++".
constexpr W cpp_ext[] = {"cpp", "cc", "cxx", "c++", "hpp", "hh", "hxx", "h++", "ino"},
            cpp_names[] = {"cpp", "c++"};
constexpr W cs_ext[] = {"cs", "csx"}, cs_names[] = {"csharp", "c#", "cs"};
constexpr W java_ext[] = {"java"}, java_names[] = {"java"};
constexpr W py_ext[] = {"py", "pyw", "pyi"}, py_names[] = {"python", "py"};
// "jsx" shares the JavaScript grammar, while "tsx" has a row of its own with a separate scope.
constexpr W js_ext[] = {"js", "mjs", "cjs", "jsx"}, js_names[] = {"javascript", "js", "jsx"};
constexpr W ts_ext[] = {"ts", "mts", "cts"}, ts_names[] = {"typescript", "ts"};
constexpr W tsx_ext[] = {"tsx"}, tsx_names[] = {"tsx"};
constexpr W rs_ext[] = {"rs"}, rs_names[] = {"rust", "rs"};
constexpr W go_ext[] = {"go"}, go_names[] = {"go", "golang"};
constexpr W sh_ext[] = {"sh", "bash", "zsh", "ksh"},
            sh_names[] = {"shellscript", "shell", "bash", "sh", "zsh"};
constexpr W sql_ext[] = {"sql"}, sql_names[] = {"sql"};
constexpr W html_ext[] = {"html", "htm", "xhtml"}, html_names[] = {"html"};
constexpr W css_ext[] = {"css"}, css_names[] = {"css"};
constexpr W json_ext[] = {"json"}, json_names[] = {"json"};
constexpr W yaml_ext[] = {"yaml", "yml"}, yaml_names[] = {"yaml", "yml"};
constexpr W xml_ext[] = {"xml", "xsd", "xsl", "xslt", "svg"}, xml_names[] = {"xml"};
constexpr W php_ext[] = {"php"}, php_names[] = {"php"};
constexpr W rb_ext[] = {"rb"}, rb_names[] = {"ruby", "rb"};
constexpr W kt_ext[] = {"kt", "kts"}, kt_names[] = {"kotlin", "kt"};
constexpr W swift_ext[] = {"swift"}, swift_names[] = {"swift"};
constexpr W r_ext[] = {"r"}, r_names[] = {"r"};
// With "m" going to MATLAB, Objective-C is reached through its names: "objc" matches no extension,
// so the search by name finds it here.
constexpr W objc_ext[] = {"m"}, objc_names[] = {"objective-c", "objc"};
constexpr W matlab_ext[] = {"m"}, matlab_names[] = {"matlab"};
constexpr W hs_ext[] = {"hs"}, hs_names[] = {"haskell", "hs"};
constexpr W ml_ext[] = {"ml", "mli"}, ml_names[] = {"ocaml"};
constexpr W lua_ext[] = {"lua"}, lua_names[] = {"lua"};
constexpr W prolog_ext[] = {"pl", "pro"}, prolog_names[] = {"prolog"};
constexpr W perl_ext[] = {"pl", "pm"}, perl_names[] = {"perl"};
// "tex" on a fence finds the LaTeX grammar here, not the "tex" grammar in kDependencies, which the
// lookup by word does not search.
constexpr W latex_ext[] = {"tex", "ltx", "sty", "cls"}, latex_names[] = {"latex", "tex"};
constexpr W md_ext[] = {"md", "markdown"}, md_names[] = {"markdown", "md"};
constexpr W scala_ext[] = {"scala", "sc"}, scala_names[] = {"scala"};
constexpr W dart_ext[] = {"dart"}, dart_names[] = {"dart"};
constexpr W pas_ext[] = {"pas", "pp", "dpr", "lpr"}, pas_names[] = {"pascal", "delphi"};
constexpr W f77_ext[] = {"f", "for", "f77"}, f77_names[] = {"fortran-fixed-form", "f77"};
// "fortran" alone means free form: it is no extension, so the names decide, and only this list has
// it. "f77" stops earlier, at the extension of the fixed form.
constexpr W f90_ext[] = {"f90", "f95", "f03", "f08", "f18"},
            f90_names[] = {"fortran-free-form", "fortran", "f90"};
constexpr W jl_ext[] = {"jl"}, jl_names[] = {"julia"};
constexpr W scm_ext[] = {"scm", "ss"}, scm_names[] = {"scheme"};
constexpr W lisp_ext[] = {"lisp", "lsp", "cl"}, lisp_names[] = {"common-lisp", "lisp"};
constexpr W clj_ext[] = {"clj", "cljs", "cljc", "edn"}, clj_names[] = {"clojure"};
constexpr W ex_ext[] = {"ex", "exs"}, ex_names[] = {"elixir"};
constexpr W erl_ext[] = {"erl", "hrl"}, erl_names[] = {"erlang"};
constexpr W fs_ext[] = {"fs", "fsi", "fsx"}, fs_names[] = {"fsharp", "f#"};
constexpr W groovy_ext[] = {"groovy", "gradle"}, groovy_names[] = {"groovy"};
constexpr W vb_ext[] = {"vb", "vbs"}, vb_names[] = {"vb", "vbnet"};
constexpr W asm_ext[] = {"asm", "s"}, asm_names[] = {"asm", "assembly"};
constexpr W ada_ext[] = {"adb", "ads", "ada"}, ada_names[] = {"ada"};
constexpr W cobol_ext[] = {"cob", "cbl"}, cobol_names[] = {"cobol"};
constexpr W vhdl_ext[] = {"vhd", "vhdl"}, vhdl_names[] = {"vhdl"};
constexpr W v_ext[] = {"v", "vh"}, v_names[] = {"verilog"};
constexpr W elm_ext[] = {"elm"}, elm_names[] = {"elm"};
constexpr W bat_ext[] = {"bat", "cmd"}, bat_names[] = {"bat", "batch"};
constexpr W ps_ext[] = {"ps1", "psm1", "psd1"}, ps_names[] = {"powershell", "pwsh"};
constexpr W diff_ext[] = {"diff", "patch"}, diff_names[] = {"diff"};
constexpr W ini_ext[] = {"ini", "cfg", "properties"}, ini_names[] = {"ini"};
constexpr W toml_ext[] = {"toml"}, toml_names[] = {"toml"};
constexpr W make_ext[] = {"mk", "mak"}, make_names[] = {"make", "makefile"};
constexpr W cmake_ext[] = {"cmake"}, cmake_names[] = {"cmake"};
constexpr W docker_ext[] = {"dockerfile"}, docker_names[] = {"docker", "dockerfile"};

// The position of a row is its identity: Grammar::index stores it, and the engine keeps its load
// state under the same number. Moving a row can also change who wins a shared word: "pl" is Perl's
// because row 28 is met before Prolog's row 27 when searching from the end. A new row needs a
// scope that neither table has yet, since the scope lookup takes the first match.
constexpr GrammarInfo kGrammars[] = {
    {"c", "source.c", c_ext, c_names},
    {"cpp", "source.cpp", cpp_ext, cpp_names},
    {"csharp", "source.cs", cs_ext, cs_names},
    {"java", "source.java", java_ext, java_names},
    {"python", "source.python", py_ext, py_names},
    {"javascript", "source.js", js_ext, js_names},
    {"typescript", "source.ts", ts_ext, ts_names},
    {"tsx", "source.tsx", tsx_ext, tsx_names},
    {"rust", "source.rust", rs_ext, rs_names},
    {"go", "source.go", go_ext, go_names},
    {"shellscript", "source.shell", sh_ext, sh_names},
    {"sql", "source.sql", sql_ext, sql_names},
    {"html", "text.html.basic", html_ext, html_names},
    {"css", "source.css", css_ext, css_names},
    {"json", "source.json", json_ext, json_names},
    {"yaml", "source.yaml", yaml_ext, yaml_names},
    {"xml", "text.xml", xml_ext, xml_names},
    {"php", "source.php", php_ext, php_names},
    {"ruby", "source.ruby", rb_ext, rb_names},
    {"kotlin", "source.kotlin", kt_ext, kt_names},
    {"swift", "source.swift", swift_ext, swift_names},
    {"r", "source.r", r_ext, r_names},
    {"objective-c", "source.objc", objc_ext, objc_names},
    {"matlab", "source.matlab", matlab_ext, matlab_names},
    {"haskell", "source.haskell", hs_ext, hs_names},
    {"ocaml", "source.ocaml", ml_ext, ml_names},
    {"lua", "source.lua", lua_ext, lua_names},
    {"prolog", "source.prolog", prolog_ext, prolog_names},
    {"perl", "source.perl", perl_ext, perl_names},
    {"latex", "text.tex.latex", latex_ext, latex_names},
    {"markdown", "text.html.markdown", md_ext, md_names},
    {"scala", "source.scala", scala_ext, scala_names},
    {"dart", "source.dart", dart_ext, dart_names},
    {"pascal", "source.pascal", pas_ext, pas_names},
    {"fortran-fixed-form", "source.fortran.fixed", f77_ext, f77_names},
    {"fortran-free-form", "source.fortran.free", f90_ext, f90_names},
    {"julia", "source.julia", jl_ext, jl_names},
    {"scheme", "source.scheme", scm_ext, scm_names},
    {"common-lisp", "source.commonlisp", lisp_ext, lisp_names},
    {"clojure", "source.clojure", clj_ext, clj_names},
    {"elixir", "source.elixir", ex_ext, ex_names},
    {"erlang", "source.erlang", erl_ext, erl_names},
    {"fsharp", "source.fsharp", fs_ext, fs_names},
    {"groovy", "source.groovy", groovy_ext, groovy_names},
    {"vb", "source.asp.vb.net", vb_ext, vb_names},
    {"asm", "source.asm.x86_64", asm_ext, asm_names},
    {"ada", "source.ada", ada_ext, ada_names},
    {"cobol", "source.cobol", cobol_ext, cobol_names},
    {"vhdl", "source.vhdl", vhdl_ext, vhdl_names},
    {"verilog", "source.verilog", v_ext, v_names},
    {"elm", "source.elm", elm_ext, elm_names},
    {"bat", "source.batchfile", bat_ext, bat_names},
    {"powershell", "source.powershell", ps_ext, ps_names},
    {"diff", "source.diff", diff_ext, diff_names},
    {"ini", "source.ini", ini_ext, ini_names},
    {"toml", "source.toml", toml_ext, toml_names},
    {"make", "source.makefile", make_ext, make_names},
    {"cmake", "source.cmake", cmake_ext, cmake_names},
    {"docker", "source.dockerfile", docker_ext, docker_names},
};

// Grammars that others of the set embed (C++ macros, LaTeX's TeX base, ...),
// loaded only as their dependencies.
constexpr EmbeddedGrammar kDependencies[] = {
    {"cpp-macro", "source.cpp.embedded.macro"},
    {"regexp", "source.regexp.python"},
    {"glsl", "source.glsl"},
    {"tex", "text.tex"},
    {"html-derivative", "text.html.derivative"},
};

}  // namespace

// The span covers a constant array, so an index taken from one call is good for the next.
std::span<const GrammarInfo> grammar_set() {
    return kGrammars;
}

// Kept out of grammar_set() so that no fence word leads to them: "glsl" on a fence gives no
// grammar, though the scope lookup knows "source.glsl".
std::span<const EmbeddedGrammar> grammar_dependencies() {
    return kDependencies;
}

// The engine hands this function to the script as kivGrammarText, so it serves the set and the
// dependencies alike. None comes back for a scope in neither table, and also for a table entry
// with no embedded file of its name.
std::optional<std::string_view> grammar_text_for_scope(std::string_view scope) {
    const auto name = grammar_file_for_scope(scope);
    if (!name) return std::nullopt;
    // Compares with "<name>.json" without building that string: 5 is the length of ".json", and
    // with the size fixed, prefix and suffix leave no gap between them. For "source.c" the name is
    // "c", so "c.json" with 6 characters matches, while "cpp.json" starts and ends right but has 8
    // and is passed over.
    for (const auto& file : js::embedded::tm_grammars())
        if (file.name.size() == name->size() + 5 && file.name.starts_with(*name) &&
            file.name.ends_with(".json"))
            return file.text();
    return std::nullopt;
}

// The whole scope has to match, case included: "text.tex" gives "tex" and "text.tex.latex" gives
// "latex".
std::optional<std::string_view> grammar_file_for_scope(std::string_view scope) {
    for (const auto& g : kGrammars)
        if (g.scope == scope) return g.name;
    for (const auto& d : kDependencies)
        if (d.scope == scope) return d.name;
    return std::nullopt;
}

}  // namespace kiv::highlight
