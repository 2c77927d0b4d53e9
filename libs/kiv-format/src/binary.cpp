/*
 * Writes and reads a little-endian layout of fixed-width integers, raw bytes, and texts or byte
 * fields preceded by their u32 length. The writer appends to one buffer and ends the process when
 * a length does not fit. The reader moves one position forward through its input and returns
 * errors as values. Nothing in the bytes names a field, so reads must follow the order of the
 * writes, with expect_end after the last one.
 */
#include "kiv/format/binary.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kiv/format/text.hpp"
#include "kiv/format/try.hpp"

namespace kiv::format {

namespace {
// Ends the process, since a length cut to 32 bits would make the reader take content for the next
// field.
[[noreturn]] void fail_limit(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
constexpr std::size_t kMaxField = std::numeric_limits<std::uint32_t>::max();

// Copies the bytes out, so the array stays valid after the input is gone.
template <std::size_t N>
std::expected<std::array<std::uint8_t, N>, BinaryError> take_array(BinaryReader& in) {
    const ByteView b = KIV_TRY(in.take_bytes(N));
    std::array<std::uint8_t, N> out{};
    std::memcpy(out.data(), b.data(), N);
    return out;
}
}  // namespace

// The version counts only for UnsupportedVersion and the reason only for Invalid. Reasons are
// compared by content, because equal literals may have different addresses.
bool BinaryError::operator==(const BinaryError& o) const {
    if (kind != o.kind) return false;
    if (kind == BinaryErrorKind::UnsupportedVersion) return version == o.version;
    if (kind == BinaryErrorKind::Invalid) return std::strcmp(reason, o.reason) == 0;
    return true;
}

std::string binary_error_text(const BinaryError& e) {
    switch (e.kind) {
        case BinaryErrorKind::Truncated: return "truncated";
        case BinaryErrorKind::TrailingBytes: return "trailing bytes";
        case BinaryErrorKind::NotUtf8: return "text is not UTF-8";
        case BinaryErrorKind::UnsupportedVersion: return "unsupported version " + std::to_string(e.version);
        case BinaryErrorKind::Invalid: return e.reason;
    }
    // Reached only when kind holds none of the values listed above.
    return "invalid";
}

BinaryWriter& BinaryWriter::put_u8(std::uint8_t v) {
    out_.push_back(v);
    return *this;
}

// Lowest byte first on every machine: 0x01020304 is written 04 03 02 01.
BinaryWriter& BinaryWriter::put_u32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    out_.insert(out_.end(), b, b + 4);
    return *this;
}

BinaryWriter& BinaryWriter::put_str(std::string_view s) { return put_str(as_bytes(s)); }

// The length counts bytes, not characters; an empty field is four zero bytes.
BinaryWriter& BinaryWriter::put_str(ByteView b) {
    if (b.size() > kMaxField) fail_limit("field under 4 GiB");
    put_u32(static_cast<std::uint32_t>(b.size()));
    return put_bytes(b);
}

BinaryWriter& BinaryWriter::put_bytes(ByteView b) {
    out_.insert(out_.end(), b.begin(), b.end());
    return *this;
}

BinaryWriter& BinaryWriter::put_count(std::size_t n, const char* what) {
    if (n > kMaxField) fail_limit(what);
    return put_u32(static_cast<std::uint32_t>(n));
}

std::expected<std::uint8_t, BinaryError> BinaryReader::take_u8() {
    if (remaining() < 1) return std::unexpected(BinaryError::truncated());
    return in_[pos_++];
}

std::expected<std::uint32_t, BinaryError> BinaryReader::take_u32() {
    if (remaining() < 4) return std::unexpected(BinaryError::truncated());
    const std::uint8_t* p = in_.data() + pos_;
    pos_ += 4;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Comparing with what remains avoids a sum that could overflow. A refusal leaves the position
// where it was, and the view returned borrows the input.
std::expected<ByteView, BinaryError> BinaryReader::take_bytes(std::size_t n) {
    if (remaining() < n) return std::unexpected(BinaryError::truncated());
    ByteView out = in_.subspan(pos_, n);
    pos_ += n;
    return out;
}

std::expected<std::array<std::uint8_t, 16>, BinaryError> BinaryReader::take_array16() {
    return take_array<16>(*this);
}

std::expected<std::array<std::uint8_t, 32>, BinaryError> BinaryReader::take_array32() {
    return take_array<32>(*this);
}

// When the content is cut short, the four length bytes stay consumed.
std::expected<ByteView, BinaryError> BinaryReader::take_len_bytes() {
    const std::uint32_t n = KIV_TRY(take_u32());
    return take_bytes(n);
}

std::expected<std::string, BinaryError> BinaryReader::take_str() {
    const ByteView b = KIV_TRY(take_len_bytes());
    std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
    if (!is_valid_utf8(s)) return std::unexpected(BinaryError::not_utf8());
    return std::string(s);
}

// Checked before the caller sizes a list from it: with 100 bytes left and elements of at least 13,
// a count of 7 passes and 8 is refused as truncated.
std::expected<std::uint32_t, BinaryError> BinaryReader::take_count(std::size_t min_element_size) {
    const std::uint32_t n = KIV_TRY(take_u32());
    const std::size_t m = min_element_size == 0 ? 1 : min_element_size;
    // count * m <= remaining, without overflow
    if (n != 0 && static_cast<std::size_t>(n) > remaining() / m)
        return std::unexpected(BinaryError::truncated());
    return n;
}

std::expected<void, BinaryError> BinaryReader::expect_end() const {
    if (remaining() != 0) return std::unexpected(BinaryError::trailing_bytes());
    return {};
}

bool is_safe_relative_path(std::string_view path) {
    if (path.empty()) return false;
    for (char c : path)
        if (c == '\0' || c == ':' || c == '\\') return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view piece =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // An empty piece also covers a leading, trailing or doubled slash: "/a", "a/" and "a//b"
        // are refused, while "a..b" passes.
        if (piece.empty() || piece == "." || piece == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace kiv::format
