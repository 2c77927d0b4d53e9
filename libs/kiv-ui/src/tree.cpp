// Keyed diff of drawings against the mounted tree, written as patch
// operations on node ids:
//   ["c", id, tag] / ["cs", id, tag]   create an element (HTML / SVG)
//   ["t", id, text]                    create a text node
//   ["i", parent, id, before]          insert (before 0: at the end)
//   ["m", parent, id, before]          move an existing node
//   ["r", id]                          remove (with its subtree)
//   ["a", id, name, value] / ["ra", id, name]   set / remove an attribute
//   ["x", id, text]                    set a text node's text
//   ["p", id, name, value]             set a property (value, checked, selected)
//   ["h", id, markup]                  set the inner markup
//   ["e", id, "type type"]             the event types the node listens to
#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "mounted.hpp"

namespace kiv::ui::detail {

namespace {

// A linear search where the first match wins. The pointer leads into d.attrs, so it holds only
// while that drawing is alive and unchanged. Null means absent, which callers keep apart from an
// attribute with empty text.
const Attr* find_attr(const NodeData& d, Attr::Kind kind, std::string_view name) {
    for (const auto& a : d.attrs)
        if (a.kind == kind && a.name == name) return &a;
    return nullptr;
}

// An absent attribute and one with empty text both come back as an empty view, so use find_attr
// where the difference matters. The view reads the drawing's own text and must not outlive it.
std::string_view attribute(const NodeData& d, std::string_view name) {
    const Attr* a = find_attr(d, Attr::Kind::Attribute, name);
    return a ? a->text.view() : std::string_view();
}

// Decides whether patch may reuse m for v; patch relies on this answer and does not check again.
// The kinds are compared first, because only a component has an instance to ask. A keyed drawing
// never matches an unkeyed one, and text, fragments and empty nodes need no more than an equal
// key.
bool matches(const MNode& m, const Node& v) {
    const NodeData& d = v.data();
    if (m.kind != d.kind) return false;
    const NodeData& o = m.v.data();
    if (o.keyed != d.keyed || (d.keyed && !(o.key == d.key))) return false;
    switch (d.kind) {
        case NodeKind::Element: return o.tag == d.tag;
        case NodeKind::Component: return m.inst->comp->type() == d.component->type();
        default: return true;
    }
}

// Lists the page nodes that stand for m's children, in page order. Fragments and components have
// no node of their own, so their contents are lifted up; an element's own children are not
// entered. For a fragment holding element 4, a component that drew text 7 and an empty node, the
// result is 4, 7.
void collect(const MNode& m, std::vector<NodeId>& out) {
    for (const auto& k : m.kids) {
        if (k->kind == NodeKind::Element || k->kind == NodeKind::Text)
            out.push_back(k->id);
        else
            collect(*k, out);
    }
}

// The nearest element above m, whose child list holds m's page nodes. The walk ends because the
// container at the top has the kind Element. It starts at m.parent, so m must not be the
// container.
MNode& dom_parent(MNode& m) {
    MNode* p = m.parent;
    while (p->kind != NodeKind::Element) p = p->parent;
    return *p;
}

// Sorting and dropping repeats gives one spelling for each set of types, so apply_attrs can
// compare strings. Handlers for input, click and input again give "click input", and reordering
// them sends nothing.
std::string event_types(const NodeData& d) {
    std::vector<std::string_view> types;
    for (const auto& a : d.attrs)
        if (a.kind == Attr::Kind::Handler) types.push_back(a.name);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    std::string out;
    for (auto t : types) {
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

// Attribute values are text by construction, but three kinds of attribute
// run code in the page: event handler attributes, script addresses and a
// frame's inline document (markup that would bypass the one raw node).
// None is ever sent, whatever a value read from a file holds.
bool allowed_attribute(std::string_view name, std::string_view value) {
    // Folds ASCII letters only, independent of the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (name.size() >= 2 && lower(name[0]) == 'o' && lower(name[1]) == 'n') return false;
    std::string n;
    for (char c : name) n += lower(c);
    if (n == "srcdoc") return false;
    if (n != "href" && n != "src" && n != "action" && n != "formaction" && n != "xlink:href" && n != "data" &&
        n != "poster")
        return true;
    // Browsers ignore controls and spaces inside a scheme ("java\tscript:").
    std::string scheme;
    // Collects the text before the first colon without controls and spaces, in lower case. Both
    // refused schemes have at most 10 letters, so an eleventh character settles the answer early.
    // A value without any colon is compared as a whole, so the plain text "javascript" is refused
    // as well.
    for (char c : value) {
        if (static_cast<unsigned char>(c) <= 0x20) continue;
        if (c == ':') break;
        scheme += lower(c);
        if (scheme.size() > 10) return true;
    }
    return scheme != "javascript" && scheme != "vbscript";
}

// Positions (into seq) of one longest strictly increasing run.
std::vector<std::size_t> longest_increasing(const std::vector<std::size_t>& seq) {
    // For {2, 0, 1, 3} the tails go [0], [1], [1, 2], [1, 2, 3], and the result is positions 1, 2,
    // 3, holding the values 0, 1, 3. The values at the tails stay sorted, which is what allows the
    // binary search.
    std::vector<std::size_t> tails;  // index into seq of the tail of each length
    // The position that comes before each one in its run; SIZE_MAX marks the start of a run.
    std::vector<std::size_t> prev(seq.size(), SIZE_MAX);
    for (std::size_t i = 0; i < seq.size(); ++i) {
        // The lower bound makes the run strict: an equal value replaces a tail instead of
        // extending the run.
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](std::size_t t, std::size_t v) { return seq[t] < v; });
        // Must come before the push_back below, which may invalidate the iterator.
        if (it != tails.begin()) prev[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(i);
        else
            *it = i;
    }
    std::vector<std::size_t> out(tails.size());
    std::size_t k = tails.empty() ? SIZE_MAX : tails.back();
    // Follows the links back from the last tail, filling the result from its end. With an empty
    // sequence the loop does not run, so the SIZE_MAX in k is not used as an index.
    for (std::size_t n = tails.size(); n-- > 0;) {
        out[n] = k;
        k = prev[k];
    }
    return out;
}

#ifndef NDEBUG
// Keys identify siblings: two alike would make the diff match one drawing
// to two nodes.
void assert_unique_keys(const Children& children) {
    std::unordered_set<std::string_view> seen;
    for (const Node& c : children)
        if (c.data().keyed) assert(seen.insert(c.data().key.view()).second && "duplicate sibling key");
}
#endif

}  // namespace

// The map keeps the node's address, so a registered MNode must stay where it is in memory; moving
// the unique_ptr that owns it is fine. An id has to leave the map through forget before its node
// is destroyed.
NodeId Tree::new_id(MNode& m) {
    m.id = next_id++;
    nodes.emplace(m.id, &m);
    return m.id;
}

// Null for 0, which is the container's id, and for an id whose node has gone, so a caller may pass
// an id noted before a redraw.
MNode* Tree::find(NodeId id) {
    if (id == 0) return nullptr;
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : it->second;
}

// The handler lives in the drawing that m holds now, so look it up for each event and do not keep
// the pointer across a patch.
const Handler* Tree::handler_for(const MNode& m, std::string_view type) const {
    const Attr* a = find_attr(m.v.data(), Attr::Kind::Handler, type);
    return a ? &a->handler : nullptr;
}

// Drops the mounted tree without writing removals; pending operations go too. The id counter is
// not set back, so an id from the old tree does not come to name a node of the next one.
void Tree::reset() {
    // The ids leave the map while the nodes still exist; the clear below then destroys the nodes
    // and their instances.
    for (auto& k : container.kids) forget(*k);
    container.kids.clear();
    container.dom.clear();
    container.kind = NodeKind::Element;
    container.dirty_below = false;
    nodes.clear();
    ops.clear();
    reassert.clear();
}

// Expects an empty container: a root mounted earlier would stay beside the new one. mount only
// creates the nodes, and order then writes the insertions under id 0.
void Tree::mount_root(const Node& root) {
    container.kind = NodeKind::Element;
    container.id = 0;
    container.kids.push_back(mount(root, &container, false));
    order(container);
}

void Tree::redraw() {
    if (container.dirty_below) refresh_below(container);
    // The list is taken after the refresh, so the properties are compared with the new drawing. If
    // a field drawn as "a" now holds the typed "ab" and the new drawing still says "a", the value
    // is sent again. A node listed twice costs nothing, since the first pass brings the record
    // into line.
    auto touched = std::move(reassert);
    reassert.clear();
    for (NodeId id : touched)
        if (MNode* m = find(id)) apply_props(*m);
}

// The current instance is saved and put back around the call, so a drawing started inside another
// returns to the outer one. Hooks are counted from 0 for each drawing.
Node Tree::render_instance(Instance& inst) {
    Instance* prev = *drawing;
    *drawing = &inst;
    inst.hook_pos = 0;
    // Cleared before the component draws, so a mark set during the drawing remains for a later
    // pass.
    inst.dirty = false;
    Node out;
    auto comp = inst.comp;
    inst.run_tracked([&] { out = comp->render(); });
    *drawing = prev;
    return out;
}

// Builds the node and its subtree and writes their creation, but does not insert the node into its
// parent. The caller must call order on the enclosing element once its children are complete.
std::unique_ptr<MNode> Tree::mount(const Node& v, MNode* parent, bool svg) {
    auto m = std::make_unique<MNode>();
    const NodeData& d = v.data();
    m->kind = d.kind;
    m->v = v;
    m->parent = parent;
    m->svg = svg;
    switch (d.kind) {
        case NodeKind::Empty: break;
        case NodeKind::Text:
            new_id(*m);
            ops.add("t", m->id, d.text.str());
            break;
        case NodeKind::Element: {
            // An svg tag switches to SVG creation for itself and what lies below it.
            m->svg = svg || d.tag == "svg";
            new_id(*m);
            create_element(*m);
            // A foreignObject is itself an SVG element, but its children are created as HTML
            // again.
            const bool child_svg = m->svg && d.tag != "foreignObject";
#ifndef NDEBUG
            assert_unique_keys(d.children);
#endif
            m->kids.reserve(d.children.size());
            for (const auto& c : d.children) m->kids.push_back(mount(c, m.get(), child_svg));
            order(*m);
            // Properties come last because a select's value can only pick an option that is
            // already there.
            apply_props(*m);
            break;
        }
        case NodeKind::Fragment:
#ifndef NDEBUG
            assert_unique_keys(d.children);
#endif
            m->kids.reserve(d.children.size());
            // No order call here: a fragment's nodes belong to the element around it, which places
            // them.
            for (const auto& c : d.children) m->kids.push_back(mount(c, m.get(), svg));
            break;
        case NodeKind::Component: {
            m->inst = std::make_unique<Instance>(core);
            // The instance needs its node and its component before the first drawing. What it
            // draws becomes the component's single child.
            m->inst->node = m.get();
            m->inst->comp = d.component;
            Node out = render_instance(*m->inst);
            m->kids.push_back(mount(out, m.get(), svg));
            break;
        }
    }
    return m;
}

// The element's creation and its attributes; a new element's control
// holds an empty value and no tick.
void Tree::create_element(MNode& m) {
    const NodeData& d = m.v.data();
    ops.add(m.svg ? "cs" : "c", m.id, d.tag);
    const bool control = d.tag == "input" || d.tag == "textarea";
    // For these controls the empty value is already known, so a drawn empty value sends nothing.
    m.has_dom_value = control;
    m.dom_value = SharedText();
    // -1 means unknown and equals neither 0 nor 1, so the first drawn flag is sent whichever it
    // is. A control starts at 0, and a drawn false sends nothing.
    m.dom_checked = control ? 0 : -1;
    m.dom_selected = -1;
    m.events.clear();
    apply_attrs(m, nullptr, d);
}

// Writes the whole tree again under its existing ids, from the drawings it holds. Components are
// not drawn again and keep their state. Pending operations are dropped because the full list
// replaces them.
void Tree::resend() {
    ops.clear();
    reassert.clear();
    for (auto& k : container.kids) resend(*k);
    // With no known children, order writes insertions instead of moves.
    container.dom.clear();
    order(container);
}

// Keeps mount's sequence: element, children, their order, then properties. Dirty marks stay set,
// so a pending redraw still takes place afterwards.
void Tree::resend(MNode& m) {
    switch (m.kind) {
        case NodeKind::Empty: return;
        case NodeKind::Text: ops.add("t", m.id, m.v.data().text.str()); return;
        case NodeKind::Element:
            create_element(m);
            for (auto& k : m.kids) resend(*k);
            m.dom.clear();
            order(m);
            apply_props(m);
            return;
        case NodeKind::Fragment:
        case NodeKind::Component:
            for (auto& k : m.kids) resend(*k);
            return;
    }
}

// Sends only the differences; a null old means a new element, where each allowed attribute is
// sent. Both callers run it before the new children are inserted, because setting the inner markup
// afterwards would wipe them out.
void Tree::apply_attrs(MNode& m, const NodeData* old, const NodeData& nu) {
    for (const auto& a : nu.attrs) {
        if (a.kind != Attr::Kind::Attribute) continue;
        // A value that may not be sent must not leave the old one standing: going from href "/a"
        // to "javascript:x" writes a removal.
        const Attr* o = old ? find_attr(*old, Attr::Kind::Attribute, a.name) : nullptr;
        if (o && o->text == a.text) continue;
        if (allowed_attribute(a.name, a.text.view()))
            ops.add("a", m.id, a.name, a.text.str());
        else if (o)
            ops.add("ra", m.id, a.name);
    }
    if (old) {
        for (const auto& o : old->attrs) {
            if (o.kind == Attr::Kind::Attribute && !find_attr(nu, Attr::Kind::Attribute, o.name))
                ops.add("ra", m.id, o.name);
        }
    }
    // When the raw markup leaves the drawing, empty markup is sent, which clears the page before
    // ordinary children arrive.
    const Attr* html = find_attr(nu, Attr::Kind::InnerHtml, "");
    const Attr* old_html = old ? find_attr(*old, Attr::Kind::InnerHtml, "") : nullptr;
    if (html && (!old_html || !(old_html->text == html->text)))
        ops.add("h", m.id, html->text.str());
    else if (!html && old_html)
        ops.add("h", m.id, "");
    // Compared with what the page was last told, not with the old drawing. The full set goes out
    // each time, and an empty string when the last handler is gone.
    std::string types = event_types(nu);
    if (types != m.events) {
        ops.add("e", m.id, types);
        m.events = std::move(types);
    }
}

// Compares with what the page is believed to hold, not with the previous drawing, since typing and
// clicking change it between drawings. A property the drawing does not name is left alone, so the
// page keeps its own state there.
void Tree::apply_props(MNode& m) {
    for (const auto& a : m.v.data().attrs) {
        if (a.kind != Attr::Kind::Property) continue;
        switch (a.prop) {
            case PropName::Value:
                if (!m.has_dom_value || !(m.dom_value == a.text)) {
                    ops.add("p", m.id, "value", a.text.str());
                    m.has_dom_value = true;
                    m.dom_value = a.text;
                }
                break;
            case PropName::Checked:
                if (m.dom_checked != int(a.flag)) {
                    ops.add("p", m.id, "checked", a.flag);
                    m.dom_checked = a.flag;
                }
                break;
            case PropName::Selected:
                if (m.dom_selected != int(a.flag)) {
                    ops.add("p", m.id, "selected", a.flag);
                    m.dom_selected = a.flag;
                }
                break;
        }
    }
}

// Requires that matches(m, v) held. Fragments and components leave the placing of their nodes to
// the enclosing element, so a patch must end in an order call there.
void Tree::patch(MNode& m, const Node& v) {
    const NodeData& d = v.data();
    switch (m.kind) {
        case NodeKind::Empty: m.v = v; return;
        case NodeKind::Text:
            if (!(m.v.data().text == d.text)) ops.add("x", m.id, d.text.str());
            m.v = v;
            return;
        case NodeKind::Element: {
            // Equal drawings are not enough to stop: a dirty component below is reached only by
            // going on through reconcile.
            if (m.v == v && !m.dirty_below) return;
            // The old drawing is kept until the function returns, because apply_attrs reads it
            // after m.v has been replaced.
            Node old = std::move(m.v);
            m.v = v;
            apply_attrs(m, &old.data(), d);
            reconcile(m, d.children, m.svg && d.tag != "foreignObject");
            order(m);
            apply_props(m);
            m.dirty_below = false;
            return;
        }
        case NodeKind::Fragment:
            m.v = v;
            reconcile(m, d.children, m.svg);
            m.dirty_below = false;
            return;
        case NodeKind::Component:
            if (m.inst->comp->equal(*d.component) && !m.inst->dirty) {
                // Equal props: the subtree is reused without drawing it again.
                if (m.dirty_below) refresh_below(m);
                return;
            }
            // Reached with changed props or a dirty instance. The instance stays and only its
            // component is exchanged, so hook state survives new props.
            m.inst->comp = d.component;
            m.v = v;
            rerender(m);
            return;
    }
}

// Reuses the old child where the new drawing matches it, and otherwise replaces it. It does not
// place any nodes; refresh_below calls order itself, and patch leaves that to its caller.
void Tree::rerender(MNode& m) {
    Node out = render_instance(*m.inst);
    MNode* kid = m.kids.empty() ? nullptr : m.kids.front().get();
    if (kid && matches(*kid, out)) {
        patch(*kid, out);
    } else {
        std::unique_ptr<MNode> old = kid ? std::move(m.kids.front()) : nullptr;
        m.kids.clear();
        // The old subtree is removed and its instances end before the replacement is mounted and
        // draws for the first time.
        if (old) unmount(std::move(old), true);
        m.kids.push_back(mount(out, &m, m.svg));
    }
    m.dirty_below = false;
}

// Follows the dirty_below marks down, so unmarked branches are skipped. It must be possible to
// reach a dirty component through marked ancestors, or it is not found.
void Tree::refresh_below(MNode& m) {
    m.dirty_below = false;
    for (auto& k : m.kids) {
        if (k->kind == NodeKind::Component && k->inst->dirty) {
            rerender(*k);
            // The new drawing may have other top nodes than before, and these sit in the nearest
            // element above, possibly beyond m.
            order(dom_parent(*k));
        } else if (k->dirty_below) {
            refresh_below(*k);
        }
    }
}

// Fills parent.kids in the order of next, reusing old nodes where they match. Page order is not
// touched here; order does that afterwards.
void Tree::reconcile(MNode& parent, const Children& next, bool svg) {
    std::vector<std::unique_ptr<MNode>> old = std::move(parent.kids);
    parent.kids.clear();
    parent.kids.reserve(next.size());

    // The map's keys point into the old drawings: they stay alive here while
    // the children are patched with their new ones.
    std::vector<Node> old_drawings;
    old_drawings.reserve(old.size());
    // Keyed and unkeyed children are matched apart, so removing a keyed child does not shift the
    // rest. With old children text, keyed A, div and next children text, div, the unkeyed
    // positions are 0 and 2, and the div finds its old node.
    std::unordered_map<std::string_view, std::size_t> keyed;
    std::vector<std::size_t> unkeyed;
    for (std::size_t j = 0; j < old.size(); ++j) {
        old_drawings.push_back(old[j]->v);
        const NodeData& od = old[j]->v.data();
        if (od.keyed)
            keyed.emplace(od.key.view(), j);
        else
            unkeyed.push_back(j);
    }
#ifndef NDEBUG
    std::unordered_set<std::string_view> seen;
#endif
    std::size_t next_unkeyed = 0;
    for (const Node& c : next) {
        const NodeData& cd = c.data();
        std::unique_ptr<MNode>* match = nullptr;
        if (cd.keyed) {
#ifndef NDEBUG
            assert(seen.insert(cd.key.view()).second && "duplicate sibling key");
#endif
            auto it = keyed.find(cd.key.view());
            // A slot already taken is null, since its pointer was moved out. A repeated key
            // therefore gets a fresh node where asserts are off.
            if (it != keyed.end() && old[it->second] && matches(*old[it->second], c))
                match = &old[it->second];
        } else if (next_unkeyed < unkeyed.size()) {
            // Unkeyed children are matched by position among the unkeyed.
            std::size_t j = unkeyed[next_unkeyed++];
            if (old[j] && matches(*old[j], c)) match = &old[j];
        }
        if (match) {
            // Patched while still in its old slot, then moved. Only the pointer moves, so the
            // addresses held by the id map and by the children stay valid.
            patch(**match, c);
            parent.kids.push_back(std::move(*match));
        } else {
            parent.kids.push_back(mount(c, &parent, svg));
        }
    }
    // What is still here found no partner. An unkeyed mismatch uses up its old position: from p,
    // div to a single div, both old nodes go and a new div is mounted.
    for (auto& o : old)
        if (o) unmount(std::move(o), true);
}

// Brings the page's child list of el from el.dom to the present tree, with few moves, and records
// the result. It relies on removed nodes having left the id map already.
void Tree::order(MNode& el) {
    std::vector<NodeId> now;
    now.reserve(el.dom.size() + 4);
    collect(el, now);
    // Ids removed from the page by this patch are no longer children.
    std::vector<NodeId> before;
    before.reserve(el.dom.size());
    for (NodeId id : el.dom)
        if (nodes.contains(id)) before.push_back(id);
    if (before == now) {
        el.dom = std::move(now);
        return;
    }
    std::unordered_map<NodeId, std::size_t> old_pos;
    old_pos.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) old_pos.emplace(before[i], i);

