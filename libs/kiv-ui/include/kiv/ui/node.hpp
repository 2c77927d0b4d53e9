#pragma once
// The element tree a component draws: small immutable values shared by
// pointer, so that a drawing that did not change a value costs one pointer
// comparison to diff, however large the value (a data address of megabytes).
#include <cstdint>
#include <functional>
#include <concepts>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::ui {

// An immutable text shared between drawings. Equality compares the pointer
// first and the bytes only when the pointers differ.
class SharedText {
public:
    SharedText();
    SharedText(const char* s);  // NOLINT: texts are written inline in trees
    SharedText(std::string s);  // NOLINT
    SharedText(std::string_view s);  // NOLINT

    const std::string& str() const { return *p_; }
    std::string_view view() const { return *p_; }
    const char* c_str() const { return p_->c_str(); }
    bool empty() const { return p_->empty(); }
    bool same_object(const SharedText& o) const { return p_ == o.p_; }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.p_ == b.p_ || *a.p_ == *b.p_;
    }

private:
    std::shared_ptr<const std::string> p_;
};

// Markup that our own code has made safe; the only thing an element's inner
// HTML accepts. Everything read from a file, a bank, a copy or the clipboard
// goes through one of the producers named by `MarkupSource`.
enum class MarkupSource : std::uint8_t {
    SanitisedMathml,   // passed the MathML sanitiser
    RenderedMarkdown,  // raw HTML shown as text, only http/https/mailto links
    EscapedTokens,     // highlighted code runs with every text escaped
    OwnMarkup,         // fixed markup written in the program's source
};

class SafeMarkup {
public:
    // Escapes `text` (& < > " ') into markup showing exactly that text.
    static SafeMarkup escaped(std::string_view text);
    // Takes markup that a producer of `source` made; the caller vouches.
    static SafeMarkup vouched(std::string markup, MarkupSource source);

    const SharedText& markup() const { return markup_; }
    friend bool operator==(const SafeMarkup&, const SafeMarkup&) = default;

private:
    explicit SafeMarkup(SharedText m) : markup_(std::move(m)) {}
    SharedText markup_;
};

// Escapes text for an HTML text node or a quoted attribute value.
void append_escaped_html(std::string& out, std::string_view text);

using NodeId = std::uint32_t;

struct FileData {
    std::string name;
    std::string type;
    std::vector<std::uint8_t> bytes;
};

// What the page reported with an event. Fields that do not apply to the
// event's type keep their empty values.
struct Event {
    std::string type;      // "click", "input", "change", "submit", "focus", "keydown",
                           // "dragstart", "dragover", "dragend", "drop"
    NodeId target = 0;     // node whose handler runs
    std::string value;     // text fields, selects: the control's value
    bool checked = false;  // check boxes and radios: the state after the click
    // File inputs and drops. The event lives only for its handler, which may
    // take the bytes instead of copying them (a picked file can be large).
    mutable std::vector<FileData> files;
    std::string key;       // keydown: the page's key name
    bool ctrl = false, shift = false, alt = false, meta = false;
    std::string drag_data;  // drop: the data of the type the target accepts
};

using Handler = std::function<void(const Event&)>;

enum class PropName : std::uint8_t { Value, Checked, Selected };

// One entry of an element's attribute list: an attribute, the key, a
// controlled property, an event handler or the inner markup.
struct Attr {
    enum class Kind : std::uint8_t { Attribute, Key, Property, Handler, InnerHtml };
    Kind kind = Kind::Attribute;
    std::string name;   // attribute name or event type
    SharedText text;    // attribute value, key, text property, markup
    PropName prop = PropName::Value;
    bool flag = false;  // checked / selected
    ui::Handler handler;
};

class Node;
struct NodeData;

// A component's props and its drawing function, compared as one value.
struct ComponentBase {
    virtual ~ComponentBase() = default;
    virtual const void* type() const = 0;  // the drawing function
    virtual bool equal(const ComponentBase& other) const = 0;
    virtual Node render() const = 0;
};

enum class NodeKind : std::uint8_t { Empty, Element, Text, Component, Fragment };

struct NodeData {
    NodeKind kind = NodeKind::Empty;
    std::string tag;  // elements
    SharedText key;   // empty: matched by position
    bool keyed = false;
    SharedText text;  // text nodes
    std::vector<Attr> attrs;
    std::vector<Node> children;
    std::shared_ptr<const ComponentBase> component;
};

// A node of the tree. Copying shares the node; equality is identity.
class Node {
public:
    Node();
    Node(const char* text);         // NOLINT: text children written inline
    Node(std::string text);         // NOLINT
    Node(SharedText text);          // NOLINT
    explicit Node(std::shared_ptr<const NodeData> d) : d_(std::move(d)) {}

    const NodeData& data() const { return *d_; }
    NodeKind kind() const { return d_->kind; }
    friend bool operator==(const Node& a, const Node& b) { return a.d_ == b.d_; }

private:
    std::shared_ptr<const NodeData> d_;
};

using Attrs = std::initializer_list<Attr>;
using Children = std::vector<Node>;

// Elements and leaves.
Node el(std::string tag, Attrs attrs = {}, Children children = {});
Node el(std::string tag, std::vector<Attr> attrs, Children children);
Node text(SharedText t);
Node fragment(Children children);
Node keyed_fragment(SharedText key, Children children);
Node empty();

// Components: a drawing function of its props, redrawn only when the props
// differ from the last drawing's or a signal it read has changed.
template <class P>
    requires std::equality_comparable<P>
Node component(Node (*fn)(const P&), P props);
template <class P>
    requires std::equality_comparable<P>
Node keyed_component(SharedText key, Node (*fn)(const P&), P props);
Node component(Node (*fn)());

