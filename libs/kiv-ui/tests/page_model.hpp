/*
 * Runtime messages arrive through send_to_page, which records each one and passes the operations
 * of a patch to apply. apply changes a tree of DomNode objects, found by id through nodes_, and
 * reports a test failure when an operation does not fit the tree. Tests then read the result as
 * HTML, as node ids or as the recorded patches. In the other direction, event only builds the JSON
 * text; the test itself hands it to the runtime. Unless told otherwise it carries the generation
 * of the last patch, so a test should build an event after the patch it answers.
 */
#pragma once
// A page stand-in for tests: applies patches to a small DOM model, answers
// nothing by itself, and writes the model as HTML with sorted attributes.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiv/ui/runtime.hpp"
#include "kiv/ui/store.hpp"

namespace kiv::ui::testing {

// The links to parent and kids own nothing; the PageModel keeps the nodes alive. attrs holds plain
// text while props holds JSON text, so a property value "four" is stored with its quotes and true
// as the bare word.
struct DomNode {
    bool is_text = false;
    std::string tag;
    std::string text;
    std::map<std::string, std::string> attrs;
    std::map<std::string, std::string> props;
    std::string html;
    std::string events;
    DomNode* parent = nullptr;
    std::vector<DomNode*> kids;
};

class PageModel : public Host {
public:
    std::vector<Json> messages;  // everything the runtime sent
    std::vector<std::string> texts;  // the same as the texts it sent
    std::vector<Json> patches;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> saved;
    SaveOutcome save_answer = SaveOutcome::Saved;

    // Id 0 is the root, so an insertion under parent 0 lands at the top of the page. Since nodes_
    // points at a member of this very object, a copied page would refer to the root of the other
    // one, hence the deleted copies.
    PageModel() { nodes_[0] = &root_; root_.tag = "main"; }
    ~PageModel() override {
        if (store_) std::filesystem::remove_all(store_->folder());
    }
    PageModel(const PageModel&) = delete;
    PageModel& operator=(const PageModel&) = delete;

