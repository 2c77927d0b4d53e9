#include "xml_tree.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <array>

namespace kiv::convert::detail {

struct XmlTree::Pugi {
    pugi::xml_document document;
};

XmlTree::XmlTree() = default;
XmlTree::~XmlTree() = default;

void XmlTree::clear() {
    entries_.clear();
    attributes_.clear();
    decoded_.clear();
    pugi_.reset();
}

XmlNode XmlTree::document_element() const {
    for (XmlNode n = document().first_child(); n; n = n.next_sibling())
        if (n.is_element()) return n;
    return {};
}

std::optional<std::string> XmlTree::read(std::string_view text) {
    if (scan(text)) return std::nullopt;
    return read_with_pugixml(text);
}

namespace {

// Appends nodes under the open elements, each as the last child of the
// innermost one.
class TreeBuilder {
public:
    explicit TreeBuilder(std::vector<XmlTree::Entry>& entries) : entries_(entries) {
        entries_.push_back({XmlKind::Document});
        open_.push_back({0, XmlTree::kNone});
    }

    std::uint32_t add(XmlTree::Entry entry) {
        const auto index = static_cast<std::uint32_t>(entries_.size());
        Open& parent = open_.back();
        entry.parent = parent.index;
        entries_.push_back(entry);
        if (parent.last_child == XmlTree::kNone) entries_[parent.index].first_child = index;
        else entries_[parent.last_child].next_sibling = index;
        parent.last_child = index;
        return index;
    }

    void enter(std::uint32_t element) { open_.push_back({element, XmlTree::kNone}); }
    void leave() { open_.pop_back(); }
    // The number of elements open (the document is not counted).
    std::size_t depth() const { return open_.size() - 1; }
    std::string_view innermost_name() const { return entries_[open_.back().index].name; }

private:
    struct Open {
        std::uint32_t index, last_child;
    };
    std::vector<XmlTree::Entry>& entries_;
    std::vector<Open> open_;
};

// What the scan asks of a byte, told once per byte value.
enum CharClass : std::uint8_t { kSpace = 1, kNameStart = 2, kName = 4 };
constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> table{};
    for (const char c : std::string_view(" \t\n")) table[static_cast<unsigned char>(c)] = kSpace;
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        if (start) table[c] = kNameStart | kName;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') table[c] = kName;
    }
    return table;
}();

inline bool is(char c, CharClass what) { return (kClasses[static_cast<unsigned char>(c)] & what) != 0; }
inline bool xml_space(char c) { return is(c, kSpace); }

inline std::size_t name_end(std::string_view s, std::size_t from) {
    if (from >= s.size() || !is(s[from], kNameStart)) return from;
    ++from;
    while (from < s.size() && is(s[from], kName)) ++from;
    return from;
}

// The text with the five references every XML reader knows decoded, or none
// when it holds any other.
std::optional<std::string> decode_plain_references(std::string_view s) {
    static constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t amp = s.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(s.substr(pos));
            break;
        }
        out.append(s.substr(pos, amp - pos));
        bool known = false;
        for (const auto& [reference, c] : kReferences) {
            if (!s.substr(amp).starts_with(reference)) continue;
            out += c;
            pos = amp + reference.size();
            known = true;
            break;
        }
        if (!known) return std::nullopt;
    }
    return out;
}

}  // namespace

