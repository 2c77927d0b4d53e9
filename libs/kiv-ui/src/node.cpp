/*
 * Makes the nodes and attributes a drawing consists of, and writes a finished tree as an HTML
 * string. Each node factory fills a fresh NodeData and hands it to a Node, and nothing here
 * changes the data after that. Attributes are plain values tagged with a kind; el() sorts keys out
 * of them, and the HTML writer picks its output by that kind. Empty texts and default nodes share
 * one object each instead of allocating.
 */
#include "kiv/ui/node.hpp"

namespace kiv::ui {

namespace {
// Built on the first call and kept from then on. The constructors below fall back to it, so p_
// points at a string even when the text is empty.
const std::shared_ptr<const std::string>& empty_string() {
    static const auto e = std::make_shared<const std::string>();
    return e;
}
const std::shared_ptr<const NodeData>& empty_node() {
    static const auto e = std::make_shared<const NodeData>();
    return e;
}
}  // namespace

SharedText::SharedText() : p_(empty_string()) {}
// The pointer is tested before it is read, so null and "" both end up as the shared empty string.
SharedText::SharedText(const char* s)
    : p_(s && *s ? std::make_shared<const std::string>(s) : empty_string()) {}
SharedText::SharedText(std::string s)
    : p_(s.empty() ? empty_string() : std::make_shared<const std::string>(std::move(s))) {}
SharedText::SharedText(std::string_view s)
    : p_(s.empty() ? empty_string() : std::make_shared<const std::string>(s)) {}

// For a<b the run starts at a; at the < the pending "a" goes out, then "&lt;", and the run
// restarts at b, which the append after the loop writes.
void append_escaped_html(std::string& out, std::string_view text) {
    // Runs without special characters are copied whole.
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* c = run; c != end; ++c) {
        const char* entity = nullptr;
        switch (*c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            case '\'': entity = "&#39;"; break;
            // This continues the for loop, not just the switch, so the code below runs only when
            // an entity was chosen.
            default: continue;
        }
        out.append(run, c);
        out += entity;
        run = c + 1;
    }
    out.append(run, end);
}

SafeMarkup SafeMarkup::escaped(std::string_view text) {
    std::string out;
    // A lower bound: every entity is longer than the character it replaces, so the string still
    // grows when something is escaped.
    out.reserve(text.size());
    append_escaped_html(out, text);
    return SafeMarkup(SharedText(std::move(out)));
}

SafeMarkup SafeMarkup::vouched(std::string markup, MarkupSource) {
    return SafeMarkup(SharedText(std::move(markup)));
}

Node::Node() : d_(empty_node()) {}
// A null or empty string gives a Text node with empty text, which differs in kind from what
// empty() returns.
Node::Node(const char* t) : Node(text(SharedText(t))) {}
Node::Node(std::string t) : Node(text(SharedText(std::move(t)))) {}
Node::Node(SharedText t) : Node(text(std::move(t))) {}

Node el(std::string tag, std::vector<Attr> attrs, Children children) {
    auto d = std::make_shared<NodeData>();
    d->kind = NodeKind::Element;
    d->tag = std::move(tag);
    for (auto& a : attrs) {
        // A key moves to the node itself and stays out of attrs, so the HTML never shows it. With
        // several keys the last one wins.
        if (a.kind == Attr::Kind::Key) {
            d->key = a.text;
            d->keyed = true;
        } else {
            d->attrs.push_back(std::move(a));
        }
    }
    d->children = std::move(children);
    return Node(std::move(d));
}

Node el(std::string tag, Attrs attrs, Children children) {
    return el(std::move(tag), std::vector<Attr>(attrs), std::move(children));
}

Node text(SharedText t) {
    auto d = std::make_shared<NodeData>();
    d->kind = NodeKind::Text;
    d->text = std::move(t);
    return Node(std::move(d));
}

Node fragment(Children children) {
    auto d = std::make_shared<NodeData>();
    d->kind = NodeKind::Fragment;
    d->children = std::move(children);
    return Node(std::move(d));
}

Node keyed_fragment(SharedText key, Children children) {
    auto d = std::make_shared<NodeData>();
    d->kind = NodeKind::Fragment;
    d->key = std::move(key);
    // Set apart from the key's text, so that an empty key still counts as a key.
    d->keyed = true;
    d->children = std::move(children);
    return Node(std::move(d));
}

Node empty() { return Node(); }

namespace detail {
Node make_component(std::shared_ptr<const ComponentBase> c, SharedText key, bool keyed) {
    auto d = std::make_shared<NodeData>();
    d->kind = NodeKind::Component;
    d->component = std::move(c);
    d->key = std::move(key);
    d->keyed = keyed;
    return Node(std::move(d));
}

namespace {
// The function's address serves as the component's type. There are no arguments to compare, so two
// components are equal exactly when they hold the same function.
struct PlainComponent final : ComponentBase {
    Node (*fn)();
    explicit PlainComponent(Node (*f)()) : fn(f) {}
    const void* type() const override { return reinterpret_cast<const void*>(fn); }
    bool equal(const ComponentBase& other) const override { return other.type() == type(); }
    Node render() const override { return fn(); }
};
}  // namespace
}  // namespace detail

Node component(Node (*fn)()) {
    return detail::make_component(std::make_shared<detail::PlainComponent>(fn), {}, false);
}

