// The stub's progress bar: a 320 x 32 client area filled black from the left
// in proportion to the bytes done.
#pragma once

#include <cstdint>

const int kStubBarWidth = 320;
const int kStubBarHeight = 32;

// Width of the black part: done / total of the bar, cut towards zero and
// kept within 1 to the full width; 0 while the total is unknown (0).
inline int StubProgressWidth(uint64_t done, uint64_t total) {
    if (total == 0) return 0;
    if (done >= total) return kStubBarWidth;
    // Counts too large to multiply lose their lowest bits together; the bar
    // is a few hundred columns wide, so nothing visible changes.
    while (total > UINT64_MAX / kStubBarWidth) {
        total >>= 1;
        done >>= 1;
    }
    uint64_t width = done * kStubBarWidth / total;
    // Not done yet: never the full bar, never an empty one.
    if (width < 1) width = 1;
    if (width > static_cast<uint64_t>(kStubBarWidth - 1)) width = kStubBarWidth - 1;
    return static_cast<int>(width);
}
