#include "platform/machine_resources.h"

#include <windows.h>

uint64_t GetPhysicalMemorySize() {
    // GlobalMemoryStatus exists on every target system; beyond 4 GiB it
    // reports a capped value, which is still plenty for a bound.
    MEMORYSTATUS status;
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    return uint64_t(status.dwTotalPhys);
}

int GetCallingThreadPriority() { return GetThreadPriority(GetCurrentThread()); }
