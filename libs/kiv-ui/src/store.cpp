#include "kiv/ui/store.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kiv/ui/host.hpp"
#include "kiv/ui/runtime.hpp"

namespace kiv::ui {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'K', 'I', 'V', 'S', 'T', 'O', 'R', '1'};
// Before the usual header in the file of a long key: this magic, the key's
// length (4 bytes) and the key itself.
constexpr std::array<std::uint8_t, 8> kLongMagic = {'K', 'I', 'V', 'S', 'T', 'K', 'E', 'Y'};
constexpr std::size_t kLongPrefixBytes = kLongMagic.size() + 4;
constexpr const char* kProgramMark = ".program";
// Held (flock) by the one running program that writes the folder.
constexpr const char* kLockFile = ".lock";
constexpr std::string_view kTempPrefix = ".tmp-";
// A file name longer than this is refused by the file system (NAME_MAX).
constexpr std::size_t kMaxFileName = 255;
// The readable start of a long key's file name, before its digest.
constexpr std::size_t kLongNameStart = 120;
constexpr std::string_view kDigestMark = "%#";

bool allowed_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '/' || c == '=' || c == '_';
}

// "%" is outside the character rule, so escaped names never meet a plain key;
// no file of a key starts with ".", which the marks and temporary files keep.
std::string escaped_name(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 4);
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '/')
            out += "%2F";
        else if (key[i] == '.' && i == 0)
            out += "%2E";
        else
            out += key[i];
    }
    return out;
}

// A key whose escaped name would not fit in a file name: its readable start
// and the SHA-256 of the whole key, which is also kept inside the file.
bool long_name(std::string_view name) { return name.size() > kMaxFileName; }

std::string file_name(std::string_view key) {
    std::string name = escaped_name(key);
    if (!long_name(name)) return name;
    std::size_t start = kLongNameStart;
    // Never cut an escape in two.
    for (std::size_t i = start - 2; i < start; ++i)
        if (name[i] == '%') start = i;
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()),
                                                key.size());
    name.resize(start);
    name += kDigestMark;
    name += digest;
    g_free(digest);
    return name;
}

bool digest_name(std::string_view name) { return name.find(kDigestMark) != std::string_view::npos; }

std::optional<std::string> key_of_file(std::string_view name) {
    if (name.empty() || name.front() == '.' || digest_name(name)) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            out += name[i];
            continue;
        }
        const std::string_view code = name.substr(i, 3);
        if (code == "%2F")
            out += '/';
        else if (code == "%2E")
            out += '.';
        else
            return std::nullopt;
        i += 2;
    }
    if (!Store::key_allowed(out) || file_name(out) != name) return std::nullopt;
    return out;
}

void put_le(std::uint8_t* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t get_le(const std::uint8_t* in, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

std::uint32_t checksum(std::span<const std::uint8_t> value) {
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), value.data(), value.size()));
}

std::array<std::uint8_t, Store::HEADER_BYTES> header_of(std::span<const std::uint8_t> value) {
    std::array<std::uint8_t, Store::HEADER_BYTES> h{};
    std::copy(kMagic.begin(), kMagic.end(), h.begin());
    put_le(h.data() + 8, value.size(), 8);
    put_le(h.data() + 16, checksum(value), 4);
    return h;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool long_key(std::string_view key) { return long_name(escaped_name(key)); }

// The key kept at the start of a long key's file; none when the file does
// not start with one that fits in it.
std::optional<std::string> read_long_key(int fd, std::uint64_t file_size) {
    std::array<std::uint8_t, kLongPrefixBytes> prefix{};
    if (!read_all(fd, prefix.data(), prefix.size()) || !std::equal(kLongMagic.begin(), kLongMagic.end(), prefix.begin()))
        return std::nullopt;
    const std::uint64_t length = get_le(prefix.data() + kLongMagic.size(), 4);
    if (length == 0 || length > file_size - kLongPrefixBytes) return std::nullopt;
    std::string key(length, '\0');
    if (!read_all(fd, reinterpret_cast<std::uint8_t*>(key.data()), key.size())) return std::nullopt;
    return key;
}

// A rename or an unlink is durable once the folder itself is flushed.
bool sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes the bytes to a new temporary file of the folder and flushes it;
// the temporary's path, or none (nothing left behind).
std::optional<std::filesystem::path> write_temporary(const std::filesystem::path& folder,
                                                     std::span<const std::uint8_t> head,
                                                     std::span<const std::uint8_t> body) {
    std::string tmpl = (folder / (std::string(kTempPrefix) + "XXXXXX")).string();
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // made 0600
    if (fd < 0) return std::nullopt;
    bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, head.data(), head.size()) &&
              write_all(fd, body.data(), body.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(tmpl);
}

}  // namespace

std::filesystem::path Store::data_folder(std::string_view program) {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
    }
    return base / std::string(program);
}

