#pragma once
// The mounted tree: what the page holds, node by node, with the component
// instances and their hooks. Private to the runtime.
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "kiv/ui/eval.hpp"
#include "kiv/ui/node.hpp"
#include "kiv/ui/signal.hpp"
#include "message_json.hpp"

namespace kiv::ui::detail {

struct MNode;

struct Instance final : Observer {
    MNode* node = nullptr;
    std::vector<std::shared_ptr<void>> hooks;
    std::vector<const std::type_info*> hook_kinds;
    std::size_t hook_pos = 0;
    std::shared_ptr<const ComponentBase> comp;
    bool dirty = false;
    using Observer::Observer;
    void stale() override;
};

struct EffectHook final : Observer {
    std::function<void()> fn;
    bool pending = true;
    bool running = false;
    bool every_page = false;  // runs again on a page restored with the state
    EffectHook(std::shared_ptr<Core> c, std::function<void()> f, bool page);
    ~EffectHook() override;
    void stale() override;
};

struct MNode {
    NodeKind kind = NodeKind::Empty;
    NodeId id = 0;  // elements and texts
    Node v;         // the last drawing of this node
    MNode* parent = nullptr;
    std::vector<std::unique_ptr<MNode>> kids;
    std::unique_ptr<Instance> inst;  // components
    bool dirty_below = false;        // a component in this subtree must redraw
    bool svg = false;                // in the SVG namespace
    // Elements: the DOM children as last sent, and the event types listened to.
    std::vector<NodeId> dom;
    std::string events;
    // What the page's control holds, as far as the runtime knows it.
    bool has_dom_value = false;
    SharedText dom_value;
    int dom_checked = -1;  // -1 unknown
    int dom_selected = -1;
};

struct Tree {
    std::shared_ptr<Core> core;
    Instance** drawing = nullptr;  // the runtime's "component being drawn"
    PatchOps ops;
    MNode container;  // the page's mount element, id 0
    std::unordered_map<NodeId, MNode*> nodes;
    NodeId next_id = 1;
    std::vector<NodeId> reassert;

    void reset();
    void mount_root(const Node& root);
    // Everything mounted, written again for a page that holds nothing yet,
    // with the same node ids.
    void resend();
    void redraw();
    MNode* find(NodeId id);
    void note_event_state(MNode& m, const Event& ev);
    const Handler* handler_for(const MNode& m, std::string_view type) const;

private:
    std::unique_ptr<MNode> mount(const Node& v, MNode* parent, bool svg);
    void create_element(MNode& m);
    void resend(MNode& m);
    void patch(MNode& m, const Node& v);
    void reconcile(MNode& parent, const Children& next, bool svg);
    void order(MNode& el);
    void unmount(std::unique_ptr<MNode> m, bool emit);
    void forget(MNode& m);
    void rerender(MNode& m);
    void refresh_below(MNode& m);
    void apply_attrs(MNode& m, const NodeData* old, const NodeData& nu);
    void apply_props(MNode& m);
    Node render_instance(Instance& inst);
    NodeId new_id(MNode& m);
};

}  // namespace kiv::ui::detail