// The plain form: an optional declaration first; elements and attributes with
// ASCII names; attribute values without references, markup or white space
// other than spaces; texts whose only references are the five named ones;
// non-empty CDATA; comments; no carriage return, no NUL, no document type, no
// processing instruction; one root with nothing but white space and comments
// around it. Everything else is left to pugixml.
bool XmlTree::scan(std::string_view s) {
    clear();
    const auto refuse = [this] {
        clear();
        return false;
    };
    if (s.find('\0') != std::string_view::npos || s.find('\r') != std::string_view::npos) return refuse();
    TreeBuilder tree(entries_);
    std::size_t pos = 0;
    if (s.starts_with("<?xml") && s.size() > 5 && (xml_space(s[5]) || s[5] == '?')) {
        const std::size_t end = s.find("?>", 5);
        if (end == std::string_view::npos) return refuse();
        pos = end + 2;
    }
    bool root_done = false;
    const std::size_t n = s.size();
    // A guess at the size of the tree, so that it seldom grows while read.
    entries_.reserve(n / 24);
    attributes_.reserve(n / 96);
    while (pos < n) {
        // White space up to the next tag, the usual text between elements,
        // is stepped over without a search.
        std::size_t lt = pos;
        while (lt < n && xml_space(s[lt])) ++lt;
        if (lt < n && s[lt] != '<') {
            lt = std::min(s.find('<', lt), n);
            const std::string_view text = s.substr(pos, lt - pos);
            if (tree.depth() == 0) return refuse();
            Entry entry{XmlKind::Text};
            if (text.find('&') == std::string_view::npos) {
                entry.value = text;
            } else {
                auto decoded = decode_plain_references(text);
                if (!decoded) return refuse();
                entry.value = decoded_.emplace_back(std::move(*decoded));
            }
            tree.add(entry);
        }
        if (lt >= n) break;
        pos = lt;
        const std::string_view rest = s.substr(pos);
        if (rest.size() > 1 && rest[1] == '!' && rest.starts_with("<!--")) {
            const std::size_t end = s.find("-->", pos + 4);
            if (end == std::string_view::npos) return refuse();
            pos = end + 3;
            continue;
        }
        if (rest.size() > 1 && rest[1] == '!' && rest.starts_with("<![CDATA[")) {
            const std::size_t end = s.find("]]>", pos + 9);
            if (tree.depth() == 0 || end == std::string_view::npos || end == pos + 9) return refuse();
            tree.add({XmlKind::Data, kNone, kNone, kNone, 0, 0, {}, s.substr(pos + 9, end - pos - 9)});
            pos = end + 3;
            continue;
        }
        if (rest.size() > 1 && rest[1] == '/') {
            // The name is known: the one of the element it must close.
            const std::string_view open = tree.depth() == 0 ? std::string_view() : tree.innermost_name();
            const std::size_t end = rest.substr(2).starts_with(open) ? pos + 2 + open.size() : pos + 2;
            if (end < n && is(s[end], kName)) return refuse();
            std::size_t close = end;
            while (close < n && xml_space(s[close])) ++close;
            if (tree.depth() == 0 || end == pos + 2 || close >= n || s[close] != '>') return refuse();
            tree.leave();
            if (tree.depth() == 0) root_done = true;
            pos = close + 1;
            continue;
        }
        const std::size_t end = name_end(s, pos + 1);
        if (end == pos + 1 || (tree.depth() == 0 && root_done)) return refuse();
        Entry element{XmlKind::Element};
        element.name = s.substr(pos + 1, end - pos - 1);
        element.first_attribute = static_cast<std::uint32_t>(attributes_.size());
        std::size_t p = end;
        bool closed = false;
        while (true) {
            const std::size_t before = p;
            while (p < n && xml_space(s[p])) ++p;
            if (p >= n) return refuse();
            if (s[p] == '>') {
                ++p;
                break;
            }
            if (s[p] == '/') {
                if (p + 1 >= n || s[p + 1] != '>') return refuse();
                p += 2;
                closed = true;
                break;
            }
            const std::size_t attribute_end = name_end(s, p);
            if (p == before || attribute_end == p) return refuse();
            const std::string_view name = s.substr(p, attribute_end - p);
            p = attribute_end;
            while (p < n && xml_space(s[p])) ++p;
            if (p >= n || s[p] != '=') return refuse();
            ++p;
            while (p < n && xml_space(s[p])) ++p;
            if (p >= n || (s[p] != '"' && s[p] != '\'')) return refuse();
            const std::size_t value_end = s.find(s[p], p + 1);
            if (value_end == std::string_view::npos) return refuse();
            const std::string_view value = s.substr(p + 1, value_end - p - 1);
            if (value.find_first_of("&<\t\n") != std::string_view::npos) return refuse();
            attributes_.push_back({name, value});
            p = value_end + 1;
            if (p < n && !xml_space(s[p]) && s[p] != '/' && s[p] != '>') return refuse();
        }
        element.attribute_count = static_cast<std::uint32_t>(attributes_.size()) - element.first_attribute;
        const std::uint32_t index = tree.add(element);
        if (!closed) tree.enter(index);
        else if (tree.depth() == 0) root_done = true;
        pos = p;
    }
    if (tree.depth() != 0 || !root_done) return refuse();
    return true;
}

std::optional<std::string> XmlTree::read_with_pugixml(std::string_view text) {
    clear();
    pugi_ = std::make_unique<Pugi>();
    // No document type is expanded and nothing outside the text is ever read:
    // pugixml skips a DOCTYPE and leaves undeclared references as written.
    const pugi::xml_parse_result parsed =
        pugi_->document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        std::string error = parsed.description();
        clear();
        return error;
    }
    TreeBuilder tree(entries_);
    const pugi::xml_node root = pugi_->document;
    // Without recursion: a file nested a million levels deep must not exhaust
    // the stack.
    pugi::xml_node node = root.first_child();
    while (node) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element) {
            Entry element{XmlKind::Element};
            element.name = node.name();
            element.first_attribute = static_cast<std::uint32_t>(attributes_.size());
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                attributes_.push_back({a.name(), a.value()});
            element.attribute_count = static_cast<std::uint32_t>(attributes_.size()) - element.first_attribute;
            const std::uint32_t index = tree.add(element);
            if (pugi::xml_node first = node.first_child()) {
                tree.enter(index);
                node = first;
                continue;
            }
        } else if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            tree.add({type == pugi::node_pcdata ? XmlKind::Text : XmlKind::Data, kNone, kNone, kNone, 0, 0, {},
                      node.value()});
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            if (node == root) return std::nullopt;
            tree.leave();
        }
        if (node) node = node.next_sibling();
    }
    return std::nullopt;
}

}  // namespace kiv::convert::detail
