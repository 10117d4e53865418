// One step of the MT19937 recurrence and the output tempering, shared by the
// plain and the vector refill so both compute the same words.
#pragma once

#include <cstdint>

const int kMtWords = 624;
const int kMtShift = 397;  // the recurrence's middle distance (m)
const uint32_t kMtMatrix = 0x9908B0DFu;
const uint32_t kMtUpperMask = 0x80000000u;
const uint32_t kMtLowerMask = 0x7FFFFFFFu;
const uint32_t kMtTemperB = 0x9D2C5680u;
const uint32_t kMtTemperC = 0xEFC60000u;

// The new value of a state word from itself, its successor and the word
// kMtShift places further on (cyclically).
inline uint32_t MtTwist(uint32_t current, uint32_t next, uint32_t far) {
    uint32_t y = (current & kMtUpperMask) | (next & kMtLowerMask);
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & kMtMatrix);
}

inline uint32_t MtTemper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & kMtTemperB;
    y ^= (y << 15) & kMtTemperC;
    y ^= y >> 18;
    return y;
}

// Twists and tempers state words from..to-1 four at a time with SSE2;
// (to - from) is a multiple of four. Word i reads word i + 1 and word
// i + farOffset, which must not lie in a group written later in the same run
// (farOffset is kMtShift in the first part of a refill, kMtShift - kMtWords
// after it). Only call it when VectorRefillAvailable() says so.
void MtTwistRunSse2(uint32_t* state, uint32_t* outputs, int from, int to, int farOffset);
