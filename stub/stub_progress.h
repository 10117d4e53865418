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
    // done < total, so done * width cannot overflow unless total is huge;
    // divide first in that case.
    uint64_t width = done <= UINT64_MAX / kStubBarWidth
                         ? done * kStubBarWidth / total
                         : done / (total / kStubBarWidth);
    if (width < 1) width = 1;
    if (width > static_cast<uint64_t>(kStubBarWidth)) width = kStubBarWidth;
    return static_cast<int>(width);
}
