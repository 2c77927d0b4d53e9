#include "kiv/crypto/codes.hpp"

#include <array>

#include "kiv/crypto/secret.hpp"

namespace kiv::crypto {

std::string encode_symbols(std::span<const std::uint8_t> bytes, std::size_t n) {
    std::string out;
    std::uint32_t pending = 0;  // the low `bits` bits are not yet emitted
    unsigned bits = 0;
    for (std::uint8_t byte : bytes) {
        if (out.size() >= n) break;
        pending = (pending << 8 | byte) & 0xFFF;  // never more than 12 bits matter
        bits += 8;
        while (bits >= 5 && out.size() < n) {
            bits -= 5;
            out.push_back(CODE_ALPHABET[(pending >> bits) & 0x1F]);
        }
    }
    return out;
}

std::string group_symbols(std::string_view symbols, std::size_t k) {
    std::string out;
    for (std::size_t i = 0; i < symbols.size(); i += k) {
        if (i != 0) out.push_back('-');
        out.append(symbols.substr(i, k));
    }
    return out;
}

std::string new_code(RandomSource& random) {
    std::array<std::uint8_t, kCodeRandomBytes> bytes{};
    random.fill(bytes);
    std::string shown = group_symbols(encode_symbols(bytes, kCodeSymbols), kCodeGroup);
    secure_wipe(bytes.data(), bytes.size());
    return shown;
}

namespace {
// The symbol a typed character stands for, '-' for a character to skip, '\0'
// for a character that makes the text no code.
char read_code_char(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\t' || c == ' ' || c == '-') return '-';
    if (c == 'I' || c == 'L') return '1';
    if (c == 'O') return '0';
    if (CODE_ALPHABET.find(c) != std::string_view::npos) return c;
    return '\0';
}
}  // namespace

std::optional<std::string> parse_code(std::string_view typed) {
    std::string symbols;
    for (char c : typed) {
        const char s = read_code_char(c);
        if (s == '\0') return std::nullopt;
        if (s == '-') continue;
        if (symbols.size() == kCodeSymbols) return std::nullopt;  // a 13th symbol
        symbols.push_back(s);
    }
    if (symbols.size() != kCodeSymbols) return std::nullopt;
    return symbols;
}

}  // namespace kiv::crypto