    // The longest run of nodes whose old positions still increase stays put;
    // the other old nodes move and the new ones are inserted.
    std::vector<std::size_t> seq;
    // Links a place in seq back to a place in now, as new nodes have no entry in seq.
    std::vector<std::size_t> seq_at;  // index into now
    for (std::size_t i = 0; i < now.size(); ++i) {
        auto it = old_pos.find(now[i]);
        if (it != old_pos.end()) {
            seq.push_back(it->second);
            seq_at.push_back(i);
        }
    }
    std::vector<bool> stays(now.size(), false);
    for (std::size_t k : longest_increasing(seq)) stays[seq_at[k]] = true;

    // Runs from the end so that the right neighbour is already in place when it is named. From 1,
    // 2, 3, 4 to 4, 1, 2, 5 with 3 removed, seq is 2, 0, 1, so 1 and 2 stay; 5 is inserted at the
    // end, then 4 is moved before 1.
    for (std::size_t i = now.size(); i-- > 0;) {
        if (stays[i]) continue;
        const NodeId before_id = i + 1 < now.size() ? now[i + 1] : 0;
        const bool known = old_pos.contains(now[i]);
        ops.add(known ? "m" : "i", el.id, now[i], before_id);
    }
    el.dom = std::move(now);
}

// Takes the whole subtree out of the id map without freeing it. An id of 0 means the node has no
// counterpart on the page.
void Tree::forget(MNode& m) {
    if (m.id) nodes.erase(m.id);
    for (auto& k : m.kids) forget(*k);
}

// Takes ownership and destroys the subtree on return. One removal for each top node is enough, as
// the page drops what is inside it.
void Tree::unmount(std::unique_ptr<MNode> m, bool emit) {
    if (emit) {
        if (m->kind == NodeKind::Element || m->kind == NodeKind::Text) {
            ops.add("r", m->id);
        } else {
            std::vector<NodeId> top;
            collect(*m, top);
            for (NodeId id : top) ops.add("r", id);
        }
    }
    forget(*m);
    // Destroying the subtree ends its instances: their hooks, effects and
    // local signals (a task holding one of those keeps only an inert cell).
}

// Records what the page has already done to a control, so that apply_props compares with the real
// state. It writes no operation; it lists the node in reassert, and the next redraw corrects it if
// the drawing disagrees. It must run before that redraw.
void Tree::note_event_state(MNode& m, const Event& ev) {
    if (ev.type != "input" && ev.type != "change" && ev.type != "click") return;
    const NodeData& d = m.v.data();
    if (d.tag == "input") {
        // A missing type gives an empty view and is handled as a text field further down.
        const std::string_view t = attribute(d, "type");
        if (t == "checkbox" || t == "radio") {
            if (ev.type != "click" && ev.type != "change") return;
            m.dom_checked = ev.checked;
            reassert.push_back(m.id);
            if (t == "radio" && ev.checked) {
                // The page unticked the other radios of the group itself.
                const std::string_view group = attribute(d, "name");
                // With A drawn as ticked, a click on B and no change of state, both are listed: B
                // is sent false and A true, which restores the drawing.
                for (auto& [id, n] : nodes) {
                    if (n == &m || n->kind != NodeKind::Element) continue;
                    const NodeData& nd = n->v.data();
                    if (nd.tag == "input" && attribute(nd, "type") == "radio" &&
                        attribute(nd, "name") == group) {
                        n->dom_checked = 0;
                        reassert.push_back(id);
                    }
                }
            }
            return;
        }
        // A page may not fill in a file field's value, so none is recorded, and a click changes no
        // text.
        if (t == "file" || ev.type == "click") return;
        m.has_dom_value = true;
        m.dom_value = SharedText(ev.value);
        reassert.push_back(m.id);
        return;
    }
    if (d.tag == "textarea" && ev.type != "click") {
        m.has_dom_value = true;
        m.dom_value = SharedText(ev.value);
        reassert.push_back(m.id);
        return;
    }
    if (d.tag == "select" && ev.type != "click") {
        m.has_dom_value = true;
        m.dom_value = SharedText(ev.value);
        reassert.push_back(m.id);
        // Options may lie inside groups, fragments or components, so the whole subtree is
        // searched. Each option's flag is recorded beside the select's value, because a drawing
        // may set either one.
        std::vector<MNode*> stack{&m};
        while (!stack.empty()) {
            MNode* n = stack.back();
            stack.pop_back();
            for (auto& k : n->kids) {
                if (k->kind == NodeKind::Element && k->v.data().tag == "option") {
                    k->dom_selected = attribute(k->v.data(), "value") == ev.value;
                    reassert.push_back(k->id);
                } else {
                    stack.push_back(k.get());
                }
            }
        }
    }
}

}  // namespace kiv::ui::detail
