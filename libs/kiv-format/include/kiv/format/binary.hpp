#pragma once
// Little-endian record primitives shared by every binary record of the system.
// Readers never allocate for a list before take_count accepted its count, and a
// whole-record reader ends with expect_end (nothing may follow a record).
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::format {

enum class BinaryErrorKind : std::uint8_t { Truncated, TrailingBytes, NotUtf8, UnsupportedVersion, Invalid };

struct BinaryError {
    BinaryErrorKind kind = BinaryErrorKind::Truncated;
    std::uint8_t version = 0;    // UnsupportedVersion: the byte found
    const char* reason = "";     // Invalid: a fixed reason text (static storage)

    static BinaryError truncated() { return {BinaryErrorKind::Truncated, 0, ""}; }
    static BinaryError trailing_bytes() { return {BinaryErrorKind::TrailingBytes, 0, ""}; }
    static BinaryError not_utf8() { return {BinaryErrorKind::NotUtf8, 0, ""}; }
    static BinaryError unsupported_version(std::uint8_t v) { return {BinaryErrorKind::UnsupportedVersion, v, ""}; }
    static BinaryError invalid(const char* why) { return {BinaryErrorKind::Invalid, 0, why}; }

    bool operator==(const BinaryError& o) const;
};

// "truncated", "trailing bytes", "text is not UTF-8", the reason of Invalid,
// and "unsupported version <n>" for UnsupportedVersion.
std::string binary_error_text(const BinaryError& e);

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class BinaryWriter {
public:
    BinaryWriter& put_u8(std::uint8_t v);
    BinaryWriter& put_u32(std::uint32_t v);
    // u32 length, then the bytes. Aborts with "field under 4 GiB" past the limit.
    BinaryWriter& put_str(std::string_view s);
    BinaryWriter& put_str(ByteView b);
    // The bytes alone, no length.
    BinaryWriter& put_bytes(ByteView b);
    // A list length as u32; aborts with `what` ("fewer than 4 billion files", ...)
    // when the list has 2^32 elements or more.
    BinaryWriter& put_count(std::size_t n, const char* what);

    const Bytes& bytes() const& { return out_; }
    Bytes take() && { return std::move(out_); }
    void reserve(std::size_t n) { out_.reserve(n); }

private:
    Bytes out_;
};

class BinaryReader {
public:
    explicit BinaryReader(ByteView in) : in_(in) {}

    std::expected<std::uint8_t, BinaryError> take_u8();
    std::expected<std::uint32_t, BinaryError> take_u32();
    std::expected<ByteView, BinaryError> take_bytes(std::size_t n);
    std::expected<std::array<std::uint8_t, 16>, BinaryError> take_array16();
    std::expected<std::array<std::uint8_t, 32>, BinaryError> take_array32();
    std::expected<ByteView, BinaryError> take_len_bytes();
    // A u32 length and that many bytes, checked as UTF-8 (NotUtf8 otherwise).
    std::expected<std::string, BinaryError> take_str();
    // A u32 count, accepted only when count * max(min_size, 1) fits in what is left.
    std::expected<std::uint32_t, BinaryError> take_count(std::size_t min_element_size);
    // TrailingBytes when anything is left.
    std::expected<void, BinaryError> expect_end() const;

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return in_.size() - pos_; }

private:
    ByteView in_;
    std::size_t pos_ = 0;
};

// Usable as a relative path under media/ and the like: not empty, no NUL,
// colon or backslash, and no empty, "." or ".." component.
bool is_safe_relative_path(std::string_view path);

}  // namespace kiv::format
