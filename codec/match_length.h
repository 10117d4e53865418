// Length of the run where two byte strings agree.
#pragma once

#include <cstdint>
#include <cstring>

// At most limit bytes; eight at a time where the target is little-endian.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (limit - i >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + (static_cast<uint32_t>(__builtin_ctzll(x ^ y)) >> 3);
        i += 8;
    }
#endif
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}
