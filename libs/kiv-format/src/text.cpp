/*
 * Walks UTF-8 text one code point at a time and builds case mapping, counting, trimming, white
 * space folding and file name cutting on that walk. The shared decoder, next_code_point, moves the
 * caller's position forward and uses up a single byte when the input is ill-formed, so the loops
 * make progress on any bytes. ICU supplies the decoding macro, the case maps and the character
 * properties, while the white space tests and to_lower answer plain ASCII without it.
 */
#include "kiv/format/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace kiv::format {

namespace {

struct CaseMapDeleter {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

UCaseMap* root_case_map() {
    // One map per thread, opened on first use and closed when the thread ends. The root locale
    // keeps results the same whatever the machine's language, so the Turkish rules for dotted and
    // dotless i do not apply.
    thread_local std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapDeleter>(ucasemap_open("root", 0, &status));
    }();
    return map.get();
}

using MapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// `run` must be well-formed UTF-8; map_case cuts ill-formed bytes out before calling.
void map_valid(std::string& out, std::string_view run, MapFn fn) {
    if (run.empty()) return;
    // A first guess that makes a second pass rare: a run of 10 bytes gets 38.
    std::string buf(run.size() * 3 + 8, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = fn(root_case_map(), buf.data(), static_cast<int32_t>(buf.size()), run.data(),
                   static_cast<int32_t>(run.size()), &status);
    // On overflow ICU returns the full length needed, so the second call fits, with one byte more
    // for the terminator. The status has to be reset first, because ICU functions return at once
    // when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        buf.assign(static_cast<std::size_t>(n) + 1, '\0');
        status = U_ZERO_ERROR;
        n = fn(root_case_map(), buf.data(), static_cast<int32_t>(buf.size()), run.data(),
               static_cast<int32_t>(run.size()), &status);
    }
    if (U_FAILURE(status)) {
        out.append(run);
        return;
    }
    out.append(buf.data(), static_cast<std::size_t>(n));
}

// Maps the valid UTF-8 runs of `s` and copies invalid bytes unchanged.
std::string map_case(std::string_view s, MapFn fn) {
    std::string out;
    out.reserve(s.size());
    std::size_t run_start = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t at = pos;
        if (next_code_point(s, pos) == kInvalidCodePoint) {
            // For "ab\xFFcd" the bad byte is found at 2: "ab" is mapped, the byte is copied, and
            // the next run starts at 3. Whole runs are mapped, not single code points, because
            // some mappings depend on their neighbours, such as the Greek final sigma.
            map_valid(out, s.substr(run_start, at - run_start), fn);
            out.push_back(s[at]);
            run_start = pos;
        }
    }
    map_valid(out, s.substr(run_start), fn);
    return out;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size())
        if (next_code_point(s, pos) == kInvalidCodePoint) return false;
    return true;
}

// Requires pos < s.size(); callers check this in their loop conditions.
char32_t next_code_point(std::string_view s, std::size_t& pos) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const int32_t len = static_cast<int32_t>(s.size() - pos);
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(p + pos, i, len, c);
    // U8_NEXT may have moved `i` over several bytes of a broken sequence, so `i` is ignored here.
    // A cut-off E2 82 is therefore reported as two invalid bytes, not one.
    if (c < 0) {
        pos += 1;
        return kInvalidCodePoint;
    }
    pos += static_cast<std::size_t>(i);
    return static_cast<char32_t>(c);
}

// `cp` must be a Unicode scalar value, as surrogates and values past 0x10FFFF are not filtered out
// here.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC gives E2 82 AC: the top four bits, then two groups of six.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// An ill-formed byte counts as one character.
std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        next_code_point(s, pos);
        ++n;
    }
    return n;
}

std::string bounded_file_name(std::string_view stem, std::string_view ending) {
    if (stem.size() + ending.size() <= kMaxFileNameBytes) return std::string(stem).append(ending);
    // No room is left for the stem, so it is dropped whole. Returning here also keeps the
    // subtraction below from wrapping around.
    if (ending.size() >= kMaxFileNameBytes) return std::string(ending);
    const std::size_t room = kMaxFileNameBytes - ending.size();
    std::size_t cut = 0;
    for (std::size_t pos = 0; pos < stem.size();) {
        next_code_point(stem, pos);
        // `cut` only moves to the end of a code point that still fits. With room 4 and a stem of
        // three ASCII letters and a three-byte character, the ends are 1, 2, 3 and 6, so the cut
        // is at 3.
        if (pos > room) break;
        cut = pos;
    }
    std::string out(stem.substr(0, cut));
    out.append(ending);
    return out;
}

std::string to_lower(std::string_view s) {
    // On ASCII text the full mapping gives the ASCII one, without the trip through ICU.
    const bool ascii =
        std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? ascii_lower(s) : map_case(s, ucasemap_utf8ToLower);
}
// The full mapping can change the length: "ß" becomes "SS".
std::string to_upper(std::string_view s) { return map_case(s, ucasemap_utf8ToUpper); }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_white_space(char32_t cp) {
    // ASCII answers without ICU: tab to carriage return and the space.
    if (cp < 0x80) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
    return cp != kInvalidCodePoint && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t cp) {
    return cp != kInvalidCodePoint && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}

// Wider than the decimal digits: Roman numeral signs and fractions such as "½" count too.
bool is_numeric(char32_t cp) {
    if (cp == kInvalidCodePoint) return false;
    const auto type = u_charType(static_cast<UChar32>(cp));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

namespace {
// The same set as the ASCII branch of is_white_space. Change both together, or trimming and
// collapse_white_space would disagree.
bool is_ascii_white_space(unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }
}  // namespace

std::string_view trim_start(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        // An ASCII byte is its own code point: answered without decoding.
        if (const auto c = static_cast<unsigned char>(s[pos]); c < 0x80) {
            if (!is_ascii_white_space(c)) break;
            ++pos;
            continue;
        }
        // Decodes from a copy, so that `pos` stays before a character that is not white space.
        std::size_t next = pos;
        if (!is_white_space(next_code_point(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        if (const auto c = static_cast<unsigned char>(s[end - 1]); c < 0x80) {
            if (!is_ascii_white_space(c)) break;
            --end;
            continue;
        }
        // step back to the start of the last code point
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(s[start]) & 0xC0) == 0x80) --start;
        // Decoding forward must land exactly on `end`; otherwise the tail is ill-formed and
        // trimming stops. For a final E3 80 80 (U+3000) the step back reaches E3 and the three
        // bytes go together.
        std::size_t probe = start;
        const char32_t cp = next_code_point(s, probe);
        if (probe != end || !is_white_space(cp)) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::string collapse_white_space(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    bool pending_space = false;
    while (pos < s.size()) {
        const std::size_t start = pos;
        const char32_t cp = next_code_point(s, pos);
        if (cp != kInvalidCodePoint && is_white_space(cp)) {
            // The space is written only once a later character arrives, and none is owed while
            // `out` is empty. So "  a \t b " becomes "a b", with nothing left at either end.
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out.push_back(' ');
        pending_space = false;
        out.append(s.substr(start, pos - start));
    }
    return out;
}

}  // namespace kiv::format
