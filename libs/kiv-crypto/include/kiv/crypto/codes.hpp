#pragma once
// Opening and end codes, and the symbol texts shared by codes, teacher
// fingerprints and copy receipts: Crockford's Base32 symbols, five bits each,
// most significant bit of the first byte first.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kiv/crypto/random.hpp"

namespace kiv::crypto {

// Digits, then the capital letters without I, L, O and U; a symbol stands for
// its position.
inline constexpr std::string_view CODE_ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

inline constexpr std::size_t kCodeRandomBytes = 8;  // 60 of the 64 bits are used
inline constexpr std::size_t kCodeSymbols = 12;
inline constexpr std::size_t kCodeGroup = 4;
inline constexpr std::size_t kCodeShownChars = 14;  // XXXX-XXXX-XXXX

// The first n symbols of the bytes (fewer when they hold fewer than 5n bits;
// left-over bits that do not fill a symbol are dropped).
std::string encode_symbols(std::span<const std::uint8_t> bytes, std::size_t n);

// Groups of k characters joined by "-", the last one shorter if need be.
// Precondition: k > 0.
std::string group_symbols(std::string_view symbols, std::size_t k);

// Draws 8 bytes from `random`; returns the shown form XXXX-XXXX-XXXX.
std::string new_code(RandomSource& random);

// The canonical 12 symbols of a code a person typed: lower case letters count
// as upper case, tabs, spaces and "-" are skipped, I and L read as 1 and O as 0.
// Anything else, or other than 12 symbols, is no code.
std::optional<std::string> parse_code(std::string_view typed);

}  // namespace kiv::crypto
