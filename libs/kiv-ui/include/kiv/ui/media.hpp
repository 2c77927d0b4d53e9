#pragma once
// Media shown by address. A view registers the bytes of a picture, a sound or
// a film with the registry and puts the address it gets in its `src`; both
// hosts serve the bytes from memory under that address (the desktop window
// under kiv://app/media/..., the test host under /media/... of its server),
// so that no media bytes travel in a patch or a page message. The bytes are
// shared with the view, never copied; the last copy of the returned reference
// unregisters them.
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::ui {

using MediaBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Every media address starts so; it is a path of the page's own origin.
inline constexpr std::string_view media_path_prefix = "/media/";

// One registered file. Copies share the registration; the address stays
// served while any copy lives. An empty reference has an empty address.
class MediaRef {
public:
    MediaRef() = default;
    const std::string& address() const;
    explicit operator bool() const { return static_cast<bool>(entry_); }
    friend bool operator==(const MediaRef& a, const MediaRef& b) { return a.address() == b.address(); }

    struct Entry;

private:
    friend MediaRef register_media(std::string_view, std::string_view, MediaBytes);
    friend MediaRef register_media(std::string_view, std::string_view, std::shared_ptr<const void>,
                                   std::span<const std::uint8_t>);
    explicit MediaRef(std::shared_ptr<const Entry> e) : entry_(std::move(e)) {}
    std::shared_ptr<const Entry> entry_;
};

// Registers the bytes under an address made of a random part (so that no
// page guesses another's) and the last part of `name`; `mime` is the type
// the hosts answer with. Null bytes register as an empty file.
MediaRef register_media(std::string_view name, std::string_view mime, MediaBytes bytes);
// The same for bytes that lie inside a larger buffer (one file of a bundle):
// `owner` keeps them alive while the file is registered or being served, and
// nothing is copied.
MediaRef register_media(std::string_view name, std::string_view mime, std::shared_ptr<const void> owner,
                        std::span<const std::uint8_t> bytes);

struct ServedMedia {
    std::string mime;
    MediaBytes bytes;  // the registered vector, when one was; null for bytes inside an owner
    // What hosts serve: the bytes, and what keeps them alive while they are read.
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> data;
};
// For hosts: the file registered under this path ("/media/..."; a query or
// fragment is ignored), if it is still registered.
std::optional<ServedMedia> find_media(std::string_view path);
// For tests: how many files are registered now.
std::size_t registered_media_count();

// Files the page hands over: a picked or dropped file's bytes go to the
// host by a request of the page's own (a POST to this path), never through a
// message; the message names the file by the id the host answered, and the
// program takes the bytes once. What a page handed over and never claimed
// goes with the page.
inline constexpr std::string_view hand_over_path = "/hand-over";
// At most this much waits to be claimed at once; a file past it is refused.
inline constexpr std::size_t max_handed_over_bytes = std::size_t{1} << 30;
// The page hands a large file over in parts, each a request of its own, so
// that it never holds the whole file at once: the first part gets an id, the
// later ones name it ("id" in the address) and are added at its end.
inline constexpr std::size_t hand_over_part_bytes = std::size_t{8} << 20;
// Keeps the bytes (after those of `to`, when it names a file not yet
// claimed); the id to claim them by, or empty when refused (too much waiting,
// or `to` unknown).
std::string keep_handed_over(std::vector<std::uint8_t> bytes, std::string_view to = {}, std::size_t whole = 0);
// For hosts: one part as the page sends it, its address's query read for
// "id" (the file it continues) and "size" (the whole file's, on the first).
std::string keep_handed_over_part(std::vector<std::uint8_t> bytes, std::string_view query);
// Small files travel many to a request (its address's query says
// "files=<count>"), so that a drop of hundreds of copies is not hundreds of
// requests: the body is each file's size in decimal digits, one a line
// ("\n"), then the files' bytes one after the other, nothing after them.
// The files' bytes in the body, in their order; nullopt for a body of
// another form (a size that is not plain digits, a line missing, bytes
// short or left over, no file at all), which is refused whole.
std::optional<std::vector<std::span<const std::uint8_t>>> split_hand_over_batch(std::span<const std::uint8_t> body,
                                                                               std::size_t count);
// The other form of a batch, from a page that does not ask each file's size
// first (in the window, each size is a question to the web view's own
// process): the query also says "cut=<mark>", a mark the page drew for the
// batch (`hand_over_cut_digits` lowercase hexadecimal digits), and the body is the files' bytes
// with the mark between each two. nullopt for a mark of another form or a
// body whose marks are not one fewer than its files.
inline constexpr std::size_t hand_over_cut_digits = 32;
std::optional<std::vector<std::span<const std::uint8_t>>> split_marked_hand_over_batch(
    std::span<const std::uint8_t> body, std::size_t count, std::string_view cut);
// A marked batch's files are kept under ids the page knows as soon as it has
// sent them, before any answer: "<mark>.<place>", the place of the file in
// its batch counted from 0, so that it can name them in a message at once
// (the program then waits for them: see `HandedOverArrival`). A mark comes
// once: a batch whose mark came before is refused whole, and a refused batch
// whose mark has the right form still counts as come, so that no one waits
// for its files.
std::string marked_hand_over_id(std::string_view cut, std::size_t place);
// For hosts: one request to the hand-over path, its address's query and its
// body as they came; the text to answer with: the id of the part, or for many
// files their ids one a line in their order, an empty line for a file
// refused (too much waiting). nullopt: refused whole (a malformed batch, a
// part refused).
std::optional<std::string> answer_hand_over(std::vector<std::uint8_t> body, std::string_view query);
// The bytes under the id, once; nullopt for an unknown or claimed id.
std::optional<std::vector<std::uint8_t>> take_handed_over(std::string_view id);
// On the main loop, `co_await HandedOverArrival(id)` claims the file under the
// id as take_handed_over does, once it can say: at once for a file waiting, a
// file claimed or an id of no marked batch; for the file of a marked batch
// whose mark has not come yet, when that batch has come or been refused, or
// the page has gone (nullopt then). A batch that does not come while no
// other hand-over comes either, for `default_hand_over_patience` (or what
// `set_hand_over_patience` set), is given up: nullopt, and the batch is
// refused should it come later.
inline constexpr std::chrono::milliseconds default_hand_over_patience{30'000};
// For tests: a shorter patience.
void set_hand_over_patience(std::chrono::milliseconds patience);
class HandedOverArrival {
  public:
    explicit HandedOverArrival(std::string id);
    HandedOverArrival(const HandedOverArrival&) = delete;
    HandedOverArrival& operator=(const HandedOverArrival&) = delete;
    ~HandedOverArrival();
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> h);
    std::optional<std::vector<std::uint8_t>> await_resume();

    // For the registry, under its lock.
    bool ready_locked() const;
    const std::string& mark() const { return mark_; }
    std::coroutine_handle<> handle;
    unsigned timer = 0;  // the main loop's source that gives up the wait

  private:
    std::string id_;
    std::string mark_;         // of a marked batch's file; empty for other ids
    std::uint64_t epoch_ = 0;  // the page's, when it began to wait
};
// The page went: what it handed over and never claimed is dropped.
void drop_handed_over();
// For tests: how many files wait to be claimed.
std::size_t handed_over_count();

// A byte range asked for by an HTTP "Range" header, resolved against the
// file's size: [first, last], both included.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
// Not asked: no header, or a form answered with the whole file (several
// ranges, a unit other than bytes, bad syntax). Not satisfiable: the range
// starts past the end (answered 416).
struct RangeRequest {
    bool asked = false;
    bool satisfiable = true;
    ByteRange range;
};
RangeRequest parse_byte_range(std::string_view header, std::uint64_t size);

}  // namespace kiv::ui
