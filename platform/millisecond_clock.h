// The system's millisecond clock and timer resolution. Windows: the multimedia
// timer (timeGetTime, timeBeginPeriod / timeEndPeriod). POSIX: a monotonic
// clock; the resolution calls do nothing there.
#pragma once

#include <cstdint>

// Milliseconds of a monotonic clock; wraps at 2^32, so only differences count.
uint32_t MillisecondClock();

// Raises the system timer resolution to 1 ms; every call is paired with one
// RestoreTimerResolution.
void RaiseTimerResolution();
void RestoreTimerResolution();
