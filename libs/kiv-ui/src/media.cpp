#include "kiv/ui/media.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <utility>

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
    // Every mark a batch came with, kept or refused, until the page goes.
    std::set<std::string, std::less<>> marks;
    // Counts the pages gone: a wait begun on one ends with it.
    std::uint64_t epoch = 0;
    // Main loop only, under the lock: who waits for a batch to come, and
    // whether a turn of the main loop is asked to look at them again.
    std::vector<HandedOverArrival*> waiting;
    bool wake_asked = false;
    // When the last hand-over request came (monotonic, in microseconds), and
    // how long one waits for a batch while none comes.
    std::int64_t last_came = 0;
    std::chrono::milliseconds patience = default_hand_over_patience;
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

namespace {

bool is_cut(std::string_view cut) {
    return cut.size() == hand_over_cut_digits && cut.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The mark of a marked batch's file id ("<mark>.<place>"); empty for any other id.
std::string_view mark_of(std::string_view id) {
    const std::size_t dot = id.find('.');
    if (dot != hand_over_cut_digits || !is_cut(id.substr(0, dot)) || dot + 1 == id.size() ||
        id.find_first_not_of("0123456789", dot + 1) != std::string_view::npos)
        return {};
    return id.substr(0, dot);
}

// Resumes, one at a time, those who wait for what has come: a resumed one
// may end others, so the list is read again after each.
gboolean wake_arrivals(gpointer) {
    HandedOver& h = handed_over();
    for (;;) {
        std::coroutine_handle<> next;
        {
            const std::lock_guard hold(h.lock);
            h.wake_asked = false;
            const auto found = std::find_if(h.waiting.begin(), h.waiting.end(),
                                            [](const HandedOverArrival* w) { return w->ready_locked(); });
            if (found == h.waiting.end()) return G_SOURCE_REMOVE;
            next = std::exchange((*found)->handle, nullptr);
            h.waiting.erase(found);
        }
        next.resume();
    }
}

// Under the lock: a turn of the main loop to look at those who wait.
void ask_wake_locked(HandedOver& h) {
    if (h.waiting.empty() || std::exchange(h.wake_asked, true)) return;
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, &wake_arrivals, nullptr, nullptr);
}

// Under the lock.
bool keep_locked(HandedOver& h, std::string id, std::vector<std::uint8_t> bytes) {
    if (bytes.size() > max_handed_over_bytes - h.bytes || h.files.contains(id)) return false;
    h.bytes += bytes.size();
    h.files.emplace(std::move(id), std::move(bytes));
    return true;
}

}  // namespace

std::string marked_hand_over_id(std::string_view cut, std::size_t place) {
    return std::string(cut) + "." + std::to_string(place);
}

HandedOverArrival::HandedOverArrival(std::string id) : id_(std::move(id)), mark_(mark_of(id_)) {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    epoch_ = h.epoch;
}

namespace {

// A batch waited for while no hand-over came for the patience's length is
// given up: its mark counts as come, so that the batch is refused should it
// still come, and every file of it is waited for no more.
gboolean lose_patience(gpointer data) {
    auto* w = static_cast<HandedOverArrival*>(data);
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    const auto patience = std::chrono::duration_cast<std::chrono::microseconds>(h.patience).count();
    if (g_get_monotonic_time() - h.last_came < patience) return G_SOURCE_CONTINUE;
    w->timer = 0;
    h.marks.insert(w->mark());
    ask_wake_locked(h);
    return G_SOURCE_REMOVE;
}

}  // namespace

void set_hand_over_patience(std::chrono::milliseconds patience) {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    h.patience = patience;
}

HandedOverArrival::~HandedOverArrival() {
    if (timer) g_source_remove(std::exchange(timer, 0));
    if (!handle) return;
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    std::erase(h.waiting, this);
}

