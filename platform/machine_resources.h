// What the machine offers a pool of workers: its physical memory, and the
// priority the calling thread runs at (so helpers can run at the same one).
#pragma once

#include <cstdint>

// Bytes of physical memory the system reports; 0 when it does not say.
uint64_t GetPhysicalMemorySize();

// The operating system's priority of the calling thread (Windows
// THREAD_PRIORITY_* values; 0, normal, on POSIX, where threads share one).
int GetCallingThreadPriority();
