#pragma once

// The element tree of an XML file as the Moodle reader walks it: elements with
// their attributes, and runs of character data and CDATA. White space alone
// between elements is not kept, as pugixml's default reading leaves it out.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::convert::detail {

enum class XmlKind : std::uint8_t { Document, Element, Text, Data };

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

class XmlTree;

// A node of a tree, or none; valid while its tree lives.
class XmlNode {
public:
    XmlNode() = default;
    XmlNode(const XmlTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

    explicit operator bool() const { return tree_ != nullptr; }
    bool operator==(const XmlNode& other) const { return tree_ == other.tree_ && index_ == other.index_; }

    // A missing node answers every question with nothing, as pugixml's do.
    inline XmlKind kind() const;
    bool is_element() const { return tree_ && kind() == XmlKind::Element; }
    // Character data or CDATA.
    bool is_text() const { return tree_ && (kind() == XmlKind::Text || kind() == XmlKind::Data); }
    inline std::string_view name() const;
    inline std::string_view value() const;
    inline std::span<const XmlAttribute> attributes() const;
    inline XmlNode first_child() const;
    inline XmlNode next_sibling() const;
    inline XmlNode parent() const;

private:
    const XmlTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

class XmlTree {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // One node: an element's name or a text's value in `text`, as no node has
    // both (a small node keeps the tree of a large file in the caches). The
    // text is kept as its two parts: a view handed in whole is put together
    // on the stack and read back before it is stored, which stalls the
    // processor on every node.
    struct Entry {
        XmlKind kind;
        std::uint32_t parent = kNone, first_child = kNone, next_sibling = kNone;
        std::uint32_t first_attribute = 0, attribute_count = 0;
        const char* text_data = nullptr;
        std::size_t text_size = 0;
        std::string_view text() const { return {text_data, text_size}; }
    };

    XmlTree();
    ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    XmlNode document() const { return {this, 0}; }
    // The first element under the document, or none.
    XmlNode document_element() const;

    // Reads `text` (which must outlive the tree): the short scan of an
    // ordinary file, or pugixml for anything else. The error, when the text is
    // not well-formed XML, is pugixml's description of it.
    std::optional<std::string> read(std::string_view text);

    // The two ways, apart so that they can be compared: the scan refuses
    // (false) anything outside the plain form it knows, leaving the tree as
    // it was.
    bool scan(std::string_view text);
    std::optional<std::string> read_with_pugixml(std::string_view text);

    // The scan a child of the root at a time, for a reader that looks at
    // each child alone: `visit` gets every element under the root as soon as
    // it ends, while the tree holds the document, the root and that child's
    // subtree; the tree then lets it go, so that it stays small however
    // large the file. The tree keeps the document, the root and any text
    // after the root's last child element. False, with
    // the tree empty, for a file the scan refuses: what `visit` saw before
    // then does not count, and the file is for `read`.
    bool scan_by_child(std::string_view text, const std::function<void(XmlNode)>& visit);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<XmlAttribute>& attribute_list() const { return attributes_; }

private:
    friend class XmlNode;
    void clear();
    bool scan_into(std::string_view text, const std::function<void(XmlNode)>* visit);

    std::vector<Entry> entries_;
    std::vector<XmlAttribute> attributes_;
    std::deque<std::string> decoded_;  // texts that held references, decoded
    struct Pugi;
    std::unique_ptr<Pugi> pugi_;  // the document the views point into, when read by pugixml
};

inline XmlKind XmlNode::kind() const { return tree_ ? tree_->entries_[index_].kind : XmlKind::Document; }
inline std::string_view XmlNode::name() const {
    if (!tree_) return {};
    const XmlTree::Entry& e = tree_->entries_[index_];
    return e.kind == XmlKind::Element ? e.text() : std::string_view();
}
inline std::string_view XmlNode::value() const {
    if (!tree_) return {};
    const XmlTree::Entry& e = tree_->entries_[index_];
    return e.kind == XmlKind::Text || e.kind == XmlKind::Data ? e.text() : std::string_view();
}
inline std::span<const XmlAttribute> XmlNode::attributes() const {
    if (!tree_) return {};
    const XmlTree::Entry& e = tree_->entries_[index_];
    return std::span<const XmlAttribute>(tree_->attributes_).subspan(e.first_attribute, e.attribute_count);
}
inline XmlNode XmlNode::first_child() const {
    if (!tree_) return {};
    const std::uint32_t i = tree_->entries_[index_].first_child;
    return i == XmlTree::kNone ? XmlNode() : XmlNode(tree_, i);
}
inline XmlNode XmlNode::next_sibling() const {
    if (!tree_) return {};
    const std::uint32_t i = tree_->entries_[index_].next_sibling;
    return i == XmlTree::kNone ? XmlNode() : XmlNode(tree_, i);
}
inline XmlNode XmlNode::parent() const {
    if (!tree_) return {};
    const std::uint32_t i = tree_->entries_[index_].parent;
    return i == XmlTree::kNone ? XmlNode() : XmlNode(tree_, i);
}

}  // namespace kiv::convert::detail
