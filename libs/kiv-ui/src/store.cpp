#include "kiv/ui/store.hpp"

#include <fcntl.h>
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
constexpr const char* kProgramMark = ".program";
constexpr std::string_view kTempPrefix = ".tmp-";

bool allowed_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '/' || c == '=' || c == '_';
}

// "%" is outside the character rule, so escaped names never meet a plain key;
// no file of a key starts with ".", which the marks and temporary files keep.
std::string file_name(std::string_view key) {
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

std::optional<std::string> key_of_file(std::string_view name) {
    if (name.empty() || name.front() == '.') return std::nullopt;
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

    auto store = std::make_shared<Store>(folder);
    const std::string owner(program);
    const std::span<const std::uint8_t> owner_bytes(reinterpret_cast<const std::uint8_t*>(owner.data()),
                                                    owner.size());
    const std::filesystem::path mark = folder / kProgramMark;
    const int fd = ::open(mark.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        if (n < 0 || std::string_view(buf, static_cast<std::size_t>(n)) != owner)
            return std::unexpected(StoreError::OtherProgram);
    } else {
        auto tmp = write_temporary(folder, {}, owner_bytes);
        if (!tmp || ::rename(tmp->c_str(), mark.c_str()) != 0 || !sync_folder(folder))
            return std::unexpected(StoreError::CannotCreate);
    }

    // Temporary files left by a write that a crash cut short.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(kTempPrefix)) std::filesystem::remove(entry.path(), ec);
    return store;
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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, head.data(), head.size()) &&
        std::equal(kMagic.begin(), kMagic.end(), head.begin())) {
        const std::uint64_t length = get_le(head.data() + 8, 8);
        // The length is checked against the file before anything is allocated.
        if (length > 0 && length == static_cast<std::uint64_t>(st.st_size) - HEADER_BYTES) {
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
    const auto head = header_of(value);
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
        if (auto key = key_of_file(entry.path().filename().string())) out.push_back(std::move(*key));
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