// A callback prop: equal only to a copy of itself, so a component given a
// fresh lambda at each drawing is drawn again. `use_callback` keeps one.
template <class... A>
class Callback {
public:
    Callback() = default;
    template <class F>
        requires std::invocable<F&, A...>
    Callback(F f)  // NOLINT: lambdas convert
        : f_(std::make_shared<const std::function<void(A...)>>(std::move(f))) {}
    void operator()(A... a) const {
        if (f_) (*f_)(a...);
    }
    explicit operator bool() const { return f_ != nullptr; }
    friend bool operator==(const Callback& x, const Callback& y) { return x.f_ == y.f_; }

private:
    std::shared_ptr<const std::function<void(A...)>> f_;
};

// Attribute helpers.
Attr attr(std::string name, SharedText value);
Attr class_(SharedText value);
Attr id(SharedText value);
Attr style(SharedText value);
Attr type(SharedText value);
Attr name(SharedText value);
Attr href(SharedText value);
Attr src(SharedText value);
Attr alt(SharedText value);
Attr title(SharedText value);
Attr for_(SharedText value);
Attr role(SharedText value);
Attr aria(std::string_view what, SharedText value);  // aria-<what>
Attr data(std::string_view what, SharedText value);  // data-<what>
Attr key(SharedText value);
Attr inner_html(const SafeMarkup& markup);

// Controlled properties: the runtime re-asserts them after every event.
Attr value(SharedText v);
Attr checked(bool on);
Attr selected(bool on);

// Events. A handler is found by its node and its event type.
Attr on(std::string type, Handler h);
Attr on(std::string type, std::function<void()> h);
inline Attr on_click(Handler h) { return on("click", std::move(h)); }
inline Attr on_click(std::function<void()> h) { return on("click", std::move(h)); }
inline Attr on_input(Handler h) { return on("input", std::move(h)); }
inline Attr on_change(Handler h) { return on("change", std::move(h)); }
inline Attr on_submit(Handler h) { return on("submit", std::move(h)); }
inline Attr on_submit(std::function<void()> h) { return on("submit", std::move(h)); }
inline Attr on_focus(Handler h) { return on("focus", std::move(h)); }
inline Attr on_keydown(Handler h) { return on("keydown", std::move(h)); }
inline Attr on_drop(Handler h) { return on("drop", std::move(h)); }
inline Attr on_dragstart(Handler h) { return on("dragstart", std::move(h)); }
inline Attr on_dragend(Handler h) { return on("dragend", std::move(h)); }

// Decisions the page takes synchronously, declared in the tree. A drag
// source offers `data` under the data type `type` with the allowed effect
// ("move", "copy", "link"); a drop target accepts drags carrying `type`
// (its dragover and drop then have the default prevented).
std::vector<Attr> drag_source(SharedText type, SharedText data, SharedText effect = "move");
Attr drop_target(SharedText type, SharedText effect = "move");

// Common tags.
#define KIV_UI_TAG(fn, tag)                                                        \
    inline Node fn(Attrs attrs = {}, Children children = {}) {                    \
        return el(tag, attrs, std::move(children));                               \
    }
KIV_UI_TAG(div, "div")
KIV_UI_TAG(span, "span")
KIV_UI_TAG(p, "p")
KIV_UI_TAG(a, "a")
KIV_UI_TAG(button, "button")
KIV_UI_TAG(input, "input")
KIV_UI_TAG(textarea, "textarea")
KIV_UI_TAG(select, "select")
KIV_UI_TAG(option, "option")
KIV_UI_TAG(label, "label")
KIV_UI_TAG(form, "form")
KIV_UI_TAG(fieldset, "fieldset")
KIV_UI_TAG(ul, "ul")
KIV_UI_TAG(ol, "ol")
KIV_UI_TAG(li, "li")
KIV_UI_TAG(h1, "h1")
KIV_UI_TAG(h2, "h2")
KIV_UI_TAG(h3, "h3")
KIV_UI_TAG(header, "header")
KIV_UI_TAG(main_, "main")
KIV_UI_TAG(nav, "nav")
KIV_UI_TAG(section, "section")
KIV_UI_TAG(article, "article")
KIV_UI_TAG(strong, "strong")
KIV_UI_TAG(em, "em")
KIV_UI_TAG(img, "img")
KIV_UI_TAG(dialog, "dialog")
KIV_UI_TAG(style_el, "style")
KIV_UI_TAG(svg, "svg")
#undef KIV_UI_TAG

// Writes the tree as HTML (components drawn without hooks' runtime state:
// only for trees without hooks). Used to measure the diff against.
std::string to_html(const Node& root);

// --- implementation of the template ---
namespace detail {
template <class P>
struct ComponentOf final : ComponentBase {
    Node (*fn)(const P&);
    P props;
    ComponentOf(Node (*f)(const P&), P p) : fn(f), props(std::move(p)) {}
    const void* type() const override { return reinterpret_cast<const void*>(fn); }
    bool equal(const ComponentBase& other) const override {
        if (other.type() != type()) return false;
        return static_cast<const ComponentOf&>(other).props == props;
    }
    Node render() const override { return fn(props); }
};
Node make_component(std::shared_ptr<const ComponentBase> c, SharedText key, bool keyed);
}  // namespace detail

template <class P>
    requires std::equality_comparable<P>
Node component(Node (*fn)(const P&), P props) {
    return detail::make_component(std::make_shared<detail::ComponentOf<P>>(fn, std::move(props)), {},
                                  false);
}
template <class P>
    requires std::equality_comparable<P>
Node keyed_component(SharedText key, Node (*fn)(const P&), P props) {
    return detail::make_component(std::make_shared<detail::ComponentOf<P>>(fn, std::move(props)),
                                  std::move(key), true);
}

}  // namespace kiv::ui