bool HandedOverArrival::ready_locked() const {
    const HandedOver& h = handed_over();
    return mark_.empty() || h.epoch != epoch_ || h.marks.contains(mark_) || h.files.contains(id_);
}

bool HandedOverArrival::await_ready() const {
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    return ready_locked();
}

void HandedOverArrival::await_suspend(std::coroutine_handle<> h) {
    HandedOver& r = handed_over();
    const std::lock_guard hold(r.lock);
    handle = h;
    r.waiting.push_back(this);
    // Come meanwhile: looked at on the next turn.
    if (ready_locked()) {
        ask_wake_locked(r);
        return;
    }
    // Counted from now: what came before this wait began is no news of its batch.
    r.last_came = std::max(r.last_came, g_get_monotonic_time());
    const auto ms = std::max<std::chrono::milliseconds::rep>(r.patience.count(), 1);
    timer = g_timeout_add(static_cast<guint>(std::min<std::chrono::milliseconds::rep>(ms, G_MAXUINT)),
                          &lose_patience, this);
}

std::optional<std::vector<std::uint8_t>> HandedOverArrival::await_resume() {
    if (timer) g_source_remove(std::exchange(timer, 0));
    HandedOver& h = handed_over();
    {
        const std::lock_guard hold(h.lock);
        if (h.epoch != epoch_) return std::nullopt;
    }
    return take_handed_over(id_);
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

namespace {

// What a hand-over request's address says: the file a part continues ("id"),
// the whole file's size on its first part ("size"), or how many files a
// batch carries ("files").
struct HandOverQuery {
    std::string to;
    std::size_t whole = 0;
    std::optional<std::string> files;
    std::optional<std::string> cut;
};

HandOverQuery read_hand_over_query(std::string_view query) {
    HandOverQuery out;
    if (query.empty()) return out;
    const std::string q(query);
    GHashTable* params = g_uri_parse_params(q.c_str(), -1, "&", G_URI_PARAMS_NONE, nullptr);
    if (!params) return out;
    if (const auto* id = static_cast<const char*>(g_hash_table_lookup(params, "id"))) out.to = id;
    if (const auto* size = static_cast<const char*>(g_hash_table_lookup(params, "size")))
        out.whole = static_cast<std::size_t>(read_number(size).value_or(0));
    if (const auto* files = static_cast<const char*>(g_hash_table_lookup(params, "files"))) out.files = files;
    if (const auto* cut = static_cast<const char*>(g_hash_table_lookup(params, "cut"))) out.cut = cut;
    g_hash_table_unref(params);
    return out;
}

std::string keep_part(std::vector<std::uint8_t> bytes, const HandOverQuery& q) {
    // A part naming no file it continues starts one; one naming a file gone
    // or claimed is refused.
    if (!q.to.empty() && q.to.find_first_not_of("0123456789abcdef") != std::string::npos) return {};
    return keep_handed_over(std::move(bytes), q.to, q.whole);
}

// The longest size line: more digits than any size held in memory has.
constexpr std::size_t max_size_digits = 20;

}  // namespace

std::string keep_handed_over_part(std::vector<std::uint8_t> bytes, std::string_view query) {
    return keep_part(std::move(bytes), read_hand_over_query(query));
}

std::optional<std::vector<std::span<const std::uint8_t>>> split_hand_over_batch(std::span<const std::uint8_t> body,
                                                                               std::size_t count) {
    // Each size line takes two bytes at least: a count past that cannot be
    // the body's, and is refused before anything is reserved for it.
    if (count == 0 || count > body.size() / 2) return std::nullopt;
    std::vector<std::size_t> sizes;
    sizes.reserve(count);
    std::size_t at = 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> rest = body.subspan(at);
        const std::size_t line = std::min(rest.size(), max_size_digits + 1);
        const auto* begin = reinterpret_cast<const char*>(rest.data());
        const std::string_view window(begin, line);
        const std::size_t end = window.find('\n');
        if (end == std::string_view::npos || end == 0) return std::nullopt;
        const auto size = read_number(window.substr(0, end));
        if (!size || *size > body.size()) return std::nullopt;
        total += static_cast<std::size_t>(*size);
        if (total > body.size()) return std::nullopt;
        sizes.push_back(static_cast<std::size_t>(*size));
        at += end + 1;
    }
    if (body.size() - at != total) return std::nullopt;
    std::vector<std::span<const std::uint8_t>> files;
    files.reserve(count);
    for (const std::size_t size : sizes) {
        files.push_back(body.subspan(at, size));
        at += size;
    }
    return files;
}

