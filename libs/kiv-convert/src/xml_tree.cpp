#include "xml_tree.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

#include "byte_runs.hpp"
#include "util.hpp"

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
        open_.reserve(64);
        open_.emplace_back(0, XmlTree::kNone);
    }

    // The node is made in its place: a node put together elsewhere and
    // copied in would be read back before its parts are stored, which costs
    // the processor more than all the rest of this.
    std::uint32_t add(XmlKind kind, std::string_view text, std::uint32_t first_attribute = 0,
                      std::uint32_t attribute_count = 0) {
        const auto index = static_cast<std::uint32_t>(entries_.size());
        Open& parent = open_.back();
        entries_.emplace_back(kind, parent.index, XmlTree::kNone, XmlTree::kNone, first_attribute,
                              attribute_count, text.data(), text.size());
        if (parent.last_child == XmlTree::kNone) entries_[parent.index].first_child = index;
        else entries_[parent.last_child].next_sibling = index;
        parent.last_child = index;
        return index;
    }

    void enter(std::uint32_t element) { open_.emplace_back(element, XmlTree::kNone); }
    // Forgets the children of the innermost element, which are the last
    // nodes added, all of them closed.
    void drop_innermost_children() {
        Open& innermost = open_.back();
        entries_.resize(innermost.index + 1);
        entries_[innermost.index].first_child = XmlTree::kNone;
        innermost.last_child = XmlTree::kNone;
    }
    void leave() { open_.pop_back(); }
    // The number of elements open (the document is not counted).
    std::size_t depth() const { return open_.size() - 1; }
    std::string_view innermost_name() const { return entries_[open_.back().index].text(); }
    std::uint32_t innermost() const { return open_.back().index; }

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

inline const char* skip_space(const char* p, const char* end) {
    while (p < end && xml_space(*p)) ++p;
    return p;
}

// The end of the name at `p`, or `p` when none starts there.
inline const char* name_end(const char* p, const char* end) {
    if (p >= end || !is(*p, kNameStart)) return p;
    ++p;
    while (p < end && is(*p, kName)) ++p;
    return p;
}

// Whether the bytes from `p` to `end` hold a carriage return or a NUL, which
// the plain form never has. The scan looks for them where it looks for the
// end of a run anyway, instead of two passes over the whole file first; only
// the runs it steps over unread (a declaration, a comment) are looked at so.
inline bool holds_refused_byte(const char* p, const char* end) { return find_first_of<'\r', '\0'>(p, end) != end; }

// Where the "]]>" that closes a CDATA section starts, from `p` on, or `end`
// (also for a section that holds a carriage return or a NUL).
inline const char* cdata_end(const char* p, const char* end) {
    for (p = find_first_of<']', '\r', '\0'>(p, end); end - p >= 3 && *p == ']';
         p = find_first_of<']', '\r', '\0'>(p + 1, end))
        if (p[1] == ']' && p[2] == '>') return p;
    return end;
}

