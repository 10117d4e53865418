/*
 * Reduces a block's byte counts to two ratios; both divide by length, so a block of length 0 has
 * no meaningful result.
 */
#include "codec/block_statistics.h"

#include <cmath>

double BlockStatistics::RunFraction() const {
    volatile double fraction = static_cast<double>(repeatCount) / static_cast<double>(length);
    return fraction;
}

double BlockStatistics::HistogramDeviation() const {
    volatile double sum = 0.0;
    const double n = static_cast<double>(length);
    for (int c = 0; c < 256; ++c) {
        volatile double share = 256.0 * static_cast<double>(histogram[c]) / n;
        volatile double deviation = share - 1.0;
        volatile double square = deviation * deviation;
        sum = sum + square;
    }
    // For equal bytes sum is 255 * 255 + 255 = 65280, so mean is 256 and root 16.
    volatile double mean = (1.0 / 255.0) * sum;
    volatile double root = std::sqrt(static_cast<double>(mean));
    return root;
}