std::optional<std::vector<std::span<const std::uint8_t>>> split_marked_hand_over_batch(
    std::span<const std::uint8_t> body, std::size_t count, std::string_view cut) {
    // The mark is the page's own draw: of another form, it could be a byte
    // run that files hold.
    if (!is_cut(cut)) return std::nullopt;
    // Each file but the first follows a mark: a count past what the body
    // holds is refused before anything is reserved for it.
    if (count == 0 || count - 1 > body.size() / cut.size()) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    std::vector<std::span<const std::uint8_t>> files;
    files.reserve(count);
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(cut, at);
        if (end == std::string_view::npos) break;
        if (files.size() + 1 == count) return std::nullopt;  // a mark too many
        files.push_back(body.subspan(at, end - at));
        at = end + cut.size();
    }
    if (files.size() + 1 != count) return std::nullopt;
    files.push_back(body.subspan(at));
    return files;
}

namespace {

std::optional<std::string> answer_marked_batch(std::span<const std::uint8_t> body, std::optional<std::uint64_t> count,
                                               std::string_view cut, std::string_view to) {
    if (!is_cut(cut)) return std::nullopt;
    HandedOver& h = handed_over();
    const std::lock_guard hold(h.lock);
    // From here on the mark has come, whatever becomes of the batch: those
    // who wait for its files look again.
    if (!h.marks.insert(std::string(cut)).second) return std::nullopt;
    ask_wake_locked(h);
    if (!count || !to.empty()) return std::nullopt;
    const auto files = split_marked_hand_over_batch(body, static_cast<std::size_t>(*count), cut);
    if (!files) return std::nullopt;
    std::string answer;
    answer.reserve(files->size() * (cut.size() + 6));
    for (std::size_t i = 0; i < files->size(); ++i) {
        if (i > 0) answer += '\n';
        const std::span<const std::uint8_t> f = (*files)[i];
        std::string id = marked_hand_over_id(cut, i);
        if (keep_locked(h, id, std::vector<std::uint8_t>(f.begin(), f.end()))) answer += id;
    }
    return answer;
}

}  // namespace

std::optional<std::string> answer_hand_over(std::vector<std::uint8_t> body, std::string_view query) {
    {
        HandedOver& h = handed_over();
        const std::lock_guard hold(h.lock);
        h.last_came = g_get_monotonic_time();
    }
    const HandOverQuery q = read_hand_over_query(query);
    if (!q.files) {
        std::string id = keep_part(std::move(body), q);
        if (id.empty()) return std::nullopt;
        return id;
    }
    // A batch starts files of its own: it continues none.
    const auto count = read_number(*q.files);
    if (q.cut) return answer_marked_batch(body, count, *q.cut, q.to);
    if (!count || !q.to.empty()) return std::nullopt;
    const auto files = split_hand_over_batch(body, static_cast<std::size_t>(*count));
    if (!files) return std::nullopt;
    std::string answer;
    answer.reserve(files->size() * 33);
    for (std::size_t i = 0; i < files->size(); ++i) {
        if (i > 0) answer += '\n';
        const std::span<const std::uint8_t> f = (*files)[i];
        answer += keep_handed_over(std::vector<std::uint8_t>(f.begin(), f.end()));
    }
    return answer;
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
    h.marks.clear();
    ++h.epoch;
    ask_wake_locked(h);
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
