#include "kiv/format/base64.hpp"

#include "kiv/format/text.hpp"

namespace kiv::format {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[o++] = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out[o++] = alphabet[b2 & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned b0 = bytes[i];
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[(b0 & 3) << 4];
        out[o++] = '=';
        out[o++] = '=';
    } else if (rest == 2) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1];
        out[o++] = alphabet[b0 >> 2];
        out[o++] = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[o++] = alphabet[(b1 & 15) << 2];
        out[o++] = '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::string_view body = trim(text);
    while (!body.empty() && body.back() == '=') body.remove_suffix(1);

    std::vector<std::uint8_t> out;
    out.reserve(body.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : body) {
        const int v = sextet(c);
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    return out;
}

}  // namespace kiv::format