Attr attr(std::string name, SharedText value) {
    Attr a;
    a.name = std::move(name);
    a.text = std::move(value);
    return a;
}
Attr class_(SharedText v) { return attr("class", std::move(v)); }
Attr id(SharedText v) { return attr("id", std::move(v)); }
Attr style(SharedText v) { return attr("style", std::move(v)); }
Attr type(SharedText v) { return attr("type", std::move(v)); }
Attr name(SharedText v) { return attr("name", std::move(v)); }
Attr href(SharedText v) { return attr("href", std::move(v)); }
Attr src(SharedText v) { return attr("src", std::move(v)); }
Attr alt(SharedText v) { return attr("alt", std::move(v)); }
Attr title(SharedText v) { return attr("title", std::move(v)); }
Attr for_(SharedText v) { return attr("for", std::move(v)); }
Attr role(SharedText v) { return attr("role", std::move(v)); }
Attr aria(std::string_view what, SharedText v) {
    return attr("aria-" + std::string(what), std::move(v));
}
Attr data(std::string_view what, SharedText v) {
    return attr("data-" + std::string(what), std::move(v));
}

Attr key(SharedText v) {
    Attr a;
    a.kind = Attr::Kind::Key;
    a.text = std::move(v);
    return a;
}

// The writer emits this text unescaped, which is why the parameter is SafeMarkup and not a plain
// text.
Attr inner_html(const SafeMarkup& m) {
    Attr a;
    a.kind = Attr::Kind::InnerHtml;
    a.text = m.markup();
    return a;
}

namespace {
Attr property(PropName prop, const char* name) {
    Attr a;
    a.kind = Attr::Kind::Property;
    a.prop = prop;
    a.name = name;
    return a;
}
}  // namespace

Attr value(SharedText v) {
    Attr a = property(PropName::Value, "value");
    a.text = std::move(v);
    return a;
}
// The flag decides presence in HTML: true writes a bare checked, false writes nothing.
Attr checked(bool on) {
    Attr a = property(PropName::Checked, "checked");
    a.flag = on;
    return a;
}
Attr selected(bool on) {
    Attr a = property(PropName::Selected, "selected");
    a.flag = on;
    return a;
}

Attr on(std::string type, Handler h) {
    Attr a;
    a.kind = Attr::Kind::Handler;
    a.name = std::move(type);
    a.handler = std::move(h);
    return a;
}
Attr on(std::string type, std::function<void()> h) {
    // Naming Handler here selects the overload above; the wrapper drops the event.
    return on(std::move(type), Handler([h = std::move(h)](const Event&) { h(); }));
}

std::vector<Attr> drag_source(SharedText type, SharedText data, SharedText effect) {
    // In HTML draggable takes the word "true"; its bare presence would not switch dragging on.
    return {attr("draggable", "true"), attr("data-kiv-drag-type", std::move(type)),
            attr("data-kiv-drag-data", std::move(data)),
            attr("data-kiv-drag-effect", std::move(effect))};
}
Attr drop_target(SharedText type, SharedText effect) {
    // The effect rides in the same attribute: "type effect".
    return attr("data-kiv-drop", SharedText(type.str() + " " + effect.str()));
}

namespace {
bool is_void_tag(std::string_view t) {
    return t == "input" || t == "img" || t == "br" || t == "hr" || t == "meta" || t == "link";
}
void write_html(std::string& out, const Node& n) {
    const NodeData& d = n.data();
    switch (d.kind) {
        case NodeKind::Empty: return;
        case NodeKind::Text: append_escaped_html(out, d.text.view()); return;
        case NodeKind::Fragment:
            for (const auto& c : d.children) write_html(out, c);
            return;
        // Renders straight from the component, without a mounted instance. The temporary node
        // lives until the nested call returns, so the references taken inside it stay valid.
        case NodeKind::Component: write_html(out, d.component->render()); return;
        case NodeKind::Element: break;
    }
    out += '<';
    out += d.tag;
    const SharedText* inner = nullptr;
    for (const auto& a : d.attrs) {
        // Value carries text, so it is written like an ordinary attribute; the other properties go
        // by their flag below. Handlers match no branch and leave no trace.
        if (a.kind == Attr::Kind::Attribute ||
            (a.kind == Attr::Kind::Property && a.prop == PropName::Value)) {
            out += ' ';
            out += a.name;
            out += "=\"";
            append_escaped_html(out, a.text.view());
            out += '"';
        } else if (a.kind == Attr::Kind::Property && a.flag) {
            out += ' ';
            out += a.name;
        } else if (a.kind == Attr::Kind::InnerHtml) {
            // Held back until the start tag is closed, since attributes may still follow. A later
            // one replaces an earlier one.
            inner = &a.text;
        }
    }
    out += '>';
    // Void elements have neither content nor an end tag, so children and inner markup are not
    // written for them.
    if (is_void_tag(d.tag)) return;
    if (inner) out += inner->view();
    // style elements hold CSS, not markup: our own static texts.
    if (d.tag == "style") {
        // HTML parsers do not decode entities inside style: an escaped "a > b" would reach the CSS
        // as "a &gt; b" and break the selector. Only direct Text children are written.
        for (const auto& c : d.children)
            if (c.kind() == NodeKind::Text) out += c.data().text.view();
    } else {
        for (const auto& c : d.children) write_html(out, c);
    }
    out += "</";
    out += d.tag;
    out += '>';
}
}  // namespace

std::string to_html(const Node& root) {
    std::string out;
    write_html(out, root);
    return out;
}

}  // namespace kiv::ui
