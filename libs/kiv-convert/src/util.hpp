#pragma once
// Small text helpers shared by the bank readers and writers of this library.
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiv/format/text.hpp"

namespace kiv::convert::detail {

inline bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

// Eight bytes looked at as one word, the first byte in the low bits: the
// long runs of plain ASCII that the readers step over go eight at a time.
static_assert(std::endian::native == std::endian::little);
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101, kHighBits = 0x8080808080808080;
inline std::uint64_t load_word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
// For a word without bytes from 0x80 up: the high bit of each byte that is
// `c`, or that is `c` or more (no byte carries into the next).
inline std::uint64_t bytes_equal(std::uint64_t w, unsigned char c) {
    return ~((w ^ (kEveryByte * c)) + kEveryByte * 0x7F) & kHighBits;
}
inline std::uint64_t bytes_at_least(std::uint64_t w, unsigned char c) {
    return (w + kEveryByte * (0x80 - c)) & kHighBits;
}
// The high bit of each byte of any word that is `c`.
inline std::uint64_t bytes_of(std::uint64_t w, unsigned char c) {
    const std::uint64_t x = w ^ (kEveryByte * c);
    return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}
// Whether the short text `s` holds the byte `c`, its bytes looked at a word
// of eight at a time (words that overlap at the end, so that nothing past the
// text is read) and without a branch per byte or a call to memchr.
inline bool holds_byte(std::string_view s, char c) {
    const char* const p = s.data();
    const std::size_t n = s.size();
    const auto b = static_cast<unsigned char>(c);
    if (n >= 8) {
        std::uint64_t found = bytes_of(load_word(p + n - 8), b);
        for (std::size_t i = 0; i + 8 < n; i += 8) found |= bytes_of(load_word(p + i), b);
        return found != 0;
    }
    if (n >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return bytes_of(low | (std::uint64_t{high} << 32), b) != 0;
    }
    bool found = false;
    for (std::size_t i = 0; i < n; ++i) found |= p[i] == c;
    return found;
}

// The index of the first byte flagged in a mask of high bits.
inline std::size_t first_flagged(std::uint64_t flags) {
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

inline bool ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// format::trim and trim_end, the ASCII white space at either end cut here:
// Unicode is only asked about an end that is not ASCII, which in a bank's
// lines and answers is rare.
inline std::string_view trim_end_text(std::string_view s) {
    while (!s.empty() && ascii_white_space(s.back())) s.remove_suffix(1);
    return !s.empty() && non_ascii(s.back()) ? format::trim_end(s) : s;
}
inline std::string_view trim_text(std::string_view s) {
    while (!s.empty() && ascii_white_space(s.front())) s.remove_prefix(1);
    if (!s.empty() && non_ascii(s.front())) return format::trim(s);
    return trim_end_text(s);
}

// Whether two texts are the same: the sizes first, then memcmp, which the
// compiler makes a word load or two against a literal of known length. (A
// step per byte against a name of a length known only when read was slower
// than the call.)
[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
}

// Whether `s` begins with `prefix`, compared as same_text compares.
[[gnu::always_inline]] inline bool begins_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && same_text(s.substr(0, prefix.size()), prefix);
}

inline std::string trimmed(std::string_view s) { return std::string(format::trim(s)); }

// Lines cut at each line feed, a carriage return just before it dropped; a
// text that ends with a line feed has no empty last line. A lone carriage
// return ends a line too, as the paper text reader takes it: kept inside a
// line, it would split that line once the paper is saved and read back.
// Whether `text` holds any of `chars`: one memchr per character of the set,
// far quicker on long texts than one test per byte.
inline bool contains_any(std::string_view text, std::string_view chars) {
    for (char x : chars)
        if (text.find(x) != std::string_view::npos) return true;
    return false;
}

// Unicode White_Space, answered here for ASCII (tab to carriage return and the
// space) so that the common byte never leaves this library.
inline bool white_space(char32_t cp) {
    if (cp < 0x80) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
    return format::is_white_space(cp);
}

// The first carriage return or line feed at or after `from`, or the size.
inline std::size_t find_line_end(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] != '\n' && text[from] != '\r') ++from;
    return from;
}

inline std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = find_line_end(text, start);
        lines.push_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

inline std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

inline std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = s.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(s.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

inline bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
inline bool ascii_punct(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x21 && u <= 0x7E && !ascii_digit(c) && !ascii_alpha(c);
}

inline bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// An unsigned 32-bit decimal number: an optional leading "+", then digits only.
inline std::optional<std::uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (!ascii_digit(c)) return std::nullopt;
    std::uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

// A decimal floating-point number, the whole text: optional sign, digits with an
// optional "." fraction and exponent, or inf / infinity / nan in any case.
inline std::optional<double> parse_f64(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    // A whole number of a few digits, as most fractions and grades are, is
    // exact in a double: no need to ask the general reading. So is one
    // written with a point and zeros after it, as Moodle writes a grade
    // ("1.0000000").
    if (s.size() <= 15) {
        std::uint64_t whole = 0;
        std::size_t digits = 0;
        for (; digits < s.size() && s[digits] >= '0' && s[digits] <= '9'; ++digits)
            whole = whole * 10 + static_cast<std::uint64_t>(s[digits] - '0');
        if (digits == s.size()) return static_cast<double>(whole);
        if (digits > 0 && s[digits] == '.' && s.find_first_not_of('0', digits + 1) == std::string_view::npos)
            return static_cast<double>(whole);
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ptr != s.data() + s.size()) return std::nullopt;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// The shortest text that reads back as the same value, never with an exponent.
inline std::string shortest_fixed(double value) {
    char buf[400];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}
inline std::string shortest_fixed(float value) {
    char buf[400];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

// The first `count` code points of `s` (an invalid byte counts as one).
inline std::string first_chars(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < s.size(); ++i) format::next_code_point(s, pos);
    return std::string(s.substr(0, pos));
}

inline std::string_view skip_boms(std::string_view s) {
    while (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

}  // namespace kiv::convert::detail
