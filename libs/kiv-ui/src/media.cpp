#include "kiv/ui/media.hpp"

#include <charconv>
#include <map>
#include <mutex>

#include <glib.h>

#include "random_token.hpp"

namespace kiv::ui {

struct MediaRef::Entry {
    std::string address;
    ~Entry();
};

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, ServedMedia, std::less<>> files;  // address -> file
};

Registry& registry() {
    static Registry r;
    return r;
}

struct HandedOver {
    std::mutex lock;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
    std::size_t bytes = 0;
};

HandedOver& handed_over() {
    static HandedOver h;
    return h;
}

// The last part of the name, kept to the characters an address carries as
// they are, so that the address stays readable and keeps its extension.
std::string address_name(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        out += plain ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") out = "file";
    return out;
}

const std::string& empty_text() {
    static const std::string e;
    return e;
}

std::optional<std::uint64_t> read_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

MediaRef::Entry::~Entry() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    r.files.erase(address);
}

const std::string& MediaRef::address() const { return entry_ ? entry_->address : empty_text(); }

namespace {

std::shared_ptr<const MediaRef::Entry> register_served(std::string_view name, ServedMedia file) {
    auto entry = std::make_shared<MediaRef::Entry>();
    entry->address = std::string(media_path_prefix) + detail::random_token() + "/" + address_name(name);
    Registry& r = registry();
    {
        const std::lock_guard hold(r.lock);
        r.files.insert_or_assign(entry->address, std::move(file));
    }
    return entry;
}

}  // namespace

MediaRef register_media(std::string_view name, std::string_view mime, MediaBytes bytes) {
    if (!bytes) bytes = std::make_shared<const std::vector<std::uint8_t>>();
    const std::span<const std::uint8_t> data(*bytes);
    return MediaRef(register_served(name, ServedMedia{std::string(mime), bytes, bytes, data}));
}

MediaRef register_media(std::string_view name, std::string_view mime, std::shared_ptr<const void> owner,
                        std::span<const std::uint8_t> bytes) {
    if (!owner) bytes = {};
    return MediaRef(register_served(name, ServedMedia{std::string(mime), nullptr, std::move(owner), bytes}));
}

std::optional<ServedMedia> find_media(std::string_view path) {
    if (const std::size_t cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    const auto found = r.files.find(path);
    if (found == r.files.end()) return std::nullopt;
    return found->second;
}

std::size_t registered_media_count() {
    Registry& r = registry();
    const std::lock_guard hold(r.lock);
    return r.files.size();
}

std::string keep_handed_over(std::vector<std::uint8_t> bytes, std::string_view to, std::size_t whole) {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    if (bytes.size() > max_handed_over_bytes - h.bytes) return {};
    if (!to.empty()) {
        const auto found = h.files.find(to);
        if (found == h.files.end()) return {};
        found->second.insert(found->second.end(), bytes.begin(), bytes.end());
        h.bytes += bytes.size();
        return std::string(to);
    }
    std::string id = detail::random_token();
    // The whole file's room at once: later parts are added without moving it.
    if (whole > bytes.size() && whole <= max_handed_over_bytes - h.bytes) bytes.reserve(whole);
    h.bytes += bytes.size();
    h.files.insert_or_assign(id, std::move(bytes));
    return id;
}

std::string keep_handed_over_part(std::vector<std::uint8_t> bytes, std::string_view query) {
    std::string to;
    std::size_t whole = 0;
    if (!query.empty()) {
        const std::string q(query);
        if (GHashTable* params = g_uri_parse_params(q.c_str(), -1, "&", G_URI_PARAMS_NONE, nullptr)) {
            if (const auto* id = static_cast<const char*>(g_hash_table_lookup(params, "id"))) to = id;
            if (const auto* size = static_cast<const char*>(g_hash_table_lookup(params, "size")))
                whole = static_cast<std::size_t>(read_number(size).value_or(0));
            g_hash_table_unref(params);
        }
    }
    // A part naming no file it continues starts one; one naming a file gone
    // or claimed is refused.
    if (!to.empty() && to.find_first_not_of("0123456789abcdef") != std::string::npos) return {};
    return keep_handed_over(std::move(bytes), to, whole);
}

std::optional<std::vector<std::uint8_t>> take_handed_over(std::string_view id) {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    const auto found = h.files.find(id);
    if (found == h.files.end()) return std::nullopt;
    std::vector<std::uint8_t> out = std::move(found->second);
    h.files.erase(found);
    h.bytes -= out.size();
    return out;
}

void drop_handed_over() {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    h.files.clear();
    h.bytes = 0;
}

std::size_t handed_over_count() {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    return h.files.size();
}

RangeRequest parse_byte_range(std::string_view header, std::uint64_t size) {
    RangeRequest out;
    header = trimmed(header);
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit)) return out;
    const std::string_view spec = trimmed(header.substr(unit.size()));
    if (spec.find(',') != std::string_view::npos) return out;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return out;
    const std::string_view a = trimmed(spec.substr(0, dash));
    const std::string_view b = trimmed(spec.substr(dash + 1));
    ByteRange range;
    if (a.empty()) {
        // "-n": the last n bytes.
        const auto n = read_number(b);
        if (!n) return out;
        out.asked = true;
        if (*n == 0 || size == 0) {
            out.satisfiable = false;
            return out;
        }
        range.first = *n >= size ? 0 : size - *n;
        range.last = size - 1;
    } else {
        const auto first = read_number(a);
        const auto last = b.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : read_number(b);
        if (!first || !last || *last < *first) return out;
        out.asked = true;
        if (*first >= size) {
            out.satisfiable = false;
            return out;
        }
        range.first = *first;
        range.last = std::min(*last, size - 1);
    }
    out.range = range;
    return out;
}

}  // namespace kiv::ui
