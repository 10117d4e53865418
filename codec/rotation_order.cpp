#include "codec/rotation_order.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/match_length.h"

namespace {

struct LeastRotation {
    uint32_t start;       // a start of the least rotation
    uint32_t rootLength;  // length of the Lyndon word it is a power of
};

// First position from p, before end, whose byte is at most c; end if none.
// SSE2 takes 16 bytes a step; without it 4 bytes a step find the first
// byte below c + 1 (exact for c + 1 <= 128: a borrow can only flag bytes
// behind a true one), and larger c go byte by byte.
uint32_t NextAtMost(const uint8_t* s, uint32_t p, uint32_t end, uint8_t c) {
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(c));
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
        const uint32_t atMost = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)));
        if (atMost != 0) return p + static_cast<uint32_t>(__builtin_ctz(atMost));
    }
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (c < 128) {
        const uint32_t below = 0x01010101u * (uint32_t(c) + 1);
        for (; end - p >= 4; p += 4) {
            uint32_t x;
            std::memcpy(&x, s + p, 4);
            const uint32_t flags = (x - below) & ~x & 0x80808080u;
            if (flags != 0) return p + (static_cast<uint32_t>(__builtin_ctz(flags)) >> 3);
        }
    }
#endif
    while (p < end && s[p] > c) ++p;
    return p;
}

// Duval's factorization of the doubled block into Lyndon words that do not
// increase: the last factor that starts in the first copy starts the least
// rotation. In each round s[i..j) is a power of the Lyndon word of length
// j - k followed by a prefix of it; it grows while the next byte is not
// below the byte one word length back: an equal byte steps k and j on, a
// greater one makes s[i..j] one Lyndon word (k back to i). Runs of either
// are taken at once: while k is i, every byte above s[i] just steps j on,
// and a run of equal bytes is one match.
LeastRotation FindLeastRotation(const uint8_t* s, uint32_t n) {
    const uint32_t end = 2 * n;
    LeastRotation least = {0, n};
    uint32_t i = 0;
    while (i < n) {
        least.start = i;
        uint32_t j = i + 1;
        uint32_t k = i;
        while (j < end) {
            if (k == i) {
                j = NextAtMost(s, j, end, s[i]);
                if (j == end) break;
            }
            const uint32_t same = MatchLength(s + k, s + j, end - j);
            k += same;
            j += same;
            if (j == end || s[k] > s[j]) break;
            k = i;
            ++j;
        }
        least.rootLength = j - k;
        while (i <= k) i += j - k;
    }
    return least;
}

// Rotation i of the least rotation is rotation start + i of the block.
// Whether a start wraps is as good as random in sorted order: the
// subtraction is masked, not branched on (vector code does the same); the
// 32-bit build, without vectors, selects it (fewer instructions).
void ShiftToBlockStarts(uint32_t* rotations, uint32_t n, uint32_t start) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = rotations[i] + start;
#if defined(__i686__) && !defined(__SSE2__)
        rotations[i] = s >= n ? s - n : s;
#else
        rotations[i] = s - (n & (0u - static_cast<uint32_t>(s >= n)));
#endif
    }
}

// The block is the root repeated n / root times: each rotation of the root
// stands for the copies start + i, start + i + root, ..., which are
// identical and keep ascending starts. The entries spread out from the
// back, so each one is read before its place is written.
void ExpandRootOrder(uint32_t* rotations, uint32_t n, uint32_t root, uint32_t start) {
    const uint32_t copies = n / root;
    for (uint32_t i = root; i-- > 0;) {
        const uint32_t first = (rotations[i] + start) % root;
        uint32_t* out = rotations + size_t(i) * copies;
        for (uint32_t c = 0; c < copies; ++c) out[c] = first + c * root;
    }
}

}  // namespace

bool OrderRotations(const uint8_t* block, uint32_t n, uint32_t* rotations, const SuffixArraySpace& space) {
    const LeastRotation least = FindLeastRotation(block, n);
    const uint8_t* rotated = block + least.start;  // the least rotation
    const uint32_t root = least.rootLength;
    if (root > n) return false;
    if (root < n && (n % root != 0 || std::memcmp(rotated, rotated + root, n - root) != 0)) return false;
    BuildLyndonSuffixArray(block, n, root, least.start, rotations, space);
    if (root == n) {
        ShiftToBlockStarts(rotations, n, least.start);
    } else {
        ExpandRootOrder(rotations, n, root, least.start);
    }
    return true;
}
