#pragma once
// A paper's Markdown parsed as the programs render it: CommonMark with the
// strikethrough extension.
#include <cmark-gfm.h>

#include <memory>
#include <string_view>
#include <vector>

namespace kiv::convert::detail {

struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};

struct MarkdownTree {
    std::unique_ptr<cmark_parser, ParserDeleter> parser;
    std::unique_ptr<cmark_node, NodeDeleter> document;
};

// `options` are cmark's (CMARK_OPT_SOURCEPOS to learn where each node starts).
MarkdownTree parse_markdown(std::string_view markdown, int options = CMARK_OPT_DEFAULT);

// The raw HTML nodes (inline and block) of a document, in document order.
std::vector<cmark_node*> raw_html_nodes(cmark_node* document);

}  // namespace kiv::convert::detail
