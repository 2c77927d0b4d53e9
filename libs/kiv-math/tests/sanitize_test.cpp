/*
 * Feeds MathML strings to the sanitiser and checks that it either returns rewritten markup or
 * refuses the whole input. Tables of cases cover the accepted elements, attributes and values, the
 * XML rules, and the spelling of what is written out. Other tests cover the name reported for a
 * refusal, growth in running time and very deep nesting. The last one mutates accepted formulas at
 * random and checks properties of the output instead of fixed strings. A rule that runs through
 * the tests is that output is a fixed point: sanitising it again gives the same bytes.
 */
#include "kiv/math/sanitize.hpp"

#include <gtest/gtest.h>

#include <random>

#include "kiv/format/text.hpp"
#include "kiv/testing/growth.hpp"

namespace kiv::math {
namespace {

// Serves two tests: each name must pass through the sanitiser, and only_listed_tags accepts no
// other name in its output. An element newly allowed by the sanitiser has to be added here too, or
// the mutation test may fail on valid output.
const std::vector<std::string> kListedElements = {
    "math",       "mrow",          "mi",          "mn",       "mo",        "ms",         "mtext",  "mspace",
    "msqrt",      "mroot",         "mfrac",       "msub",     "msup",      "msubsup",    "munder", "mover",
    "munderover", "mmultiscripts", "mprescripts", "none",     "mtable",    "mtr",        "mtd",    "mstyle",
    "mpadded",    "mphantom",      "merror",      "menclose", "semantics", "annotation", "span"};

// One accepted input with the exact bytes expected back; the name only labels a failure.
struct PassCase {
    const char* name;
    std::string in;
    std::string out;
};

// The cases record how output is spelled: namespace declarations and prefixes go, empty elements
// get an end tag, and references come out as characters, escaped again where needed. For instance
// &#x3c; is read as "<" and written as &lt;, while &apos; becomes a plain apostrophe.
TEST(SanitizeMathml, AcceptedFormulasAreRewritten) {
    const std::vector<PassCase> cases = {
        {"namespace declaration dropped, display kept",
         R"~(<math xmlns="http://www.w3.org/1998/Math/MathML" display="block"><mi>x</mi></math>)~",
         R"~(<math display="block"><mi>x</mi></math>)~"},
        {"empty element gets an end tag", "<math><mspace width=\"1em\"/></math>",
         R"~(<math><mspace width="1em"></mspace></math>)~"},
        {"prefix dropped",
         R"~(<m:math xmlns:m="http://www.w3.org/1998/Math/MathML"><m:mi>x</m:mi></m:math>)~",
         "<math><mi>x</mi></math>"},
        {"style of width 100%", R"~(<math><mtable style="width: 100%"></mtable></math>)~",
         R"~(<math><mtable style="width: 100%"></mtable></math>)~"},
        {"the four named entities",
         "<math><mo>&ApplyFunction;&InvisibleTimes;&InvisibleComma;&nbsp;</mo></math>",
         "<math><mo>\u2061\u2062\u2063\u00a0</mo></math>"},
        {"escaping of text and attribute values",
         R"~(<math><mtext class="a&quot;b&apos;">&lt;&amp;&gt;"'&#x3c;</mtext></math>)~",
         R"~(<math><mtext class="a&quot;b'">&lt;&amp;&gt;&quot;'&lt;</mtext></math>)~"},
        {"comments and processing instructions dropped",
         "<?xml version=\"1.0\"?><math><!-- c --><?pi x?><mn>1</mn></math>", "<math><mn>1</mn></math>"},
        {"cdata is text", "<math><mtext><![CDATA[a<b]]></mtext></math>",
         "<math><mtext>a&lt;b</mtext></math>"},
        {"white space text kept", "<math><mtext> </mtext>\n</math>", "<math><mtext> </mtext>\n</math>"},
        {"XML white space around the root", " \r\n\t<math></math>\n", "<math></math>"},
        {"temml display output",
         R"~(<math display="block" class="tml-display" style="display:block math;"><msup><mi>x</mi><mn class="tml-sml-pad">2</mn></msup></math>)~",
         R"~(<math display="block" class="tml-display" style="display:block math;"><msup><mi>x</mi><mn class="tml-sml-pad">2</mn></msup></math>)~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = sanitize_mathml(c.in);
        // Stops before the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.out);
        // What the sanitiser writes, it accepts again unchanged.
        EXPECT_EQ(sanitize_mathml(*got), *got);
    }
}

TEST(SanitizeMathml, EveryListedElementAndAttributePasses) {
    // Guards against a name being lost or added unnoticed; change the number together with the
    // list.
    ASSERT_EQ(kListedElements.size(), 31u);
    for (const auto& e : kListedElements) {
        // Each element stands empty and directly under the root, so this also requires that the
        // sanitiser does not enforce MathML's content rules: an mfrac without its two children
        // passes, as does a math inside a math.
        const std::string in = std::string("<math><") + e + "></" + e + "></math>";
        // An empty optional never equals a string, so this one comparison checks both that the
        // input was accepted and that it came back unchanged.
        EXPECT_EQ(sanitize_mathml(in), in) << e;
    }
    // These attributes have to accept the value "x", even where MathML expects a length or a
    // keyword. The attributes linebreak and rowspacing are not in the list because their values
    // are restricted; they have their own test below.
    const char* attributes[] = {"display",     "displaystyle", "scriptlevel", "lspace",         "rspace",
                                "stretchy",    "symmetric",    "largeop",     "movablelimits",  "accent",
                                "accentunder", "mathvariant",  "mathcolor",   "mathbackground", "width",
                                "height",      "depth",        "voffset",     "linethickness",  "minsize",
                                "maxsize",     "form",         "fence",       "separator",      "columnalign",
                                "rowalign",    "columnspan",   "rowspan",     "notation",       "dir",
                                "encoding",    "class",        "style"};
    for (const char* a : attributes) {
        // The element is mi throughout, so the attribute names must pass without regard to whether
        // MathML defines them for that element.
        const std::string in = std::string("<math><mi ") + a + "=\"x\"></mi></math>";
        EXPECT_EQ(sanitize_mathml(in), in) << a;
    }
}

TEST(SanitizeMathml, RefusedAsAWhole) {
    // Nearly every input is a small formula with one thing wrong, and the answer must be no result
    // at all, not a formula with the bad part removed. The style case with &#x2F; shows the order
    // needed: the reference stands for "/", so the style check has to look at the decoded value,
    // as the raw text holds no slash.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"link inside mtext", R"~(<math><mtext><a href="https://x">x</a></mtext></math>)~"},
        {"script", "<math><script>alert(1)</script></math>"},
        {"element case matters", "<math><MI>x</MI></math>"},
        {"event handler", R"~(<math><mi onclick="alert(1)">x</mi></math>)~"},
        {"href attribute", R"~(<math><mi href="javascript:x">x</mi></math>)~"},
        {"attribute with a namespace prefix",
         R"~(<math xmlns:xlink="http://www.w3.org/1999/xlink"><mi xlink:href="x">x</mi></math>)~"},
        {"xml:lang has a namespace", R"~(<math><mi xml:lang="en">x</mi></math>)~"},
        {"style with url(", R"~(<math><mi style="background:url(x)">x</mi></math>)~"},
        {"style with URL in capitals", R"~(<math><mi style="background:URL(x)">x</mi></math>)~"},
        {"style with image", R"~(<math><mi style="border-image:none">x</mi></math>)~"},
        {"style with expression", R"~(<math><mi style="width:expression(1)">x</mi></math>)~"},
        {"style with var(", R"~(<math><mi style="color:var(--x)">x</mi></math>)~"},
        {"style with a quote", R"~(<math><mi style="font-family:'a'">x</mi></math>)~"},
        {"style with a slash", R"~(<math><mi style="width:calc(1/2)">x</mi></math>)~"},
        {"style with non-ASCII", "<math><mi style=\"width:1\u00e9m\">x</mi></math>"},
        {"style smuggled by a reference", R"~(<math><mi style="a&#x2F;b">x</mi></math>)~"},
        {"root other than math", "<mrow><mi>x</mi></mrow>"},
        {"html root", "<a href=\"#a\" class=\"tml-ref\"></a>"},
        {"not well-formed", "<math><mi>x</math>"},
        {"not XML at all", "x + y"},
        {"empty", ""},
        {"document type declaration", "<!DOCTYPE math><math><mi>x</mi></math>"},
        {"entity defined in a doctype", "<!DOCTYPE math [<!ENTITY e \"x\">]><math><mi>&e;</mi></math>"},
        {"two roots", "<math></math><math></math>"},
        {"text beside the root", "<math></math>tail"},
        {"white space outside XML's own before the root", "\u00a0<math></math>"},
        {"CDATA beside the root", "<math></math><![CDATA[ ]]>"},
        {"foreign default namespace", R"~(<math xmlns="http://www.w3.org/1999/xhtml"><mi>x</mi></math>)~"},
        {"foreign namespace below", R"~(<math><mi xmlns="http://www.w3.org/2000/svg">x</mi></math>)~"},
        {"unbound prefix", "<m:math><mi>x</mi></m:math>"},
        {"duplicate attribute", R"~(<math><mi class="a" class="b">x</mi></math>)~"},
        {"duplicate declaration",
         R"~(<math xmlns="http://www.w3.org/1998/Math/MathML" xmlns="http://www.w3.org/1998/Math/MathML"></math>)~"},
        {"invalid UTF-8", "<math><mi>\xff</mi></math>"},
        {"control character", "<math><mi>\x01</mi></math>"},
    };
    // A failing case does not stop the loop, so one run names every input that was wrongly
    // accepted.
    for (const auto& [name, in] : cases) EXPECT_FALSE(sanitize_mathml(in).has_value()) << name;
}

// A line break in a formula: the converter's rows of a table and its breaking
// operator pass with the values MathML gives them; any other value is refused
// and named.
TEST(SanitizeMathml, LineBreaksPassWithTheirOwnValuesOnly) {
    // A whole formula as the converter writes it, with both restricted attributes at once. It is
    // used again at the end of this test to show that an accepted formula has no refused name.
    const std::string inline_break =
        R"~(<math><mtable columnalign="left" rowspacing="0em"><mtr><mtd style="text-align:left;"><mi>x</mi><mo linebreak="newline"></mo></mtd></mtr><mtr><mtd><mi>y</mi></mtd></mtr></mtable></math>)~";
    EXPECT_EQ(sanitize_mathml(inline_break), inline_break);
    // The comparison is case-sensitive: "newline" passes here and "NEWLINE" is among the refusals
    // below.
    for (const char* value : {"auto", "newline", "nobreak", "goodbreak", "badbreak", "indentingnewline"}) {
        const std::string in = std::string("<math><mo linebreak=\"") + value + "\"></mo></math>";
        EXPECT_EQ(sanitize_mathml(in), in) << value;
    }
    // Several row gaps may be given in one value, separated by spaces and with different units.
    // Only acceptance is checked here, not the output.
    EXPECT_TRUE(sanitize_mathml(R"~(<math><mtable rowspacing="1.5ex 0.2em 10%"></mtable></math>)~"));

    // A refused input and the name to report for it: the element's own name if the element is not
    // allowed, the attribute's name if the attribute or its value is not.
    struct Refusal {
        const char* in;
        const char* name;
    };
    const Refusal refusals[] = {
        {R"~(<math><mo linebreak="javascript:x"></mo></math>)~", "linebreak"},
        {R"~(<math><mo linebreak="NEWLINE"></mo></math>)~", "linebreak"},
        {R"~(<math><mtable rowspacing="url(x)"></mtable></math>)~", "rowspacing"},
        {R"~(<math><mtable rowspacing="1em;x:y"></mtable></math>)~", "rowspacing"},
        {R"~(<math><mtext><a href="https://x">x</a></mtext></math>)~", "a"},
        {R"~(<math><mi onclick="alert(1)">x</mi></math>)~", "onclick"},
        {R"~(<math><mi style="background:url(x)">x</mi></math>)~", "style"},
        {R"~(<math><mtable columnlines="solid"></mtable></math>)~", "columnlines"},
        {"<math><script>alert(1)</script></math>", "script"},
    };
    for (const Refusal& r : refusals) {
        // Both functions are asked about the same input, so they cannot drift apart on what counts
        // as refused.
        EXPECT_FALSE(sanitize_mathml(r.in).has_value()) << r.in;
        EXPECT_EQ(refused_mathml_name(r.in), r.name) << r.in;
    }
    // Accepted, or refused for what it is as XML: no name to give.
    EXPECT_EQ(refused_mathml_name(inline_break), std::nullopt);
    // This input is refused and still gives no name, so an empty answer from refused_mathml_name
    // does not mean the formula was accepted; only sanitize_mathml tells that.
    EXPECT_EQ(refused_mathml_name("<math><mi>x</math>"), std::nullopt);
}

// A reference to NUL would cut the text short and one to a surrogate would
// write bytes that are not UTF-8 (and so break the formula table that holds
// them): not well-formed XML, refused like any other.
TEST(SanitizeMathml, CharacterReferencesMustNameXmlCharacters) {
    // The range case takes the characters on both sides of each gap: D7FF and E000 enclose the
    // surrogates, FFFD is the last one before the two excluded code points FFFE and FFFF, and
    // 10FFFF is the highest in Unicode. In the CDATA case &#0; is five ordinary characters, so its
    // ampersand is escaped on output instead of the reference being refused.
    const std::vector<PassCase> accepted = {
        {"decimal and hex", "<math><mi>&#65;&#x42;&#x4a;</mi></math>", "<math><mi>ABJ</mi></math>"},
        {"tab, line feed, carriage return", "<math><mi>&#9;&#xA;&#13;</mi></math>",
         "<math><mi>\t\n\r</mi></math>"},
        {"edges of the ranges", "<math><mi>&#x20;&#xD7FF;&#xE000;&#xFFFD;&#x10000;&#x10FFFF;</mi></math>",
         "<math><mi> \ud7ff\ue000\ufffd\U00010000\U0010ffff</mi></math>"},
        {"in an attribute", "<math><mi class=\"a&#x26;b\">x</mi></math>",
         "<math><mi class=\"a&amp;b\">x</mi></math>"},
        {"a CDATA section holds no reference", "<math><mi><![CDATA[&#0;]]></mi></math>",
         "<math><mi>&amp;#0;</mi></math>"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitize_mathml(c.in), c.out);
    }
    // The last two are 2^32 + 65, in decimal and in hexadecimal. A parser that collects the digits
    // in 32 bits without a range check would wrap round to 65 and accept them as "A". The value
    // 110000 is the first one past the end of Unicode.
    for (const char* ref : {"&#0;", "&#x0;", "&#1;", "&#x1F;", "&#xD800;", "&#xDFFF;", "&#xFFFE;", "&#xFFFF;",
                            "&#x110000;", "&#4294967361;", "&#x100000041;"}) {
        // Text and attribute values are both tried, since a check made in only one of the two
        // places would let the reference through in the other.
        EXPECT_EQ(sanitize_mathml(std::string("<math><mi>a") + ref + "b</mi></math>"), std::nullopt) << ref;
        EXPECT_EQ(sanitize_mathml(std::string("<math><mi class=\"a") + ref + "\">x</mi></math>"),
                  std::nullopt)
            << ref;
    }
}

// Text that is not well-formed XML is refused, whatever a tolerant parser
// makes of it.
TEST(SanitizeMathml, NotWellFormedIsRefused) {
    // Where a case is about one detail, the rest of the input is kept valid so that nothing else
    // can explain the refusal. The prefix starting with U+00D7, for example, is bound to the
    // proper MathML namespace, which leaves its first character as the only fault.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bare ampersand in text", "<math><mi>a & b</mi></math>"},
        {"bare ampersand in an attribute", R"~(<math><mi class="a&b">x</mi></math>)~"},
        {"undeclared entity in text", "<math><mi>&bogus;</mi></math>"},
        {"undeclared entity in an attribute", R"~(<math><mi class="&bogus;">x</mi></math>)~"},
        {"named reference without its semicolon", "<math><mi>&amp b</mi></math>"},
        {"decimal reference without its semicolon", "<math><mi>&#65 b</mi></math>"},
        {"reference without digits", "<math><mi>&#x; &#;</mi></math>"},
        {"hexadecimal reference with a capital X", "<math><mi>&#X43;</mi></math>"},
        {"reference without its semicolon in an attribute", R"~(<math><mi class="&#65">x</mi></math>)~"},
        {"< inside an attribute value", R"~(<math><mi class="a<b">x</mi></math>)~"},
        {"-- inside a comment", "<math><!-- a -- b --></math>"},
        {"comment ending in --->", "<math><!-- a ---></math>"},
        {"-- inside a comment beside the root", "<!-- a -- b --><math></math>"},
        {"U+FFFE", "<math><mi>\xEF\xBF\xBE</mi></math>"},
        {"U+FFFF in an attribute", "<math><mi class=\"\xEF\xBF\xBF\">x</mi></math>"},
        {"declaration after white space", " <?xml version=\"1.0\"?><math></math>"},
        {"declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><math></math>"},
        {"declaration inside the root", "<math><?xml version=\"1.0\"?></math>"},
        {"declaration in capitals", "<?XML version=\"1.0\"?><math></math>"},
        {"reserved target in mixed case", "<math><?XmL x?></math>"},
        {"declaration without a version", "<?xml?><math></math>"},
        {"declaration with only an encoding", "<?xml encoding=\"UTF-8\"?><math></math>"},
        {"declaration with the encoding first", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><math></math>"},
        {"declaration of another version", "<?xml version=\"2.0\"?><math></math>"},
        {"declaration with an unknown part", "<?xml version=\"1.0\" lang=\"en\"?><math></math>"},
        {"]]> in text", "<math><mi>a]]>b</mi></math>"},
        {"empty prefix", "<:math></:math>"},
        {"prefix starting with a character names cannot start with",
         "<\u00d7:math xmlns:\u00d7=\"http://www.w3.org/1998/Math/MathML\"></\u00d7:math>"},
        {"xml bound to another namespace", R"~(<math xmlns:xml="http://example.org/"></math>)~"},
        {"xmlns declared as a prefix", R"~(<math xmlns:xmlns="http://example.org/"></math>)~"},
        {"another prefix bound to the xml namespace",
         R"~(<math xmlns:x="http://www.w3.org/XML/1998/namespace"></math>)~"},
        {"default namespace bound to the xmlns namespace",
         R"~(<math xmlns="http://www.w3.org/2000/xmlns/"></math>)~"},
    };
    for (const auto& [name, in] : cases) EXPECT_EQ(sanitize_mathml(in), std::nullopt) << name;
}

TEST(SanitizeMathml, WellFormedFormsStillAccepted) {
    // Close neighbours of the refused inputs above, which keep the checks from growing too strict:
    // "]]" and ">" are fine in text while they do not form "]]>", single dashes are fine in a
    // comment, and a target such as xml-stylesheet is not the reserved name xml.
    const std::vector<PassCase> cases = {
        {"full declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><math></math>",
         "<math></math>"},
        {"declaration of version 1.1 in single quotes", "<?xml version='1.1'?>\n<math></math>",
         "<math></math>"},
        {"the five entities and references in text and attributes",
         R"~(<math><mi class="&amp;&lt;&gt;&quot;&apos;&#65;&#x42;">&amp;&lt;&gt;&quot;&apos;&#65;&#x42;</mi></math>)~",
         R"~(<math><mi class="&amp;&lt;&gt;&quot;'AB">&amp;&lt;&gt;&quot;'AB</mi></math>)~"},
        {"> in text and attributes, ]] in text", R"~(<math><mi class="a>b">a]]b > c</mi></math>)~",
         R"~(<math><mi class="a&gt;b">a]]b &gt; c</mi></math>)~"},
        {"single dashes in a comment", "<math><!-- a - b --><mn>1</mn></math>", "<math><mn>1</mn></math>"},
        {"processing instructions of other targets",
         "<?xml-stylesheet href=\"a\"?><math><?pi-x data?></math>", "<math></math>"},
        {"xml bound to its own namespace",
         R"~(<math xmlns:xml="http://www.w3.org/XML/1998/namespace"><mi>x</mi></math>)~",
         "<math><mi>x</mi></math>"},
        {"prefix with name characters beyond ASCII",
         "<m.é:math xmlns:m.é=\"http://www.w3.org/1998/Math/MathML\"><m.é:mi>x</m.é:mi></m.é:math>",
         "<math><mi>x</mi></math>"},
        {"]]> inside a CDATA section's end only", "<math><mtext><![CDATA[a]]b]]></mtext></math>",
         "<math><mtext>a]]b</mtext></math>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitize_mathml(c.in), c.out);
    }
}

TEST(SanitizeMathml, ManyAttributesOrDeclarationsStayLinear) {
    // All prefixes differ, so no early duplicate can end the work. The repeated class at the end
    // makes the input one that must be refused whatever becomes of the declarations.
    const auto declarations = [](std::size_t n) {
        std::string in = "<math><mi";
        for (std::size_t i = 0; i < n; ++i) in += " xmlns:p" + std::to_string(i) + "=\"u\"";
        return in + " class=\"a\" class=\"b\">x</mi></math>";
    };
    // The opposite shape: a single name repeated n times.
    const auto repeats = [](std::size_t n) {
        std::string in = "<math><mi";
        for (std::size_t i = 0; i < n; ++i) in += " class=\"a\"";
        return in + ">x</mi></math>";
    };
    const auto refused = [](const std::string& in) { return !sanitize_mathml(in).has_value(); };
    EXPECT_TRUE(refused(declarations(100000)));
    EXPECT_TRUE(refused(repeats(100000)));
    // The sizes are 64 times apart, 96000 / 1500, and that is the factor given to the bound.
    // Change the three numbers together. Comparing each attribute with all earlier ones would grow
    // by about 64 * 64 = 4096 instead.
    EXPECT_LT(kiv::testing::growth(declarations, refused, 1500, 96000),
              kiv::testing::linear_growth_bound(64));
    EXPECT_LT(kiv::testing::growth(repeats, refused, 1500, 96000), kiv::testing::linear_growth_bound(64));
}

TEST(SanitizeMathml, DeepNestingIsWalkedWithoutRecursion) {
    std::string in = "<math>";
    // With the root and the mi this makes 100002 open elements. Code that used a stack frame for
    // each level could run out of stack here, in reading, walking or freeing the tree.
    for (int i = 0; i < 100000; ++i) in += "<mrow>";
    in += "<mi>x</mi>";
    for (int i = 0; i < 100000; ++i) in += "</mrow>";
    in += "</math>";
    const auto got = sanitize_mathml(in);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, in);
}

// Every "<" of the output opens or closes a listed element (text is escaped).
bool only_listed_tags(const std::string& s) {
    for (std::size_t at = s.find('<'); at != std::string::npos; at = s.find('<', at + 1)) {
        // For "</mi>" the slash is skipped and the name ends at ">"; for "<mi class=" it ends at
        // the space. Anything else that starts with "<" yields a name not in the list, such as
        // "!--" for a comment, and fails the check.
        std::size_t from = at + 1;
        if (from < s.size() && s[from] == '/') ++from;
        const std::size_t end = s.find_first_of(" >", from);
        // A tag that is never closed counts as a failure.
        if (end == std::string::npos) return false;
        const std::string name = s.substr(from, end - from);
        if (std::find(kListedElements.begin(), kListedElements.end(), name) == kListedElements.end())
            return false;
    }
    return true;
}

// Mutations of accepted MathML: the result is either refused or something the
// sanitiser accepts again unchanged, and never carries markup outside the lists.
TEST(SanitizeMathml, RandomMutationsNeverLetMarkupThrough) {
    // The seeds are accepted before mutation, so a light edit often leaves something to write out.
    // The last two also hold parts that the sanitiser rewrites or drops: a namespace declaration,
    // an empty element and a comment.
    const std::vector<std::string> seeds = {
        R"~(<math display="block" class="tml-display" style="display:block math;"><mrow><mo fence="true" form="prefix" stretchy="true">(</mo><mfrac><mn>1</mn><mn>2</mn></mfrac><mo fence="true" form="postfix" stretchy="true">)</mo></mrow></math>)~",
        R"~(<math xmlns="http://www.w3.org/1998/Math/MathML"><mtable><mtr><mtd style="padding-left:0em;padding-right:5.9776pt;"><mn>1</mn></mtd></mtr></mtable></math>)~",
        "<math><mtext>a &amp; b &lt; c</mtext><mspace width=\"1em\"/><!-- c --></math>",
    };
    const std::string alphabet = "<>/=\"'&;:# ax!-[]?";
    // Whole fragments that edits of one byte would hardly ever put together. Not all are bad:
    // &nbsp; and &#x1F600; are valid in text, so they can lead to accepted output as well.
    const std::vector<std::string> inserts = {
        "<a>",          "</a>",          " onclick=\"x\"", "<script>",          "&nbsp;",
        "<!DOCTYPE x>", "xmlns:p=\"u\"", "<p:mi>",         " style=\"url(x)\"", "<![CDATA[<]]>",
        "&#xD800;",     "&#0;",          "&#x1F600;"};
    // The fixed seed makes each run try the same 4000 inputs. The numbers are reduced with %
    // because the standard fixes the engine's sequence but not the results of its distributions,
    // so a failure can be repeated with another standard library.
    std::mt19937 rng(20261221);
    // Counts the rounds that reach the checks on the output; without it a sanitiser that refused
    // everything would pass.
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        // One to four edits are made, each on the result of the one before. The test for an empty
        // string keeps the % by its size from dividing by zero.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 4) {
                case 0:
                    s[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    // Removes one to eight bytes; erase stops at the end of the string when fewer
                    // are left.
                    s.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    s.insert(at, inserts[rng() % inserts.size()]);
                    break;
                default:
                    // Any byte value can be inserted, including NUL and bytes that break the
                    // UTF-8, which is why the output's encoding is checked below.
                    s.insert(at, 1, static_cast<char>(rng() % 256));
                    break;
            }
        }
        const auto got = sanitize_mathml(s);
        // Refusal is a valid outcome for a mutated formula, so only accepted ones are looked at
        // further.
        if (!got) continue;
        ++accepted;
        ASSERT_EQ(sanitize_mathml(*got), *got) << s;
        ASSERT_TRUE(format::is_valid_utf8(*got)) << s;
        ASSERT_TRUE(got->starts_with("<math")) << s;
        // Looks at the tags alone; the attributes are covered by the searches that follow.
        ASSERT_TRUE(only_listed_tags(*got)) << s;
        // A raw double quote only ever delimits an attribute value: text has it escaped.
        ASSERT_EQ(got->find(" onclick=\""), std::string::npos) << s;
        ASSERT_EQ(got->find("xmlns:p=\""), std::string::npos) << s;
        for (std::size_t at = got->find(" style=\""); at != std::string::npos;
             at = got->find(" style=\"", at + 1)) {
            // The searched text, from the space to the opening quote, is 8 characters long, so
            // this is the first character of the value. The value runs to the next raw quote,
            // because a quote inside it is written as &quot;.
            const std::size_t from = at + 8;
            ASSERT_EQ(got->substr(from, got->find('"', from) - from).find("url("), std::string::npos) << s;
        }
    }
    EXPECT_GT(accepted, 100);  // the mutations must also exercise the writer
}

}  // namespace
}  // namespace kiv::math
