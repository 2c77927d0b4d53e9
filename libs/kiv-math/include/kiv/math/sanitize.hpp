#pragma once
// The one gate between MathML from anywhere (the converter, a package) and the
// page: an allow-list of MathML elements and attributes, all or nothing.
#include <optional>
#include <string>
#include <string_view>

namespace kiv::math {

inline constexpr std::string_view kMathmlNamespace = "http://www.w3.org/1998/Math/MathML";

// The MathML rewritten from its parsed tree: namespace prefixes and
// declarations dropped, comments and processing instructions dropped, empty
// elements with an explicit end tag, text and attribute values escaped.
// None when the text is not well-formed UTF-8 XML with namespaces (a bare
// "&", an entity no document declares, "<" in an attribute value, "--" in a
// comment, "]]>" in text, an XML declaration anywhere but at the very start
// or without a version, a name that is no qualified name, a reserved prefix
// or namespace bound, U+FFFE or U+FFFF ...), holds a document type
// declaration, its root is not `math`, or any element, attribute or style
// value is outside the allow-lists. Nothing is ever stripped piecemeal.
std::optional<std::string> sanitize_mathml(std::string_view mathml);

// Why sanitize_mathml refuses a well-formed text: the local name of the first
// element, or the name of the first attribute, outside the allow-lists or
// with a value they refuse. None when the text is accepted, or refused for
// what it is as XML rather than for a name.
std::optional<std::string> refused_mathml_name(std::string_view mathml);

}  // namespace kiv::math
