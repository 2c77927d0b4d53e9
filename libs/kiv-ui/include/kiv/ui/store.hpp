#pragma once
// The program's durable key-value store: one file per key in the program's
// own data folder (0700, files 0600). A write returns once it is on disk:
// the value goes to a temporary file, which is flushed, renamed over the old
// one, and the folder is flushed. Each file carries a magic, the value's
// length and a checksum, so a torn or foreign file reads as absent and a
// crash leaves either the old value or the new one, never a mix.
//
// Keys obey the storage character rule (ASCII letters, digits and + - . / = _,
// not empty); anything else is refused before a file is touched. The key
// becomes the file name with "/" and a leading "." escaped, so every key has
// its own plain file and no key names a temporary or hidden one. A key whose
// name would pass the file system's 255 bytes has a name made of its start
// and a digest of the whole key, and its file holds the whole key before
// the value; a read checks that key, so every allowed key is kept, whatever
// its length.
//
// One running program writes a folder: opening takes an exclusive lock on
// it for the life of the Store (the system frees it when the process ends),
// and a second opening while it is held is refused before anything is
// written.
//
// A Store is safe to use from several threads at once: it holds only its
// folder. Two writes of one key end with the value of the last rename.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::ui {

enum class StoreError : std::uint8_t {
    CannotCreate,   // the folder could not be made or is not a folder
    OtherProgram,   // the folder belongs to another program
    InUse,          // another running program holds the folder
};

class Store {
public:
    // Bytes of a stored file before the value: magic, length, checksum.
    static constexpr std::size_t HEADER_BYTES = 20;

    // $XDG_DATA_HOME/<program>, else ~/.local/share/<program>. The program
    // name is a plain folder name.
    static std::filesystem::path data_folder(std::string_view program);

    // Opens the folder for this program, making it (0700) when missing and
    // marking it as the program's; a folder another program marked is
    // refused, so two programs never share one. Clears the temporary files
    // a crash left, once the folder's lock is held.
    static std::expected<std::shared_ptr<Store>, StoreError> open(const std::filesystem::path& folder,
                                                                 std::string_view program);

    // The storage character rule, and not empty.
    static bool key_allowed(std::string_view key);

    // The value; none for an absent key, a refused key, or a file that does
    // not read whole (torn, truncated, altered, foreign).
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
    std::optional<std::string> get_text(std::string_view key) const;
    // The raw bytes of the key's file when it is there but does not read
    // whole, so that a caller may keep a damaged value aside rather than
    // lose it; none when it reads, is absent or is empty.
    std::optional<std::vector<std::uint8_t>> get_damaged(std::string_view key) const;

    // Durable on return. An empty value removes the key (a stored empty value
    // does not exist). False for a refused key or a failed write; the old
    // value then stays.
    bool put(std::string_view key, std::span<const std::uint8_t> value) const;
    bool put_text(std::string_view key, std::string_view value) const;
    // Durable on return; true also when the key was absent.
    bool remove(std::string_view key) const;

    // Every stored key, whole, in byte order (whether or not its value
    // reads; a long key only when its file still holds it).
    std::vector<std::string> keys() const;

    const std::filesystem::path& folder() const { return folder_; }

    // The file that holds a key (for tests of crashes and torn files).
    std::filesystem::path file_of(std::string_view key) const;
    // The bytes a value is stored as.
    static std::vector<std::uint8_t> encode(std::span<const std::uint8_t> value);

    // A store of the folder that holds no lock (open() takes it).
    explicit Store(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

private:
    std::filesystem::path folder_;
    int lock_fd_ = -1;
};

// The store of the runtime's host (Runtime::current()); null when the host
// has none. Shared, so that work on another thread may keep it.
std::shared_ptr<Store> store();

}  // namespace kiv::ui
