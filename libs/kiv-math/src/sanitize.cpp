#include "kiv/math/sanitize.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "kiv/format/text.hpp"

namespace kiv::math {

namespace {

constexpr std::array<std::string_view, 31> kElements = {
    "math",       "mrow",          "mi",          "mn",       "mo",        "ms",         "mtext",  "mspace",
    "msqrt",      "mroot",         "mfrac",       "msub",     "msup",      "msubsup",    "munder", "mover",
    "munderover", "mmultiscripts", "mprescripts", "none",     "mtable",    "mtr",        "mtd",    "mstyle",
    "mpadded",    "mphantom",      "merror",      "menclose", "semantics", "annotation", "span"};

constexpr std::array<std::string_view, 35> kAttributes = {
    "display",       "displaystyle",   "scriptlevel",   "lspace",  "rspace",      "stretchy",
    "symmetric",     "largeop",        "movablelimits", "accent",  "accentunder", "mathvariant",
    "mathcolor",     "mathbackground", "width",         "height",  "depth",       "voffset",
    "linethickness", "minsize",        "maxsize",       "form",    "fence",       "separator",
    "columnalign",   "rowalign",       "columnspan",    "rowspan", "notation",    "dir",
    "encoding",      "class",          "style",         "linebreak", "rowspacing"};

// A line break inside a formula: the converter writes it as rows of a table
// whose spacing it sets, and as the break on an operator. Both attributes only
// place what the formula already holds; their values are kept to what MathML
// gives them (keywords, lengths), so neither can name anything outside.
constexpr std::array<std::string_view, 6> kLineBreaks = {"auto",     "newline",  "nobreak",
                                                         "goodbreak", "badbreak", "indentingnewline"};

bool is_length_list(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '%' || c == '-' || c == ' ';
    });
}

// An XML parser knows only its own five entities; these are the ones MathML
// writers use beyond them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEntities = {{
    {"&ApplyFunction;", "&#x2061;"},
    {"&InvisibleTimes;", "&#x2062;"},
    {"&InvisibleComma;", "&#x2063;"},
    {"&nbsp;", "&#xA0;"},
}};

constexpr std::string_view kStylePunctuation = " .:;%#,()+-";
constexpr std::array<std::string_view, 4> kStyleRefusedWords = {"url", "image", "expression", "var("};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out += to;
        done = at + from.size();
    }
    out.append(text, done);
    return out;
}

constexpr std::array<bool, 256> kStyleBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (char c : kStylePunctuation) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool is_style_byte(char c) {
    return kStyleBytes[static_cast<unsigned char>(c)];
}

// No way out of the formula's own box: no resources, no script-like values.
bool is_allowed_style(std::string_view value) {
    if (!std::all_of(value.begin(), value.end(), is_style_byte)) return false;
    const std::string lower = format::ascii_lower(value);
    for (auto word : kStyleRefusedWords)
        if (lower.find(word) != std::string::npos) return false;
    return true;
}

// XML 1.0 allows no C0 control character but tab, line feed and carriage
// return, and neither U+FFFE nor U+FFFF (in UTF-8: EF BF BE and EF BF BF).
bool has_forbidden_character(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto u = static_cast<unsigned char>(text[at]);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return true;
        if (u == 0xEF && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[at + 2]) | 1) == 0xBF)
            return true;
    }
    return false;
}

