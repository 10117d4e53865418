#include "platform/millisecond_clock.h"

#include <time.h>

uint32_t MillisecondClock() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

// The monotonic clock already has better than 1 ms resolution.
void RaiseTimerResolution() {}
void RestoreTimerResolution() {}
