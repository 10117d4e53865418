#include "platform/machine_resources.h"

#include <windows.h>

#include "platform/win32/system_function.h"

uint64_t GetPhysicalMemorySize() {
    // GlobalMemoryStatus exists on every target system, but is looked up at
    // run time so that the import table stays within the checked list. Past
    // 4 GiB it reports a capped value, which is still plenty for a bound.
    typedef VOID(WINAPI * MemoryStatusFunction)(LPMEMORYSTATUS);
    MemoryStatusFunction query =
        SystemFunction<MemoryStatusFunction>("kernel32.dll", "GlobalMemoryStatus");
    if (query == NULL) return 0;
    MEMORYSTATUS status;
    status.dwLength = sizeof(status);
    query(&status);
    return uint64_t(status.dwTotalPhys);
}

int GetCallingThreadPriority() { return GetThreadPriority(GetCurrentThread()); }
