// Compiled with SSE2 enabled (see CMakeLists.txt) and called only after
// VectorRefillAvailable(): keep this file free of anything other code could
// share, so no SSE2 instruction ends up on a path that runs without the check.
#include "crypto/mt19937_step.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// 32-bit Windows hands threads a stack aligned to four bytes only; vector
// values the compiler keeps on the stack need sixteen, so realign on entry.
#if defined(__i386__)
#define ZRK_REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define ZRK_REALIGN_STACK
#endif

ZRK_REALIGN_STACK void MtTwistRunSse2(uint32_t* state, uint32_t* outputs, int from, int to, int farOffset) {
    const __m128i upperMask = _mm_set1_epi32(static_cast<int>(kMtUpperMask));
    const __m128i lowerMask = _mm_set1_epi32(static_cast<int>(kMtLowerMask));
    const __m128i matrix = _mm_set1_epi32(static_cast<int>(kMtMatrix));
    const __m128i temperB = _mm_set1_epi32(static_cast<int>(kMtTemperB));
    const __m128i temperC = _mm_set1_epi32(static_cast<int>(kMtTemperC));
    for (int i = from; i < to; i += 4) {
        __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + i));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + i + 1));
        __m128i far = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + i + farOffset));
        __m128i y = _mm_or_si128(_mm_and_si128(current, upperMask), _mm_and_si128(next, lowerMask));
        // All ones where the low bit of y is set: shift it to the sign and spread it.
        __m128i oddMask = _mm_srai_epi32(_mm_slli_epi32(y, 31), 31);
        __m128i word = _mm_xor_si128(_mm_xor_si128(far, _mm_srli_epi32(y, 1)), _mm_and_si128(oddMask, matrix));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state + i), word);

        __m128i t = _mm_xor_si128(word, _mm_srli_epi32(word, 11));
        t = _mm_xor_si128(t, _mm_and_si128(_mm_slli_epi32(t, 7), temperB));
        t = _mm_xor_si128(t, _mm_and_si128(_mm_slli_epi32(t, 15), temperC));
        t = _mm_xor_si128(t, _mm_srli_epi32(t, 18));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outputs + i), t);
    }
}

#else

// Processors without SSE2 never get here (VectorRefillAvailable() is false);
// the plain step keeps the function defined and correct regardless.
void MtTwistRunSse2(uint32_t* state, uint32_t* outputs, int from, int to, int farOffset) {
    for (int i = from; i < to; ++i) {
        state[i] = MtTwist(state[i], state[i + 1], state[i + farOffset]);
        outputs[i] = MtTemper(state[i]);
    }
}

#endif
