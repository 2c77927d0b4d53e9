/*
 * Turns the Markdown of a paper into HTML, with its formulas between TeX delimiters. Formulas are
 * cut out before the Markdown is parsed and a numbered marker is left for each, so that the parser
 * can't read an underscore or a star of a formula as emphasis. Once the HTML is rendered, each
 * marker gives way to the escaped formula of its number.
 */
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kiv/convert/export.hpp"
#include "kiv/format/text.hpp"
#include "kiv/math/split.hpp"
#include "markdown_tree.hpp"
#include "util.hpp"

namespace kiv::convert {

using namespace detail;

namespace {

// Both markers are private-use characters, which Markdown gives no meaning, so they come through
// the rendering unchanged. The first formula travels as U+E000, "0", U+E001.
constexpr std::string_view kOpenMarker = "\uE000";
constexpr std::string_view kCloseMarker = "\uE001";

struct Formula {
    std::string latex;
    bool display = false;
};

// Raw HTML in a paper's Markdown is shown as text, never passed on as markup.
void html_nodes_to_text(cmark_node* document) {
    for (cmark_node* node : raw_html_nodes(document)) {
        const char* literal = cmark_node_get_literal(node);
        std::string text = literal ? literal : "";
        cmark_node* replacement;
        // A block needs a block in its place, so its text goes into a new paragraph, without the
        // line end of the literal. Inline HTML becomes a bare text node. The renderer then escapes
        // either one.
        if (cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK) {
            text.resize(format::trim_end(text).size());
            replacement = cmark_node_new(CMARK_NODE_PARAGRAPH);
            cmark_node* inner = cmark_node_new(CMARK_NODE_TEXT);
            cmark_node_set_literal(inner, text.c_str());
            cmark_node_append_child(replacement, inner);
        } else {
            replacement = cmark_node_new(CMARK_NODE_TEXT);
            cmark_node_set_literal(replacement, text.c_str());
        }
        cmark_node_replace(node, replacement);
        // Replacing a node unlinks it without freeing it, so it is freed here, after its literal
        // was copied.
        cmark_node_free(node);
    }
}

std::string render_commonmark(std::string_view markdown) {
    const MarkdownTree tree = parse_markdown(markdown);
    html_nodes_to_text(tree.document.get());
    // The renderer needs the parser's extensions to write their nodes. It returns a buffer that
    // the caller must free.
    char* html = cmark_render_html(tree.document.get(), CMARK_OPT_DEFAULT,
                                   cmark_parser_get_syntax_extensions(tree.parser.get()));
    std::string out = html ? html : "";
    std::free(html);
    return out;
}

}  // namespace

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// The formulas are stored in marker order, so a marker's number is an index into them: "a", an
// inline formula x and "b" render as a, \(x\), b.
std::string markdown_to_export_html(std::string_view markdown) {
    const math::SplitMath split = math::split_math(markdown);
    std::string text;
    std::vector<Formula> formulas;
    for (const math::MathSegment& segment : split.segments) {
        if (segment.kind == math::MathSegment::Kind::Plain) {
            text.append(segment.text);
            continue;
        }
        text.append(kOpenMarker);
        text += std::to_string(formulas.size());
        text.append(kCloseMarker);
        formulas.push_back({std::string(segment.text), segment.display});
    }
    std::string html = render_commonmark(text);
    html.resize(format::trim_end(html).size());
    if (formulas.empty()) return html;

    std::string out;
    out.reserve(html.size());
    const std::string_view h = html;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = h.find(kOpenMarker, pos);
        if (open == std::string_view::npos) {
            out.append(h.substr(pos));
            break;
        }
        out.append(h.substr(pos, open - pos));
        const std::size_t body = open + kOpenMarker.size();
        const std::size_t close = h.find(kCloseMarker, body);
        if (close == std::string_view::npos) {
            out.append(h.substr(body));
            break;
        }
        const std::string_view number = h.substr(body, close - body);
        const auto index = parse_u32(number);
        if (index && *index < formulas.size()) {
            const Formula& f = formulas[*index];
            out += f.display ? "\\[" : "\\(";
            out += escape_xml(format::trim(f.latex));
            out += f.display ? "\\]" : "\\)";
        } else {
            // A number that names no formula stays as text, without its markers.
            out.append(number);
        }
        pos = close + kCloseMarker.size();
    }
    return out;
}

std::string markdown_inline_html(std::string_view markdown) {
    std::string html = markdown_to_export_html(markdown);
    // The two tags take 3 and 4 characters: "<p>ab</p>" has 9, so 2 are kept from position 3.
    if (html.size() >= 7 && html.starts_with("<p>") && html.ends_with("</p>")) return html.substr(3, html.size() - 7);
    return html;
}

}  // namespace kiv::convert