// XML's name characters (NameStartChar and NameChar), the colon left out:
// with namespaces a colon only ever parts a prefix from a local name.
bool is_name_start(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool is_name_char(char32_t c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name without a colon (NCName).
bool is_ncname(std::string_view name) {
    std::size_t at = 0;
    bool first = true;
    while (at < name.size()) {
        // An ASCII byte is its own code point: answered without decoding.
        const auto byte = static_cast<unsigned char>(name[at]);
        const char32_t c = byte < 0x80 ? name[at++] : format::next_code_point(name, at);
        if (!(first ? is_name_start(c) : is_name_char(c))) return false;
        first = false;
    }
    return !first;
}

// A qualified name: a local name, or a prefix, a colon and a local name.
bool is_qname(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return is_ncname(name);
    return is_ncname(name.substr(0, colon)) && is_ncname(name.substr(colon + 1));
}

void append_escaped(std::string& out, std::string_view text) {
    std::size_t done = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char* entity = nullptr;
        switch (text[at]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            default:
                continue;
        }
        out.append(text, done, at - done);
        out += entity;
        done = at + 1;
    }
    out.append(text, done);
}

// XML's Char production: what a character reference may name. NUL, the other
// C0 controls, surrogates and U+FFFE/U+FFFF make the document not well-formed.
bool is_xml_char(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

constexpr std::array<std::pair<std::string_view, char>, 5> kXmlEntities = {{
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&amp;", '&'},
    {"&quot;", '"'},
    {"&apos;", '\''},
}};

enum class Reference : std::uint8_t { None, Resolved, Refused };

// The reference at the start of `text` ("&lt;", "&#65;", "&#x41;"), appended
// to `out` as its character. None when the "&" starts no reference XML
// knows: a bare ampersand, an entity no document declares, a reference
// without its ";". Refused when it names no XML character.
Reference append_reference(std::string& out, std::string_view text, std::size_t& length) {
    for (const auto& [entity, c] : kXmlEntities) {
        if (!text.starts_with(entity)) continue;
        out += c;
        length = entity.size();
        return Reference::Resolved;
    }
    if (!text.starts_with("&#")) return Reference::None;
    const bool hex = text.size() > 2 && text[2] == 'x';
    std::size_t at = hex ? 3 : 2;
    const std::size_t digits_from = at;
    std::uint32_t code = 0;
    for (; at < text.size() && text[at] != ';'; ++at) {
        const char c = text[at];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'))
            digit = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        else
            return Reference::None;
        // Past U+10FFFF every value is refused alike; stop growing before it wraps.
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (at == digits_from || at == text.size()) return Reference::None;
    if (!is_xml_char(code)) return Reference::Refused;
    format::append_utf8(out, code);
    length = at + 1;
    return Reference::Resolved;
}

// Text or an attribute value as the parser left it, references unresolved,
// with its references replaced by their characters; none when an "&" starts
// no well-formed reference or one names no XML character.
std::optional<std::string> resolve_references(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t done = 0;
    for (std::size_t at = raw.find('&'); at != std::string_view::npos; at = raw.find('&', at)) {
        out.append(raw, done, at - done);
        std::size_t length = 1;
        if (append_reference(out, raw.substr(at), length) != Reference::Resolved) return std::nullopt;
        at += length;
        done = at;
    }
    out.append(raw, done);
    return out;
}

// Appends the parsed text escaped; false when it is not well-formed
// character data: a reference that is not one or names no XML character,
// or "]]>", which only ever ends a CDATA section.
bool append_text(std::string& out, std::string_view raw) {
    if (raw.find("]]>") != std::string_view::npos) return false;
    if (raw.find('&') == std::string_view::npos) {
        append_escaped(out, raw);
        return true;
    }
    const auto text = resolve_references(raw);
    if (!text) return false;
    append_escaped(out, *text);
    return true;
}

bool is_namespace_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Element and attribute names are qualified names, and no attribute value
// holds a "<".
bool is_well_formed_tag(const pugi::xml_node& element) {
    if (!is_qname(element.name())) return false;
    for (const auto& attr : element.attributes()) {
        if (!is_qname(attr.name())) return false;
        if (std::string_view(attr.value()).find('<') != std::string_view::npos) return false;
    }
    return true;
}

// A comment may hold no "--" and may not end with "-" (which would make
// "--->").
bool is_well_formed_comment(std::string_view text) {
    return text.find("--") == std::string_view::npos && !text.ends_with('-');
}

// A processing instruction's target is a name without a colon, and "xml" in
// any case is reserved for the declaration.
bool is_well_formed_pi(std::string_view target) {
    return is_ncname(target) && format::ascii_lower(target) != "xml";
}

bool is_version_number(std::string_view v) {
    return v.size() > 2 && v.starts_with("1.") &&
           std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_encoding_name(std::string_view v) {
    if (v.empty() || !((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z'))) return false;
    return std::all_of(v.begin(), v.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// The XML declaration: "xml" in lower case, a version, then an encoding and
// a standalone flag, each optional, in that order and nothing else.
bool is_well_formed_declaration(const pugi::xml_node& declaration) {
    if (std::string_view(declaration.name()) != "xml") return false;
    auto attr = declaration.first_attribute();
    if (!attr || std::string_view(attr.name()) != "version" || !is_version_number(attr.value())) return false;
    attr = attr.next_attribute();
    if (attr && std::string_view(attr.name()) == "encoding") {
        if (!is_encoding_name(attr.value())) return false;
        attr = attr.next_attribute();
    }
    if (attr && std::string_view(attr.name()) == "standalone") {
        const std::string_view v = attr.value();
        if (v != "yes" && v != "no") return false;
        attr = attr.next_attribute();
    }
    return !attr;
}

// Namespaces in scope while walking the tree: per prefix ("" for the default
// namespace) the stack of URIs declared by the open elements. Most MathML
// declares nothing below its root, so an element without declarations costs
// one counter.
class NamespaceScope {
  public:
    // False when a declaration is malformed (a prefix bound to nothing, or
    // declared twice on one element).
    bool enter(const pugi::xml_node& element) {
        std::uint32_t declared = 0;
        const std::size_t depth = counts_.size();
        for (const auto& attr : element.attributes()) {
            const std::string_view name = attr.name();
            if (!is_namespace_declaration(name)) continue;
            std::string prefix(name == "xmlns" ? std::string_view() : name.substr(6));
            const std::string_view uri = attr.value();
            if (!prefix.empty() && uri.empty()) return false;
            // xml is bound for good to its own namespace, and xmlns to none;
            // no other name may take either namespace.
            if (prefix == "xmlns") return false;
            if (prefix == "xml") {
                if (uri != kXmlNamespace) return false;
                continue;
            }
            if (uri == kXmlNamespace || uri == kXmlnsNamespace) return false;
            auto& stack = bindings_[prefix];
            if (!stack.empty() && stack.back().depth == depth) return false;
            stack.push_back({std::string(uri), depth});
            declared_.push_back(std::move(prefix));
            ++declared;
        }
        counts_.push_back(declared);
        return true;
    }

    void leave() {
        for (std::uint32_t i = 0; i < counts_.back(); ++i) {
            bindings_[declared_.back()].pop_back();
            declared_.pop_back();
        }
        counts_.pop_back();
    }

    // The URI bound to the prefix; "" for no namespace; none for an unbound prefix.
    std::optional<std::string_view> lookup(std::string_view prefix) const {
        if (prefix == "xml") return kXmlNamespace;
        const auto it = bindings_.find(prefix);
        if (it == bindings_.end() || it->second.empty()) {
            if (prefix.empty()) return std::string_view();
            return std::nullopt;
        }
        return std::string_view(it->second.back().uri);
    }

  private:
    struct Binding {
        std::string uri;
        std::size_t depth;  // of the element that declared it
    };
    std::map<std::string, std::vector<Binding>, std::less<>> bindings_;
    std::vector<std::string> declared_;  // prefixes, in declaration order
    std::vector<std::uint32_t> counts_;  // declarations per open element
};

// The element's local name when it is an allowed MathML element, else none.
std::optional<std::string_view> allowed_element_name(const pugi::xml_node& element,
                                                     const NamespaceScope& scope) {
    const std::string_view qname = element.name();
    const std::size_t colon = qname.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (local.find(':') != std::string_view::npos) return std::nullopt;
    const auto uri = scope.lookup(prefix);
    if (!uri || (!uri->empty() && *uri != kMathmlNamespace)) return std::nullopt;
    if (!listed(kElements, local)) return std::nullopt;
    return local;
}

// The local name of an element that is well formed but outside the allow-list.
std::string_view element_local_name(const pugi::xml_node& element) {
    const std::string_view qname = element.name();
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Writes "<name attrs>" or refuses the formula, naming into `refused` (when
// given) the attribute outside the allow-list.
bool write_start_tag(std::string& out, const pugi::xml_node& element, std::string_view local,
                     std::string* refused) {
    auto refuse = [refused](std::string_view name) {
        if (refused) *refused = name;
        return false;
    };
    out += '<';
    out += local;
    std::uint64_t seen = 0;  // allowed attributes already written, by list index
    for (const auto& attr : element.attributes()) {
        const std::string_view name = attr.name();
        if (is_namespace_declaration(name)) continue;  // checked by NamespaceScope
        if (name.find(':') != std::string_view::npos) return false;
        const auto at = std::find(kAttributes.begin(), kAttributes.end(), name);
        if (at == kAttributes.end()) return refuse(name);
        const std::uint64_t bit = std::uint64_t{1} << (at - kAttributes.begin());
        if (seen & bit) return false;  // a repeated attribute is not well-formed XML
        seen |= bit;
        const std::string_view raw = attr.value();
        std::optional<std::string> resolved;
        if (raw.find('&') != std::string_view::npos) {
            resolved = resolve_references(raw);
            if (!resolved) return false;
        }
        const std::string_view value = resolved ? std::string_view(*resolved) : raw;
        if (name == "style" && !is_allowed_style(value)) return refuse(name);
        if (name == "linebreak" && !listed(kLineBreaks, value)) return refuse(name);
        if (name == "rowspacing" && !is_length_list(value)) return refuse(name);
        out += ' ';
        out += name;
        out += "=\"";
        append_escaped(out, value);
        out += '"';
    }
    out += '>';
    return true;
}

// The document's one element, when nothing but comments, processing
// instructions and white space stand beside it, and no document type
// declaration is present. An XML declaration may only open the text.
std::optional<pugi::xml_node> single_root(const pugi::xml_document& doc, std::string_view text) {
    std::optional<pugi::xml_node> root;
    for (const auto& node : doc.children()) {
        switch (node.type()) {
            case pugi::node_declaration:
                if (node != doc.first_child() || !text.starts_with("<?xml") ||
                    !is_well_formed_declaration(node))
                    return std::nullopt;
                break;
            case pugi::node_comment:
                if (!is_well_formed_comment(node.value())) return std::nullopt;
                break;
            case pugi::node_pi:
                if (!is_well_formed_pi(node.name())) return std::nullopt;
                break;
            case pugi::node_element:
                if (root) return std::nullopt;
                root = node;
                break;
            case pugi::node_pcdata:
                // Only XML's own white space may stand outside the root.
                if (std::string_view(node.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
                    return std::nullopt;
                break;
            case pugi::node_cdata:
            case pugi::node_doctype:
                return std::nullopt;
            default:
                break;
        }
    }
    return root;
}

// sanitize_mathml, naming into `refused` (when given) the element or the
// attribute that refused the formula.
std::optional<std::string> sanitize(std::string_view mathml, std::string* refused) {
    const bool ascii = std::all_of(mathml.begin(), mathml.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if ((!ascii && !format::is_valid_utf8(mathml)) || has_forbidden_character(mathml)) return std::nullopt;
    std::string text(mathml);
    if (text.find('&') != std::string::npos)
        for (const auto& [entity, reference] : kEntities)
            text = replace_all(std::move(text), entity, reference);

    pugi::xml_document doc;
    // parse_fragment keeps text outside the root, so that it can be refused.
    // References are resolved here rather than by the parser, which would
    // turn one naming NUL into the end of the text and one naming a
    // surrogate into bytes that are not UTF-8.
    // Comments, processing instructions and the declaration are kept so that
    // their own rules can be checked; none of them is written.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata |
                             pugi::parse_doctype | pugi::parse_fragment | pugi::parse_comments |
                             pugi::parse_pi | pugi::parse_declaration;
    if (!doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) return std::nullopt;
    const auto root = single_root(doc, text);
    if (!root) return std::nullopt;

    NamespaceScope scope;
    std::string out;
    out.reserve(text.size());
    std::vector<std::pair<pugi::xml_node, std::string_view>> open;  // element, local name

    auto enter = [&](const pugi::xml_node& element) {
        if (!is_well_formed_tag(element) || !scope.enter(element)) return false;
        const auto local = allowed_element_name(element, scope);
        if (!local) {
            if (refused) *refused = element_local_name(element);
            return false;
        }
        if (!write_start_tag(out, element, *local, refused)) return false;
        open.emplace_back(element, *local);
        return true;
    };

    if (!enter(*root) || open.back().second != "math") return std::nullopt;
    // The tree is walked with an explicit stack so that deep nesting cannot
    // exhaust the call stack.
    pugi::xml_node next = root->first_child();
    while (!open.empty()) {
        if (!next) {
            const auto [element, local] = open.back();
            open.pop_back();
            scope.leave();
            out += "</";
            out += local;
            out += '>';
            next = open.empty() ? pugi::xml_node() : element.next_sibling();
            continue;
        }
        const pugi::xml_node node = next;
        next = node.next_sibling();
        switch (node.type()) {
            case pugi::node_element:
                if (!enter(node)) return std::nullopt;
                next = node.first_child();
                break;
            case pugi::node_pcdata:
                if (!append_text(out, node.value())) return std::nullopt;
                break;
            case pugi::node_cdata:
                append_escaped(out, node.value());  // no references inside a CDATA section
                break;
            case pugi::node_comment:
                if (!is_well_formed_comment(node.value())) return std::nullopt;
                break;  // dropped
            case pugi::node_pi:
                if (!is_well_formed_pi(node.name())) return std::nullopt;
                break;  // dropped
            default:
                return std::nullopt;  // a document type or XML declaration inside the root
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> sanitize_mathml(std::string_view mathml) {
    return sanitize(mathml, nullptr);
}

std::optional<std::string> refused_mathml_name(std::string_view mathml) {
    std::string refused;
    if (sanitize(mathml, &refused) || refused.empty()) return std::nullopt;
    return refused;
}

}  // namespace kiv::math
