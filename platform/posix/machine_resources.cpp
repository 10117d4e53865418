/*
 * Computes physical memory in 64 bits from sysconf's page count and page size, or 0 if either is
 * unknown.
 */
#include "platform/machine_resources.h"

#include <unistd.h>

uint64_t GetPhysicalMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

int GetCallingThreadPriority() { return 0; }