// Whether the `n` bytes at `a` and `b` are the same, where `b` comes before
// `a` in the text and `end` closes it: a name is compared a word at a time,
// its last few bytes masked in a word that may read on past it.
inline bool same_bytes(const char* a, const char* b, std::size_t n, const char* end) {
    for (; n >= 8; n -= 8, a += 8, b += 8)
        if (load_word(a) != load_word(b)) return false;
    if (n == 0) return true;
    if (end - a < 8) return std::memcmp(a, b, n) == 0;
    const std::uint64_t mask = (std::uint64_t{1} << (8 * n)) - 1;
    return ((load_word(a) ^ load_word(b)) & mask) == 0;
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
bool XmlTree::scan(std::string_view text) { return scan_into(text, nullptr); }

bool XmlTree::scan_by_child(std::string_view text, const std::function<void(XmlNode)>& visit) {
    return scan_into(text, &visit);
}

bool XmlTree::scan_into(std::string_view s, const std::function<void(XmlNode)>* visit) {
    clear();
    const auto refuse = [this] {
        clear();
        return false;
    };
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* p = begin;
    const auto view = [](const char* from, const char* to) {
        return std::string_view(from, static_cast<std::size_t>(to - from));
    };
    if (s.starts_with("<?xml") && s.size() > 5 && (xml_space(s[5]) || s[5] == '?')) {
        const std::size_t close = s.find("?>", 5);
        if (close == std::string_view::npos || holds_refused_byte(begin, begin + close)) return refuse();
        p = begin + close + 2;
    }
    // Room for the whole tree at once, so that it never grows (and is copied)
    // while read: each node but the document starts at a '<' or ends at one.
    if (!visit) {
        entries_.reserve(s.size() / 24);
        attributes_.reserve(s.size() / 96);
    }
    TreeBuilder tree(entries_);
    // A child of the root that ended, once seen, is let go with all it
    // held: its nodes, its attributes and its decoded texts.
    const auto let_child_go = [&](std::uint32_t child) {
        (*visit)(XmlNode(this, child));
        tree.drop_innermost_children();
        const Entry& root = entries_[tree.innermost()];
        attributes_.resize(root.first_attribute + root.attribute_count);
        decoded_.clear();
    };
    bool root_done = false;
    while (p < end) {
        // White space up to the next tag, the usual text between elements,
        // is stepped over without a search.
        const char* lt = skip_space(p, end);
        if (lt < end && *lt != '<') {
            if (tree.depth() == 0) return refuse();
            // One look for the end of the text, for a reference in it and for
            // a byte the plain form never has.
            lt = find_first_of<'<', '&', '\r', '\0'>(lt, end);
            if (lt == end || *lt == '<') {
                tree.add(XmlKind::Text, view(p, lt));
            } else {
                if (*lt != '&') return refuse();
                lt = find_first_of<'<', '\r', '\0'>(lt, end);
                if (lt != end && *lt != '<') return refuse();
                auto decoded = decode_plain_references(view(p, lt));
                if (!decoded) return refuse();
                tree.add(XmlKind::Text, decoded_.emplace_back(std::move(*decoded)));
            }
        }
        if (lt >= end) break;
        p = lt;
        const char second = p + 1 < end ? p[1] : '\0';
        if (second == '!') {
            const std::string_view rest = view(p, end);
            if (rest.starts_with("<!--")) {
                const std::size_t close = rest.find("-->", 4);
                if (close == std::string_view::npos || holds_refused_byte(p + 4, p + close)) return refuse();
                p += close + 3;
                continue;
            }
            if (rest.starts_with("<![CDATA[")) {
                const char* const data = p + 9;
                const char* const close = cdata_end(data, end);
                if (tree.depth() == 0 || close == end || close == data) return refuse();
                tree.add(XmlKind::Data, view(data, close));
                p = close + 3;
                continue;
            }
            return refuse();
        }
        if (second == '/') {
            // The name is known: the one of the element it must close.
            if (tree.depth() == 0) return refuse();
            const std::string_view name = tree.innermost_name();
            const char* q = p + 2;
            if (static_cast<std::size_t>(end - q) < name.size() ||
                !same_bytes(q, name.data(), name.size(), end))
                return refuse();
            q += name.size();
            if (q < end && is(*q, kName)) return refuse();
            q = skip_space(q, end);
            if (q >= end || *q != '>') return refuse();
            const std::uint32_t closed = tree.innermost();
            tree.leave();
            if (tree.depth() == 0) root_done = true;
            else if (visit && tree.depth() == 1) let_child_go(closed);
            p = q + 1;
            continue;
        }
        const char* q = name_end(p + 1, end);
        if (q == p + 1 || (tree.depth() == 0 && root_done)) return refuse();
        const std::string_view name = view(p + 1, q);
        const auto first_attribute = static_cast<std::uint32_t>(attributes_.size());
        bool closed = false;
        while (true) {
            const char* const before = q;
            q = skip_space(q, end);
            if (q >= end) return refuse();
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q + 1 >= end || q[1] != '>') return refuse();
                q += 2;
                closed = true;
                break;
            }
            const char* const attribute_end = name_end(q, end);
            if (q == before || attribute_end == q) return refuse();
            const std::string_view attribute_name = view(q, attribute_end);
            q = skip_space(attribute_end, end);
            if (q >= end || *q != '=') return refuse();
            q = skip_space(q + 1, end);
            if (q >= end || (*q != '"' && *q != '\'')) return refuse();
            // The closing quote, found in the same look as what the value of
            // the plain form never holds.
            const char* const value_start = q + 1;
            const char* const value_end =
                *q == '"' ? find_first_of<'"', '&', '<', '\t', '\n', '\r', '\0'>(value_start, end)
                          : find_first_of<'\'', '&', '<', '\t', '\n', '\r', '\0'>(value_start, end);
            if (value_end == end || *value_end != *q) return refuse();
            attributes_.emplace_back(attribute_name, view(value_start, value_end));
            q = value_end + 1;
            if (q < end && !xml_space(*q) && *q != '/' && *q != '>') return refuse();
        }
        const auto attribute_count = static_cast<std::uint32_t>(attributes_.size()) - first_attribute;
        const std::uint32_t index = tree.add(XmlKind::Element, name, first_attribute, attribute_count);
        if (!closed) tree.enter(index);
        else if (tree.depth() == 0) root_done = true;
        else if (visit && tree.depth() == 1) let_child_go(index);
        p = q;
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
            const auto first_attribute = static_cast<std::uint32_t>(attributes_.size());
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                attributes_.emplace_back(a.name(), a.value());
            const std::uint32_t index =
                tree.add(XmlKind::Element, node.name(), first_attribute,
                         static_cast<std::uint32_t>(attributes_.size()) - first_attribute);
            if (pugi::xml_node first = node.first_child()) {
                tree.enter(index);
                node = first;
                continue;
            }
        } else if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            tree.add(type == pugi::node_pcdata ? XmlKind::Text : XmlKind::Data, node.value());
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
