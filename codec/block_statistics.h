// Measures of the transform output T that steer the choice of coded form.
// Both are gathered in the pass that writes T and evaluated in double
// precision, rounding every intermediate to double so that a 32-bit x87
// build decides exactly like a 64-bit one.
#pragma once

#include <cstdint>

struct BlockStatistics {
    uint32_t histogram[256];
    uint32_t repeatCount;  // positions whose byte equals the one before (0 before T[0])
    uint32_t length;       // N

    // Share of positions that repeat the previous byte.
    double RunFraction() const;
    // Root mean square of the histogram's deviation from flat: 0 for a flat
    // histogram, 16 when all bytes are equal.
    double HistogramDeviation() const;
};
