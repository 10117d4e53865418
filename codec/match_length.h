// Length of the run where two byte strings agree.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The lowest set bit of a non-zero word; on a 32-bit target from its two
// halves (the compiler would call a library routine for 64 bits), picked
// without a branch: which half holds the first difference of two byte
// runs is as good as random.
inline uint32_t FirstSetBit(uint64_t x) {
#if UINTPTR_MAX == 0xFFFFFFFFu
    const uint32_t low = static_cast<uint32_t>(x);
    const uint32_t high = static_cast<uint32_t>(x >> 32);
    const uint32_t inHigh = low == 0;
    const uint32_t word = low | (high & (0u - inHigh));  // high when low is 0
    return (inHigh << 5) + static_cast<uint32_t>(__builtin_ctz(word));
#else
    return static_cast<uint32_t>(__builtin_ctzll(x));
#endif
}

// At most limit bytes. With SSE2 it goes 32 bytes a step: most runs the
// codec measures (neighbouring rotations in sorted order, rotations tied
// on their first bytes) end within their first 32 bytes, so the loop
// mostly ends where it starts, without a mispredicted branch per 8 bytes.
// Otherwise eight at a time where the target is little-endian (in the
// 32-bit build that measured faster than unrolled 4-byte words).
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t i = 0;
#if defined(__SSE2__)
    for (; limit - i >= 32; i += 32) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 16));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 16));
        const uint32_t equal = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0))) |
                               (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1))) << 16);
        if (equal != 0xFFFFFFFFu) return i + static_cast<uint32_t>(__builtin_ctz(~equal));
    }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (limit - i >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + (FirstSetBit(x ^ y) >> 3);
        i += 8;
    }
#endif
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}
