#include "kiv/format/base64.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "kiv/format/text.hpp"

namespace kiv::format {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// For each place in a group of four characters, every byte's sextet already
// shifted to its place in the group's 24 bits, or bit 24 set for a byte
// outside the alphabet.
constexpr std::uint32_t outside = 1u << 24;
using PlaceTable = std::array<std::uint32_t, 256>;
constexpr std::array<PlaceTable, 4> sextets = [] {
    std::array<PlaceTable, 4> t{};
    for (int place = 0; place < 4; ++place) {
        t[place].fill(outside);
        for (std::uint32_t i = 0; i < 64; ++i)
            t[place][static_cast<unsigned char>(alphabet[i])] = i << (18 - 6 * place);
    }
    return t;
}();

// Two characters for each 12-bit value, so that a group of three bytes is
// written with two lookups.
constexpr std::array<std::array<char, 2>, 4096> pairs = [] {
    std::array<std::array<char, 2>, 4096> t{};
    for (unsigned v = 0; v < 4096; ++v) t[v] = {alphabet[v >> 6], alphabet[v & 63]};
    return t;
}();
}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    char* o = out.data();
    const std::uint8_t* in = bytes.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const std::uint32_t group =
            (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(o, pairs[group >> 12].data(), 2);
        std::memcpy(o + 2, pairs[group & 0xfff].data(), 2);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned b0 = in[i];
        o[0] = alphabet[b0 >> 2];
        o[1] = alphabet[(b0 & 3) << 4];
        o[2] = '=';
        o[3] = '=';
    } else if (rest == 2) {
        const unsigned b0 = in[i], b1 = in[i + 1];
        o[0] = alphabet[b0 >> 2];
        o[1] = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        o[2] = alphabet[(b1 & 15) << 2];
        o[3] = '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::string_view body = trim(text);
    while (!body.empty() && body.back() == '=') body.remove_suffix(1);

    // Four characters give three bytes; a last group of two or three gives
    // one or two, and a lone character's six bits give none.
    const std::size_t full = body.size() / 4;
    const std::size_t tail = body.size() % 4;
    std::vector<std::uint8_t> out(full * 3 + (tail > 1 ? tail - 1 : 0));
    const auto* in = reinterpret_cast<const unsigned char*>(body.data());
    std::uint8_t* o = out.data();
    // Refusals are gathered per block so that the loop has no branch per
    // group.
    constexpr std::size_t block_groups = 64;
    std::size_t g = 0;
    while (g < full) {
        const std::size_t end = std::min(full, g + block_groups);
        std::uint32_t bad = 0;
        for (; g < end; ++g, in += 4, o += 3) {
            const std::uint32_t group =
                sextets[0][in[0]] | sextets[1][in[1]] | sextets[2][in[2]] | sextets[3][in[3]];
            bad |= group;
            o[0] = static_cast<std::uint8_t>(group >> 16);
            o[1] = static_cast<std::uint8_t>(group >> 8);
            o[2] = static_cast<std::uint8_t>(group);
        }
        if (bad & outside) return std::nullopt;
    }
    if (tail > 0) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < tail; ++k) group |= sextets[k][in[k]];
        if (group & outside) return std::nullopt;
        if (tail >= 2) o[0] = static_cast<std::uint8_t>(group >> 16);
        if (tail == 3) o[1] = static_cast<std::uint8_t>(group >> 8);
    }
    return out;
}

}  // namespace kiv::format
