/*
 * Parses Markdown into a cmark tree and lists the raw HTML nodes of such a tree; the listed
 * pointers are borrowed and die with the document.
 */
#include "markdown_tree.hpp"

#include <cmark-gfm-core-extensions.h>

namespace kiv::convert::detail {

MarkdownTree parse_markdown(std::string_view markdown, int options) {
    // Runs once per process, on the first call, and must precede the lookup below, which finds
    // only registered extensions.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    (void)registered;
    MarkdownTree tree;
    tree.parser.reset(cmark_parser_new(options));
    // Attached before any text is fed, so that the whole input is parsed with it.
    if (cmark_syntax_extension* strike = cmark_find_syntax_extension("strikethrough"))
        cmark_parser_attach_syntax_extension(tree.parser.get(), strike);
    cmark_parser_feed(tree.parser.get(), markdown.data(), markdown.size());
    tree.document.reset(cmark_parser_finish(tree.parser.get()));
    return tree;
}

std::vector<cmark_node*> raw_html_nodes(cmark_node* document) {
    std::vector<cmark_node*> html;
    cmark_iter* iter = cmark_iter_new(document);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        // The iterator meets a node with children again on exit; taking entries alone lists no
        // node twice.
        if (ev != CMARK_EVENT_ENTER) continue;
        cmark_node* node = cmark_iter_get_node(iter);
        const auto type = cmark_node_get_type(node);
        if (type == CMARK_NODE_HTML_INLINE || type == CMARK_NODE_HTML_BLOCK) html.push_back(node);
    }
    cmark_iter_free(iter);
    return html;
}

}  // namespace kiv::convert::detail