    // A store of its own in a fresh temporary folder, made when first asked.
    std::shared_ptr<Store> store() override {
        if (!store_) {
            // mkdtemp replaces the six X in place, so it needs a writable string, and tmpl holds
            // the real folder name afterwards. If this or the opening fails, store_ stays empty
            // and the next call tries again.
            std::string tmpl = (std::filesystem::temp_directory_path() / "kiv-page-store-XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) return nullptr;
            auto opened = Store::open(tmpl, "kiv-test");
            if (!opened) return nullptr;
            store_ = std::move(*opened);
        }
        return store_;
    }

    void send_to_page(const std::string& message) override {
        // Parsing throws on malformed JSON, so a broken message from the runtime cannot pass
        // unnoticed. The message is recorded before its operations are applied.
        Json m = Json::parse(message);
        texts.push_back(message);
        messages.push_back(m);
        if (m["t"] == "patch") {
            EXPECT_EQ(m["v"], 1);
            apply(m["ops"]);
            patches.push_back(m);
        }
    }
    void save_file(const std::string& name, std::vector<std::uint8_t> bytes,
                   std::function<void(SaveOutcome)> done) override {
        saved.emplace_back(name, std::move(bytes));
        // The answer is given inside the call, before save_file returns. A test that wants another
        // outcome has to set save_answer beforehand.
        done(save_answer);
    }

    void apply(const Json& ops) {
        for (const Json& op : ops) {
            const std::string k = op[0];
            if (k == "c" || k == "cs") {
                auto n = std::make_unique<DomNode>();
                n->tag = op[2];
                nodes_[op[1]] = n.get();
                owned_.push_back(std::move(n));
            } else if (k == "t") {
                auto n = std::make_unique<DomNode>();
                n->is_text = true;
                n->text = op[2];
                nodes_[op[1]] = n.get();
                owned_.push_back(std::move(n));
            } else if (k == "i" || k == "m") {
                DomNode* parent = at(op[1]);
                DomNode* n = at(op[2]);
                // An insertion takes a node that has no parent yet, and a move takes one already
                // under the same parent. Checking both catches a runtime that mixes up the two
                // operations.
                if (k == "i") {
                    EXPECT_EQ(n->parent, nullptr) << op.dump();
                } else {
                    EXPECT_EQ(n->parent, parent) << op.dump();
                }
                // The node has to leave the list before its new place is looked up, as erasing
                // from the vector shifts the elements. Moving c before a in [a, b, c] gives [a, b]
                // first, then [c, a, b].
                detach(n);
                auto pos = parent->kids.end();
                if (op[3] != 0) pos = std::find(parent->kids.begin(), parent->kids.end(), at(op[3]));
                // A reference node that is no child of this parent ends apply at once, and the
                // remaining operations of the patch are skipped. A reference of 0 means the end of
                // the list.
                ASSERT_TRUE(op[3] == 0 || pos != parent->kids.end()) << op.dump();
                parent->kids.insert(pos, n);
                n->parent = parent;
            } else if (k == "r") {
                DomNode* n = at(op[1]);
                ASSERT_NE(n->parent, nullptr) << op.dump();
                detach(n);
                forget(op[1]);
            } else if (k == "a") {
                at(op[1])->attrs[op[2]] = op[3];
            } else if (k == "ra") {
                at(op[1])->attrs.erase(std::string(op[2]));
            } else if (k == "x") {
                at(op[1])->text = op[2];
            } else if (k == "p") {
                at(op[1])->props[op[2]] = op[3].dump();
            } else if (k == "h") {
                at(op[1])->html = op[2];
            } else if (k == "e") {
                at(op[1])->events = op[2];
            } else {
                ADD_FAILURE() << "unknown op " << op.dump();
            }
        }
    }

    DomNode* at(std::uint64_t id) {
        auto it = nodes_.find(id);
        if (it == nodes_.end()) {
            ADD_FAILURE() << "unknown node " << id;
            static DomNode dummy;
            return &dummy;
        }
        return it->second;
    }
    bool has(std::uint64_t id) const { return nodes_.contains(id); }
    std::uint64_t id_of(const DomNode* n) const {
        for (auto& [id, node] : nodes_)
            if (node == n) return id;
        return 0;
    }

    // The id of the first element (depth first) with this attribute value.
    std::uint64_t find(const std::string& attr, const std::string& value) const {
        // The map is walked in ascending id order, so the lowest id wins among several matches. 0
        // means that no element matched.
        for (auto& [id, n] : nodes_)
            if (!n->is_text && n->attrs.contains(attr) && n->attrs.at(attr) == value) return id;
        return 0;
    }

    std::string html() const { return html_of(root_, true); }
    std::string html_of_id(std::uint64_t id) { return html_of(*at(id), false); }

    // Text, attribute values and raw markup are written as stored, without escaping. Properties
    // follow the attributes with a leading dot, as in <input id="t" .value="Ana"></input>, and
    // every element gets a closing tag, even an input or img. With inner set, the element's own
    // tags are left out.
    static std::string html_of(const DomNode& n, bool inner) {
        if (n.is_text) return n.text;
        std::string out;
        if (!inner) {
            out = "<" + n.tag;
            for (auto& [k, v] : n.attrs) out += " " + k + "=\"" + v + "\"";
            for (auto& [k, v] : n.props) out += " ." + k + "=" + v;
            out += ">";
        }
        out += n.html;
        for (auto* k : n.kids) out += html_of(*k, false);
        if (!inner) out += "</" + n.tag + ">";
        return out;
    }

    std::size_t ops_in_last_patch() const { return patches.empty() ? 0 : patches.back()["ops"].size(); }

    std::string event(std::uint64_t id, const std::string& type, Json extra = Json::object(),
                      std::uint64_t gen = 0) const {
        Json m = {{"t", "event"}, {"id", id}, {"type", type}, {"gen", gen ? gen : last_gen()}};
        // Extra members are written last, so they can also replace id, type or gen.
        for (auto& [k, v] : extra.items()) m[k] = v;
        return m.dump();
    }
    std::uint64_t last_gen() const { return patches.empty() ? 0 : patches.back()["gen"].get<std::uint64_t>(); }

private:
    std::shared_ptr<Store> store_;
    void detach(DomNode* n) {
        if (!n->parent) return;
        auto& k = n->parent->kids;
        k.erase(std::find(k.begin(), k.end(), n));
        n->parent = nullptr;
    }
    // Drops the id of the node and of everything below it, by climbing from each remaining node to
    // see whether it passes through n. The DomNode objects stay in owned_ until the page goes, so
    // pointers met on the climb remain valid.
    void forget(std::uint64_t id) {
        DomNode* n = nodes_[id];
        nodes_.erase(id);
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            DomNode* p = it->second->parent;
            bool inside = false;
            for (; p; p = p->parent) inside |= (p == n);
            it = inside ? nodes_.erase(it) : std::next(it);
        }
    }

    DomNode root_;
    std::map<std::uint64_t, DomNode*> nodes_;
    std::vector<std::unique_ptr<DomNode>> owned_;
};

// Runs the main loop until nothing is pending.
void drain();

}  // namespace kiv::ui::testing
