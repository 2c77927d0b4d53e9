#pragma once
// The one Unicode helper of the system: UTF-8 checks and decoding, case
// mappings and character properties from ICU. Text that is not valid UTF-8
// keeps its bytes: the case mappings pass invalid bytes through unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace kiv::format {

bool is_valid_utf8(std::string_view s);

// Decodes the code point at `pos` and advances `pos` past it. An invalid or
// truncated sequence yields kInvalidCodePoint and advances by one byte.
inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;
char32_t next_code_point(std::string_view s, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);

// Number of code points (an invalid byte counts as one).
std::size_t char_count(std::string_view s);

// Full Unicode lower case with the final-sigma rule (root locale).
std::string to_lower(std::string_view s);
// Full Unicode upper case: "ß" gives "SS".
std::string to_upper(std::string_view s);
// ASCII letters only; every other byte unchanged.
std::string ascii_lower(std::string_view s);

bool is_white_space(char32_t cp);  // Unicode White_Space
bool is_alphabetic(char32_t cp);   // Unicode Alphabetic
bool is_numeric(char32_t cp);      // general category Nd, Nl or No

// Without Unicode White_Space at both ends.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
// The words between runs of Unicode White_Space, joined with one space; none
// at either end. Bytes that are not UTF-8 are kept (they are not white space).
std::string collapse_white_space(std::string_view s);

// The longest file name, in bytes, that the usual file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// `stem` then `ending` (an extension such as ".zuvz", or a fixed tail that
// ends with one such as "-handout.md"), with the stem cut at a character
// boundary so that the whole holds in kMaxFileNameBytes: the ending is always
// kept whole, and a name that fits comes back unchanged. An invalid byte of
// the stem counts as one character. An ending that alone exceeds the limit is
// returned alone.
std::string bounded_file_name(std::string_view stem, std::string_view ending);

}  // namespace kiv::format