std::expected<std::shared_ptr<Store>, StoreError> Store::open(const std::filesystem::path& folder,
                                                              std::string_view program) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(StoreError::CannotCreate);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::unexpected(StoreError::CannotCreate);
    if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return std::unexpected(StoreError::CannotCreate);

    const std::string owner(program);
    const std::span<const std::uint8_t> owner_bytes(reinterpret_cast<const std::uint8_t*>(owner.data()),
                                                    owner.size());
    const std::filesystem::path mark = folder / kProgramMark;
    const int mark_fd = ::open(mark.c_str(), O_RDONLY | O_CLOEXEC);
    if (mark_fd >= 0) {
        char buf[256];
        const ssize_t n = ::read(mark_fd, buf, sizeof buf);
        ::close(mark_fd);
        if (n < 0 || std::string_view(buf, static_cast<std::size_t>(n)) != owner)
            return std::unexpected(StoreError::OtherProgram);
    }

    // One running program per folder: the lock is the process's for its
    // life, and the system frees it when the process ends, however it ends.
    auto store = std::make_shared<Store>(folder);
    store->lock_fd_ = ::open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (store->lock_fd_ < 0) return std::unexpected(StoreError::CannotCreate);
    while (::flock(store->lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return std::unexpected(errno == EWOULDBLOCK ? StoreError::InUse : StoreError::CannotCreate);
    }

    if (mark_fd < 0) {
        auto tmp = write_temporary(folder, {}, owner_bytes);
        if (!tmp || ::rename(tmp->c_str(), mark.c_str()) != 0 || !sync_folder(folder))
            return std::unexpected(StoreError::CannotCreate);
    }

    // Temporary files left by a write that a crash cut short: only the
    // holder of the lock may clear them, no other program writes here now.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(kTempPrefix)) std::filesystem::remove(entry.path(), ec);
    return store;
}

Store::~Store() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool Store::key_allowed(std::string_view key) {
    return !key.empty() &&
           std::all_of(key.begin(), key.end(), [](char c) { return allowed_byte(static_cast<unsigned char>(c)); });
}

std::filesystem::path Store::file_of(std::string_view key) const { return folder_ / file_name(key); }

std::vector<std::uint8_t> Store::encode(std::span<const std::uint8_t> value) {
    const auto head = header_of(value);
    std::vector<std::uint8_t> out(HEADER_BYTES + value.size());
    std::memcpy(out.data(), head.data(), HEADER_BYTES);
    if (!value.empty()) std::memcpy(out.data() + HEADER_BYTES, value.data(), value.size());
    return out;
}

std::optional<std::vector<std::uint8_t>> Store::get(std::string_view key) const {
    if (!key_allowed(key)) return std::nullopt;
    const int fd = ::open(file_of(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    struct stat st {};
    std::array<std::uint8_t, HEADER_BYTES> head{};
    std::uint64_t before = 0;  // the bytes before the header
    bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ours && long_key(key)) {
        // Another key of the same readable start and digest is not this one.
        const auto kept = read_long_key(fd, static_cast<std::uint64_t>(st.st_size));
        ours = kept && *kept == key;
        before = kLongPrefixBytes + key.size();
    }
    if (ours && read_all(fd, head.data(), head.size()) && std::equal(kMagic.begin(), kMagic.end(), head.begin())) {
        const std::uint64_t length = get_le(head.data() + 8, 8);
        // The length is checked against the file before anything is allocated.
        if (length > 0 && length == static_cast<std::uint64_t>(st.st_size) - before - HEADER_BYTES) {
            std::vector<std::uint8_t> value(length);
            std::uint8_t extra = 0;
            if (read_all(fd, value.data(), value.size()) && ::read(fd, &extra, 1) == 0 &&
                checksum(value) == get_le(head.data() + 16, 4))
                out = std::move(value);
        }
    }
    ::close(fd);
    return out;
}

std::optional<std::string> Store::get_text(std::string_view key) const {
    auto bytes = get(key);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::uint8_t>> Store::get_damaged(std::string_view key) const {
    if (!key_allowed(key) || get(key)) return std::nullopt;
    const int fd = ::open(file_of(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(st.st_size));
        if (read_all(fd, raw.data(), raw.size())) out = std::move(raw);
    }
    ::close(fd);
    return out;
}

bool Store::put(std::string_view key, std::span<const std::uint8_t> value) const {
    if (!key_allowed(key)) return false;
    if (value.empty()) return remove(key);
    const auto header = header_of(value);
    std::vector<std::uint8_t> head;
    if (long_key(key)) {
        head.resize(kLongPrefixBytes);
        std::copy(kLongMagic.begin(), kLongMagic.end(), head.begin());
        put_le(head.data() + kLongMagic.size(), key.size(), 4);
        head.insert(head.end(), key.begin(), key.end());
    }
    head.insert(head.end(), header.begin(), header.end());
    auto tmp = write_temporary(folder_, head, value);
    if (!tmp) return false;
    if (::rename(tmp->c_str(), file_of(key).c_str()) != 0) {
        ::unlink(tmp->c_str());
        return false;
    }
    return sync_folder(folder_);
}

bool Store::put_text(std::string_view key, std::string_view value) const {
    return put(key, std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

bool Store::remove(std::string_view key) const {
    if (!key_allowed(key)) return false;
    if (::unlink(file_of(key).c_str()) != 0) return errno == ENOENT;
    return sync_folder(folder_);
}

std::vector<std::string> Store::keys() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (auto key = key_of_file(name)) {
            out.push_back(std::move(*key));
        } else if (digest_name(name) && name.front() != '.') {
            // A long key is read from its file, and kept when it names it.
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            struct stat st {};
            std::optional<std::string> kept;
            if (::fstat(fd, &st) == 0) kept = read_long_key(fd, static_cast<std::uint64_t>(st.st_size));
            ::close(fd);
            if (kept && key_allowed(*kept) && file_name(*kept) == name) out.push_back(std::move(*kept));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<Store> store() {
    Runtime* rt = Runtime::current();
    Host* host = rt ? rt->host() : nullptr;
    return host ? host->store() : nullptr;
}

}  // namespace kiv::ui
