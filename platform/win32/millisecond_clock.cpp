/*
 * Millisecond time that wraps to 0 after about 49.7 days; each raise needs one restore.
 */
#include "platform/millisecond_clock.h"

#include <windows.h>
#include <mmsystem.h>

uint32_t MillisecondClock() { return timeGetTime(); }
void RaiseTimerResolution() { timeBeginPeriod(1); }
void RestoreTimerResolution() { timeEndPeriod(1); }
