#pragma once
// The search of the XML scan for the first of a few bytes (the end of a text
// or of an attribute value, a reference, the end of a CDATA section): sixteen
// bytes at a time with SSE2, which every x86-64 processor has, and a byte at a
// time on other machines and for the last few bytes of a text. It answers
// exactly what its byte-wise loop answers, without a call to memchr per byte
// looked for. (Names and the white space between tags, whose short runs the
// processor predicts well, stay byte-wise: sixteen at a time was slower.)
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KIV_CONVERT_SSE2 1
#else
#define KIV_CONVERT_SSE2 0
#endif

namespace kiv::convert::detail {

#if KIV_CONVERT_SSE2
inline __m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline const char* at_first(const char* p, int mask) {
    return p + std::countr_zero(static_cast<unsigned>(mask));
}
#endif

// The first byte from `p` on that is one of `Cs`, or `end`.
template <char... Cs>
inline const char* find_first_of(const char* p, const char* end) {
#if KIV_CONVERT_SSE2
    for (; end - p >= 16; p += 16) {
        const __m128i v = load16(p);
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        if (const int mask = _mm_movemask_epi8(hit)) return at_first(p, mask);
    }
#endif
    for (; p < end; ++p)
        if (((*p == Cs) || ...)) return p;
    return end;
}

}  // namespace kiv::convert::detail
