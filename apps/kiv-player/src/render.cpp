/*
 * Turns Markdown into HTML strings with cmark-gfm and puts prepared MathML in place of formulas.
 * The text is parsed to a tree, make_safe rewrites that tree, and then the HTML is written with
 * the writer's own filter off, so the rewriting must come between the parse and the writing.
 * Formulas go around the parser: render_rich swaps them for marks before the parse and swaps the
 * marks for HTML after it, so that Markdown never reads signs such as _ or * in a formula. Whether
 * render_rich receives interface texts decides between block output, with labelled code figures,
 * and inline output without its outer paragraph.
 */
#include "kiv/player/render.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "kiv/format/text.hpp"
#include "kiv/math/split.hpp"

namespace kiv::player {

namespace {

// Three-byte UTF-8 characters to which Markdown gives no meaning: the parser passes them on as
// ordinary text.
constexpr std::string_view kOpenMark = "\xEE\x80\x80";   // U+E000
constexpr std::string_view kCloseMark = "\xEE\x80\x81";  // U+E001

bool allowed_link(std::string_view url) {
    const std::string lower = format::ascii_lower(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

// Freeing the root also frees its descendants, so one owner is enough for a whole tree.
struct NodeFree {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct ParserFree {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};

// Moves the children of `node` before it and drops it: a link or an image
// that may not stay keeps its text.
void unwrap(cmark_node* node) {
    while (cmark_node* child = cmark_node_first_child(node)) cmark_node_insert_before(node, child);
    // By now the loop has moved the children out. Freed earlier, the node would take them along
    // and their text would be lost.
    cmark_node_free(node);  // unlinks it
}

// Shows raw HTML as its source: the writer escapes text nodes, so <b> comes out as &lt;b&gt;. The
// new node takes the place of `html`, which is freed and must not be used afterwards.
void as_text(cmark_node* html, bool block) {
    // Copied, since the literal belongs to a node that is freed below; a null literal counts as
    // empty.
    std::string literal = cmark_node_get_literal(html) ? cmark_node_get_literal(html) : "";
    cmark_node* text = cmark_node_new(CMARK_NODE_TEXT);
    // A text node is inline and cannot stand among blocks, hence the paragraph around it. The line
    // ends that close an HTML block are cut so that the paragraph does not end with them.
    if (block) {
        while (!literal.empty() && (literal.back() == '\n' || literal.back() == '\r')) literal.pop_back();
        cmark_node_set_literal(text, literal.c_str());
        cmark_node* para = cmark_node_new(CMARK_NODE_PARAGRAPH);
        cmark_node_append_child(para, text);
        cmark_node_replace(html, para);
    } else {
        cmark_node_set_literal(text, literal.c_str());
        cmark_node_replace(html, text);
    }
    // cmark_node_replace unlinks the old node but does not free it.
    cmark_node_free(html);
}

// Puts `code` in a block drawn as `open` ... `close` around it.
void wrap_block(cmark_node* code, const std::string& open, const char* close) {
    // The writer copies the enter and exit strings of a custom block unescaped, so `open` must be
    // finished HTML with its attribute values already escaped.
    cmark_node* wrapper = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
    cmark_node_set_on_enter(wrapper, open.c_str());
    cmark_node_set_on_exit(wrapper, close);
    // The wrapper goes in first, while the code block still marks the place in the tree.
    cmark_node_insert_before(code, wrapper);
    cmark_node_append_child(wrapper, code);  // unlinks it first
}

// Everything the tree may not render as it stands, changed after the walk
// (the iterator must not see its tree change under it). `code_open`, when not
// empty, opens the figure each code block is drawn in.
void make_safe(cmark_node* doc, const MediaMap* media, const std::string& code_open) {
    // Nodes are sorted by kind during the walk and edited by kind afterwards. An edit frees no
    // node but the one it was called for, so the other lists stay valid even when, say, a refused
    // image sits inside a refused link.
    std::vector<cmark_node*> html_blocks, html_inlines, bad_links, bad_images, code_blocks;
    std::vector<std::pair<cmark_node*, const ui::SharedText*>> images;
    cmark_iter* it = cmark_iter_new(doc);
    for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
        // A node with children is met again on the way out; taking the enter event alone lists it
        // once.
        if (ev != CMARK_EVENT_ENTER) continue;
        cmark_node* n = cmark_iter_get_node(it);
        switch (cmark_node_get_type(n)) {
            case CMARK_NODE_HTML_BLOCK:
                html_blocks.push_back(n);
                break;
            case CMARK_NODE_HTML_INLINE:
                html_inlines.push_back(n);
                break;
            case CMARK_NODE_CODE_BLOCK:
                code_blocks.push_back(n);
                break;
            case CMARK_NODE_LINK: {
                const char* url = cmark_node_get_url(n);
                if (!url || !allowed_link(url)) bad_links.push_back(n);
                break;
            }
            // An image stays if its address, as written in the Markdown, is a key of `media`; its
            // address is then replaced by the mapped one. Other images, web addresses included,
            // are reduced to their alternative text, and so are all images when `media` is null.
            case CMARK_NODE_IMAGE: {
                const char* url = cmark_node_get_url(n);
                const auto found =
                    media && url ? media->find(std::string_view(url)) : MediaMap::const_iterator();
                // The pointers are tested first because `found` is otherwise a default iterator,
                // which may not be compared with one of the map.
                if (media && url && found != media->end())
                    images.emplace_back(n, &found->second);
                else
                    bad_images.push_back(n);
                break;
            }
            default:
                break;
        }
    }
    cmark_iter_free(it);
    for (cmark_node* n : html_blocks) as_text(n, true);
    for (cmark_node* n : html_inlines) as_text(n, false);
    for (auto& [n, address] : images) cmark_node_set_url(n, address->c_str());
    for (cmark_node* n : bad_images) unwrap(n);
    for (cmark_node* n : bad_links) unwrap(n);
    if (!code_open.empty())
        for (cmark_node* n : code_blocks) wrap_block(n, code_open, "</figure>");
}

// Takes off the paragraph tags that the parser puts around a lone line of text. The 7 is the
// length of both tags, 3 + 4: "<p>a</p>" has 8 bytes and leaves substr(3, 1), "a". The trim comes
// first because the writer ends a paragraph with a newline, which would hide the closing tag.
std::string trim_paragraph(std::string html) {
    const std::string_view t = format::trim(html);
    if (t.size() >= 7 && t.starts_with("<p>") && t.ends_with("</p>"))
        return std::string(t.substr(3, t.size() - 7));
    return std::string(t);
}

// Escapes quotes too: for a formula's source met inside a tag.
std::string escape_attribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Going byte by byte does not harm UTF-8: the bytes of a longer character match none of
        // the escaped signs and are copied as they are.
        if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&#39;";
        else
            out += escape_html(std::string_view(&c, 1));
    }
    return out;
}

// A paper's own text may already hold the private-use marks (or a numeric
// character reference that the parser turns into them): its placeholders then
// carry a random word that the text cannot foresee.
std::string placeholder_word(std::string_view text) {
    // In the usual case the word is empty and a mark is just its number between the two
    // private-use characters.
    if (text.find(kOpenMark) == std::string_view::npos && text.find(kCloseMark) == std::string_view::npos &&
        text.find("&#") == std::string_view::npos)
        return {};
    // The generator is seeded once and shared by all calls; without the lock two threads could
    // change its state at the same time.
    static std::mutex m;
    static std::mt19937_64 gen{std::random_device{}()};
    std::lock_guard lock(m);
    std::string word;
    for (int i = 0; i < 16; ++i) word += static_cast<char>('a' + gen() % 26);
    return word;
}

// Looks back from `at` for the nearest brackets: if '<' is nearer than '>', a tag is still open.
// For a mark in <a title="MARK"> the answer is true, for one in <p>MARK it is false. This relies
// on the writer escaping both brackets in text and in attribute values.
bool inside_tag(const std::string& html, std::size_t at) {
    const std::size_t open = html.rfind('<', at);
    if (open == std::string::npos) return false;
    const std::size_t close = html.rfind('>', at);
    return close == std::string::npos || close < open;
}

// A block place is given the interface texts (`texts`), an inline one not.
std::string render_rich(std::string_view text, const math::FormulaMap& formulas, const MediaMap* media,
                        const PlayerTexts* texts, FormulaSpeech speech) {
    const auto convert = [&](std::string_view md) {
        return texts ? markdown_to_html(md, media, (*texts)[TEXT_CODE_BLOCK]) : render_inline(md, media);
    };
    const math::SplitMath split = math::split_math(text);
    if (!math::has_math(split.segments)) return convert(text);
    const std::string word = placeholder_word(text);
    std::string md;
    // `mark` is what to look for in the HTML, `html` what replaces it in running text, `source`
    // what replaces it inside a tag.
    struct Formula {
        std::string mark, html, source;
    };
    std::vector<Formula> found;
    for (const math::MathSegment& s : split.segments) {
        if (s.kind == math::MathSegment::Kind::Plain) {
            md += s.text;
            continue;
        }
        Formula f;
        // The number is the formula's index in `found`. The closing character keeps the mark of
        // formula 1 from matching the start of the mark of formula 12.
        f.mark = std::string(kOpenMark) + word + std::to_string(found.size()) + std::string(kCloseMark);
        const std::string_view delim = s.display ? "$$" : "$";
        f.source = std::string(delim) + std::string(s.text) + std::string(delim);
        if (auto mathml = math::lookup_formula(formulas, s.text, s.display)) {
            // Here a screen reader gets the formula's source from the hidden span, and the MathML
            // is kept from it so that the formula is not read twice.
            if (speech == FormulaSpeech::Source)
                f.html = "<span class=\"formula\"><span class=\"sr-only\">" + escape_html(s.text) +
                         "</span><span aria-hidden=\"true\">" + std::string(*mathml) + "</span></span>";
            else if (s.display && texts)
                // The wrapper, not the sanitised MathML, is what scrolls a
                // wide formula: the keyboard reaches it there.
                f.html = "<span class=\"formula-block\" role=\"group\" tabindex=\"0\" aria-label=\"" +
                         escape_attribute((*texts)[TEXT_FORMULA]) + "\">" + std::string(*mathml) + "</span>";
            else
                f.html = std::string(*mathml);
        } else
            f.html = "<code class=\"formula-source\">" + escape_html(f.source) + "</code>";
        md += f.mark;
        found.push_back(std::move(f));
    }
    std::string html = convert(md);
    for (const Formula& f : found) {
        // Marks are looked up afresh for each formula because earlier replacements change the
        // length of the HTML. A mark can be gone, for instance with the title of a link that
        // make_safe unwrapped; its formula is then left out.
        const std::size_t at = html.find(f.mark);
        if (at == std::string::npos) continue;
        // In an attribute (a link's title, an image's alternative text) the
        // formula can only be its source, quotes escaped.
        html.replace(at, f.mark.size(), inside_tag(html, at) ? escape_attribute(f.source) : f.html);
    }
    return html;
}

}  // namespace

std::string markdown_to_html(std::string_view text, const MediaMap* media, std::string_view code_name) {
    static std::once_flag registered;
    // Must run before the lookup by name below, which finds registered extensions only; once per
    // process is enough, whichever thread comes first.
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (cmark_syntax_extension* strike = cmark_find_syntax_extension("strikethrough"))
        cmark_parser_attach_syntax_extension(parser.get(), strike);
    cmark_parser_feed(parser.get(), text.data(), text.size());
    std::unique_ptr<cmark_node, NodeFree> doc(cmark_parser_finish(parser.get()));
    make_safe(doc.get(), media,
              code_name.empty() ? std::string()
                                : "<figure class=\"code fenced\" tabindex=\"0\" aria-label=\"" +
                                      escape_attribute(code_name) + "\">");
    // What is left is text, allowed links and our own media addresses; the
    // writer's own filter would only refuse some image types of them.
    char* out = cmark_render_html(doc.get(), CMARK_OPT_DEFAULT | CMARK_OPT_UNSAFE,
                                  cmark_parser_get_syntax_extensions(parser.get()));
    std::string html(out ? out : "");
    // The writer's buffer comes from cmark's allocator and goes back to it, once its content has
    // been copied.
    cmark_get_default_mem_allocator()->free(out);
    return html;
}

std::string render_inline(std::string_view text, const MediaMap* media) {
    return trim_paragraph(markdown_to_html(text, media));
}

// Quotes stay as they are, which suits text between tags; for attribute values there is
// escape_attribute.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string render_rich_text(std::string_view text, const math::FormulaMap& formulas,
                             const PlayerTexts& texts, const MediaMap* media) {
    return render_rich(text, formulas, media, &texts, FormulaSpeech::MathMl);
}

std::string render_rich_inline(std::string_view text, const math::FormulaMap& formulas, const MediaMap* media,
                               FormulaSpeech speech) {
    return render_rich(text, formulas, media, nullptr, speech);
}

ui::SafeMarkup rich_text(std::string_view text, const math::FormulaMap& formulas, const PlayerTexts& texts,
                         const MediaMap* media) {
    return ui::SafeMarkup::vouched(render_rich_text(text, formulas, texts, media),
                                   ui::MarkupSource::RenderedMarkdown);
}

ui::SafeMarkup rich_inline(std::string_view text, const math::FormulaMap& formulas, const MediaMap* media) {
    return ui::SafeMarkup::vouched(render_rich_inline(text, formulas, media, FormulaSpeech::MathMl),
                                   ui::MarkupSource::RenderedMarkdown);
}

}  // namespace kiv::player
